#pragma once
// The search panel's query engine, apart from its views: the category, the
// typing delay, one pager per query key, de-duplicated rows, the keyboard
// highlight and the hand-offs out of the panel. Answers that arrive for an
// older query or after the panel went are dropped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/feed_pager.h"
#include "features/search/data/search_result.h"

namespace bl {

class SearchQuery {
 public:
  static constexpr std::int64_t kDebounceMs = 300;
  static constexpr int kMaxPages = 50;
  static constexpr int kMaxEmptyRun = 3;

  struct Hooks {
    std::function<void()> changed;                        // the panel rebuilds
    std::function<void(const std::string&)> record;       // the history keeps a query
    std::function<void(const std::string&)> markPrivate;  // the service answered a search as private
    std::function<bool(const std::string&)> isTitleLink;  // a pasted title link opens the request panel
    std::function<void(const SearchResult&)> open;        // leaves the panel for a title or franchise
  };

  explicit SearchQuery(Hooks hooks);
  ~SearchQuery();
  SearchQuery(const SearchQuery&) = delete;
  SearchQuery& operator=(const SearchQuery&) = delete;

  // Every change of the field's text (selection-only changes included).
  void onTyped(const std::string& text);
  void submit();
  void enter();
  void setCategory(std::optional<SearchCategory> choice);
  void loadMore();
  void retry();
  void toggle(int index);
  void moveHighlight(int delta);
  void hover(int index);
  void openResult(const SearchResult& row);
  void openRequest();
  // Answers whether the field held a title link (the field is then cleared by the caller).
  bool backToSearch();
  void remember();

  const std::string& text() const { return _lastText; }
  std::string query() const;
  SearchCategory category() const { return _category; }
  const std::optional<std::vector<SearchResult>>& results() const { return _results; }
  // Changes with every new answer; pages of the same answer only add rows.
  std::int64_t generation() const { return _generation; }
  bool loadingMore() const { return _loadingMore; }
  bool failed() const { return _failed; }
  std::optional<int> expanded() const { return _expanded; }
  std::optional<int> highlight() const { return _highlight; }
  bool requesting() const { return _requesting; }
  const std::string& requestLink() const { return _requestLink; }
  const std::string& requestQuery() const { return _requestQuery; }
  bool searchPrivate() const { return _private; }
  // The panel asks for more only while the pager could give more.
  bool canLoadMore() const;

 private:
  base::Task<> search();
  base::Task<> loadMoreTask();
  void openLink(const std::string& link);
  void armSearch();
  void changed();
  bool linkHere(const std::string& text) const;

  Hooks _hooks;
  FeedPager<ApiContent> _pager;
  SearchCategory _category = SearchCategory::all;
  std::optional<std::vector<SearchResult>> _results;
  std::string _lastKey;
  bool _loadingMore = false;
  bool _failed = false;
  bool _private = false;
  base::Timer _debounce;
  std::optional<int> _expanded;
  std::optional<int> _highlight;
  bool _requesting = false;
  std::string _requestLink;
  std::string _requestQuery;
  std::string _lastText;
  std::int64_t _generation = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
