#pragma once
// The public user lists of the whole service: one content type in one order,
// paged in as the viewer scrolls, searchable by list or creator, with votes,
// a new-list button and the tab over to the franchise index.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/api/feed_pager.h"
#include "features/collection/data/list_item.h"
#include "ui/view.h"

namespace bl {

class ListsScreen : public ui::StatefulView {
 public:
  explicit ListsScreen(bool showBack = false, ui::Key key = ui::Key("lists-screen"))
      : StatefulView(std::move(key)), showBack(showBack) {}
  const bool showBack;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ListsScreenState : public ui::State<ListsScreen> {
 public:
  static constexpr std::int64_t kCooldownMs = 3000;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  void setType(std::string type);
  void setSort(std::string sort);
  void setQuery(const std::string& query);
  void loadMore();
  base::Task<> vote(ListItem list, int reported);
  // The lists as shown: overrides applied, re-sorted by score under "votes".
  std::vector<ListItem> shown() const;
  const std::optional<std::vector<ListItem>>& items() const { return _items; }
  bool loadingMore() const { return _loadingMore; }

 private:
  base::Task<> load();
  base::Task<> loadMoreTask();
  base::Task<> loadProgress(std::vector<ListItem> lists);
  base::Task<> createList();
  void refetch(std::function<void()> change);
  bool canPage() const;
  ui::Ref controls(ui::Context& cx);
  ui::Ref card(const ListItem& l);
  ui::Ref cardRow(const std::vector<ListItem>& lists, std::size_t start, int columns, double cellHeight);
  // The skeleton, the failure or the empty note; none when there are cards.
  ui::Ref stateNote(ui::Context& cx, const std::vector<ListItem>& lists);
  std::string caption() const;

  std::optional<std::vector<ListItem>> _items;
  std::optional<std::int64_t> _total;
  std::exception_ptr _error;
  std::string _type = "MOVIE";
  std::string _sort = "votes";
  std::string _query;
  std::unique_ptr<FeedPager<ListItem>> _pager;
  int _generation = 0;
  // Raised by every load: a vote that fails after one leaves the shown lists alone.
  int _loads = 0;
  bool _loadingMore = false;
  std::map<std::int64_t, ListItem> _votes;
  std::map<std::int64_t, int> _voteSeq;
  bool _showFranchises = false;
  base::Subscription _catalogue;
  base::AliveFlag _alive;
};

}  // namespace bl
