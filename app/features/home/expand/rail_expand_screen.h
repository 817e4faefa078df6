#pragma once
// The whole listing behind one rail. With a watch-type slug the service filters,
// sorts and pages it (48 titles a page); with local filters the loaded titles
// are filtered on the device; otherwise they can only be sorted. Every change
// of the shown titles waits until the route has come in, so the rail's cards
// fly over an unchanged grid.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/api/api_content.h"
#include "core/api/feed_pager.h"
#include "features/collection/data/collection_filters.h"
#include "features/home/data/home_api.h"
#include "features/home/expand/expand_listing.h"
#include "ui/animation/animation.h"
#include "ui/view.h"

namespace bl {

struct RailExpandOptions {
  std::string title;
  std::vector<ApiContent> seed;
  // The hero scope shared with the rail's cards; none: no flights.
  std::optional<std::string> railKey;
  std::function<base::Task<ApiPage>()> loader;
  std::optional<std::string> slug;
  bool localFilters = false;
  // Cards and rows show the update note; no sort menu.
  bool withNotes = false;
  bool withType = false;
  bool statusBar = false;
};

class RailExpandScreen : public ui::StatefulView {
 public:
  explicit RailExpandScreen(RailExpandOptions o) : StatefulView(ui::Key("rail-expand")), o(std::move(o)) {}
  const RailExpandOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class RailExpandScreenState : public ui::State<RailExpandScreen> {
 public:
  static constexpr std::int64_t kDebounceMs = 250;
  static constexpr std::int64_t kPagerCooldownMs = 3000;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // The toolbar's and the sort menu's change handler.
  void onFilters(CollectionFilterState filters);
  // The near-end handler: the next page of a watch-type listing.
  void loadMore();
  void setListView(bool list);
  void setWatchStatus(WatchStatus s) {
    setState([&] { _status = s; });
  }
  void setDimWatched(bool on) {
    setState([&] { _dim = on; });
  }

  // The titles to show: lens, then local filters, then sort.
  std::vector<ApiContent> visible() const;
  const std::vector<ApiContent>& items() const { return _items; }
  const CollectionFilterState& filters() const { return _filters; }
  std::int64_t shownCount() const;
  bool serviceMode() const { return view().o.slug.has_value(); }
  bool firstLoad() const;
  bool moreCanLoad() const;
  bool refetching() const { return _refetching; }
  bool loadingMore() const { return _loadingMore; }
  bool inFlight() const { return _inFlight; }
  bool reversing() const { return _reversing; }
  bool listView() const { return _listView; }
  bool failed() const { return _loadError != nullptr; }

 private:
  base::Task<> fetch();
  base::Task<> loadGenres();
  base::Task<> refetchListing();
  base::Task<> loadMoreTask();
  void applyWhenSettled(std::function<void()> change);
  void onRouteStatus(ui::AnimationStatus status);
  void watchRoute();
  FeedPager<ApiContent>& pager();
  bool isWatched(const ApiContent& t) const;
  bool plainMode() const { return !serviceMode() && !view().o.localFilters; }
  bool sortMenuOffered() const { return plainMode() && !view().o.withNotes; }

  ui::Ref header(ui::Context& cx);
  ui::Ref body(ui::Context& cx, const std::vector<ApiContent>& shown);

  std::vector<ApiContent> _items;
  std::set<std::int64_t> _seededIds;
  std::optional<std::int64_t> _total;
  std::exception_ptr _loadError;
  WatchStatus _status = WatchStatus::all;
  bool _dim = false;
  CollectionFilterState _filters;
  bool _listView = false;
  std::optional<std::string> _heroScope;
  bool _inFlight = false;
  std::vector<ApiGenre> _genres;
  bool _refetching = false;
  base::Timer _debounce;
  int _generation = 0;
  std::string _lastQuery;
  std::unique_ptr<FeedPager<ApiContent>> _pager;
  ListingParams _pagerQuery;
  bool _loadingMore = false;
  bool _reversing = false;
  std::shared_ptr<const ui::Animation<double>> _routeAnimation;
  base::Subscription _routeWatch, _settleWatch, _marks;
  std::vector<std::function<void()>> _pending;
  base::AliveFlag _alive;
};

}  // namespace bl
