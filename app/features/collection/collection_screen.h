#pragma once
// The generic page of titles: a caller's heading, header and loader of one
// page; the titles as a poster grid or numbered rows, with the filter toolbar,
// the watch-status lens and dimming, the count and an optional removal.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/api/api_content.h"
#include "core/widgets/kept_views.h"
#include "features/collection/collection_rows.h"
#include "features/collection/data/collection_filters.h"
#include "ui/view.h"

namespace bl {

enum class CollectionLayout { standard, detail };

struct CollectionScreenOptions {
  std::string title;
  bool filterable = false;
  bool showWatchStatus = false;
  CollectionLayout layout = CollectionLayout::standard;
  bool showCount = true;
  bool allowListView = true;
  bool numbered = false;
  ui::Ref header;
  std::function<base::Task<ApiPage>()> load;
  // Answers true when the title is gone; reports its own failures.
  std::function<base::Task<bool>(std::int64_t id)> onRemove;
};

class CollectionScreen : public ui::StatefulView {
 public:
  explicit CollectionScreen(CollectionScreenOptions o, ui::Key key = ui::Key("collection-screen"))
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const CollectionScreenOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Cells of at least 170 with gaps of 12, 16 of margin: at least two columns.
struct CollectionGridGeometry {
  int columns = 2;
  double cellWidth = 0;
  double cellHeight = 0;
};
CollectionGridGeometry collectionGridGeometry(double mediaWidth);

class CollectionScreenState : public ui::State<CollectionScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  std::vector<ApiContent> visible() const;
  bool isWatched(const ApiContent& t) const;
  base::Task<> remove(ApiContent title);
  void setListView(bool list);
  void setFilters(CollectionFilterState f);
  // The loaded titles (none before the answer).
  const std::vector<ApiContent>* items() const { return _items.get(); }
  const std::optional<std::int64_t>& total() const { return _total; }

 private:
  // The titles shown and the counts behind the toolbar's choices, worked out once per change of
  // the titles, the filters, the lens or the marks, in one pass over places (no title copied).
  struct Shown {
    std::shared_ptr<const CollectionShown> titles;
    CollectionFacets facets;
  };
  const Shown& shown() const;
  void setItems(std::vector<ApiContent> items);
  void changed() {
    _shown.reset();
    _watched.reset();
    _genreFacets.reset();
    _typeFacets.reset();
  }
  base::Task<> fetch();
  base::Task<> loadGenres();
  bool lensKeeps(const ApiContent& t) const;
  bool neutral() const { return _filters.activeCount() == 0 && !_filters.sorted(); }
  bool listView();
  ui::Ref top(ui::Context& cx);
  ui::Ref body(ui::Context& cx);

  WatchStatus _status = WatchStatus::all;
  bool _dimWatched = false;
  CollectionFilterState _filters;
  std::optional<bool> _listView;
  bool _rowsWarmed = false;
  std::shared_ptr<const std::vector<ApiContent>> _items;
  // Each title's sort key and place among them: made once per load, not once per sort.
  std::shared_ptr<const CollectionSortKeys> _keys;
  // What the filters and the counts read of each title, made once per load.
  std::shared_ptr<const CollectionTitleFacts> _facts;
  // Every title's place under each sort and order, made in idle turns after a load, so a sort or a
  // filter under one only picks the titles that match.
  std::map<std::pair<std::string, SortOrder>, std::vector<std::uint32_t>> _sortedPlaces;
  base::Subscription _sorting;
  void sortAhead();
  bool _repeats = false;  // some id stands more than once in the titles
  mutable std::optional<Shown> _shown;
  std::optional<std::int64_t> _watched;  // how many titles are marked watched, while they and the marks stand
  // The counts stand while the titles, the lens and the marks do, each half while the filters it
  // counts under do: the genres' under any genre, the types' under any type, both under any sort.
  mutable std::optional<std::pair<CollectionFilterState, CollectionFacets>> _genreFacets, _typeFacets;
  std::shared_ptr<CollectionCardCache> _cards = std::make_shared<CollectionCardCache>();
  KeptViews _kept;  // the header's parts
  std::optional<std::int64_t> _total;
  std::exception_ptr _error;
  std::vector<std::string> _genres;
  base::Subscription _marks;
  base::AliveFlag _alive;
};

// One title as a row: rank, poster, title, facts, note, summary, rating and the row's actions.
ui::Ref ContentListRow(ApiContent item, std::optional<int> rank, std::function<void()> onRemove);

}  // namespace bl
