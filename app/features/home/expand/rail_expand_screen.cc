/*
 * Keeps the titles of one listing and decides when a change to them may be shown. The seed is
 * shown at once, the loader's page is merged behind it, and in service mode a filter change
 * replaces the whole list while paging appends to it. These changes pass through
 * applyWhenSettled(), which holds them back while the route is still moving. _generation tells a
 * current answer from an outdated one, and _pagerQuery keeps further pages on the query of the
 * listing shown.
 */
#include "features/home/expand/rail_expand_screen.h"

#include "base/async/quietly.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/content_card.h"
#include "features/collection/data/structure_choice.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace bl {

std::unique_ptr<ui::StateBase> RailExpandScreen::createState() const {
  return std::make_unique<RailExpandScreenState>();
}

void RailExpandScreenState::initState() {
  const RailExpandOptions& o = view().o;
  _items = o.seed;
  // Titles with id 0 are not recorded, so fetch() does not take a page's id 0 for a repeat of the
  // seed.
  for (const ApiContent& t : o.seed)
    if (t.contentId != 0) _seededIds.insert(t.contentId);
  _listView = StructureChoice::listView().value_or(false);
  // The hero scope is set for the grid only, and without one there is no flight to wait for, so
  // _inFlight starts false.
  if (!_listView) _heroScope = o.railKey;
  _inFlight = _heroScope.has_value();
  // Starts as the text of the default filters, so handing those in again does not send a request
  // for what the loader already fetches.
  _lastQuery = queryText(expandListingQuery(CollectionFilterState{}));
  _marks = PosterHooks::marksChanged.connect([this] { setState([] {}); });
  if (o.loader) base::spawn(fetch());
  if (o.slug || o.localFilters) base::spawn(loadGenres());
  if (_inFlight) {
    // Waits for the first frame before it looks at the route. The guard is needed because the
    // screen may be gone by then.
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (!alive || !mounted()) return;
      watchRoute();
      applyWhenSettled([this] { _inFlight = false; });
    });
  }
}

void RailExpandScreenState::dispose() {
  _debounce.cancel();
  _routeWatch = {};
  _settleWatch = {};
}

FeedPager<ApiContent>& RailExpandScreenState::pager() {
  if (!_pager) {
    // Reads _pagerQuery when a page is asked for, not when the pager is made, so one pager serves
    // all later queries. It is stopped on creation; fetch() or refetchListing() restarts it once a
    // first page is in.
    auto fetch = [this, slug = view().o.slug.value_or("")](std::int64_t offset) {
      return fetchWatchTypeFeed(slug, offset, _pagerQuery);
    };
    _pager = std::make_unique<FeedPager<ApiContent>>(
        fetch, FeedPager<ApiContent>::Options{.cooldownMs = kPagerCooldownMs, .maxEmptyRun = 3, .maxPages = 50});
    _pager->stop();
  }
  return *_pager;
}

base::Task<> RailExpandScreenState::fetch() {
  auto alive = _alive.guard();
  try {
    auto load = view().o.loader();
    ApiPage page = co_await load;
    if (!alive) co_return;
    applyWhenSettled([this, page = std::move(page)] {
      // Once a refetch has begun, this unfiltered page is out of date and must not overwrite the
      // filtered one.
      if (_generation >= 1) return;
      // The seed keeps its place and the page adds what is new: seed 1, 2 and page 1 to 48 give 48
      // titles, not 50.
      std::vector<ApiContent> merged = view().o.seed;
      for (const ApiContent& t : page.items)
        if (!_seededIds.count(t.contentId)) merged.push_back(t);
      _items = std::move(merged);
      _total = page.total;
      if (serviceMode()) {
        _pagerQuery.clear();
        pager().restart(std::nullopt, page.next, 1);
      }
    });
  } catch (...) {
    if (!alive) co_return;
    // With seeded titles on screen a failed load stays silent; the error note is for a listing
    // that has nothing to show.
    if (_seededIds.empty()) setState([&] { _loadError = std::current_exception(); });
  }
}

base::Task<> RailExpandScreenState::loadGenres() {
  auto alive = _alive.guard();
  try {
    auto call = fetchGenres();
    std::vector<ApiGenre> genres = co_await call;
    if (alive) setState([&] { _genres = std::move(genres); });
  } catch (...) {
  }
}

void RailExpandScreenState::watchRoute() {
  auto* route = ui::ViewRoute::of(context());
  if (!route || !route->animation()) return;
  _routeAnimation = route->animation();
  _routeWatch = route->listenStatus([this](ui::AnimationStatus s) { onRouteStatus(s); });
}

// Runs the change at once when there is no moving route, otherwise queues it until the route comes
// to rest. Callers must capture by value, since the change may run long after they have returned.
void RailExpandScreenState::applyWhenSettled(std::function<void()> change) {
  auto* route = mounted() ? ui::ViewRoute::of(context()) : nullptr;
  if (!route || !route->animation() || route->animation()->isCompleted()) {
    setState(change);
    return;
  }
  _pending.push_back(std::move(change));
  if (_settleWatch) return;
  _settleWatch = route->listenStatus([this, alive = _alive.guard()](ui::AnimationStatus s) {
    // Forward and reverse mean the route is still moving. Completed applies the queue in order
    // within one setState; a dismissed route drops it, as the screen is leaving.
    if (s == ui::AnimationStatus::forward || s == ui::AnimationStatus::reverse) return;
    auto changes = std::move(_pending);
    _pending.clear();
    _settleWatch = {};
    if (s != ui::AnimationStatus::completed || !alive || !mounted()) return;
    setState([&] {
      for (auto& change : changes) change();
    });
  });
}

// Completed after reverse means the way back was broken off, so the grid is released again.
void RailExpandScreenState::onRouteStatus(ui::AnimationStatus s) {
  if (!mounted()) return;
  if (s == ui::AnimationStatus::reverse && !_reversing) setState([&] { _reversing = true; });
  if (s == ui::AnimationStatus::completed && _reversing) setState([&] { _reversing = false; });
}

void RailExpandScreenState::setListView(bool list) {
  // The choice is stored right away, even if the switch itself has to wait for the route.
  StructureChoice::remember(list);
  applyWhenSettled([this, list] { _listView = list; });
}

bool RailExpandScreenState::isWatched(const ApiContent& t) const {
  return PosterHooks::hasMark(PosterMark::watched, t.contentId);
}

std::vector<ApiContent> RailExpandScreenState::visible() const {
  std::vector<ApiContent> out;
  for (const ApiContent& t : _items) {
    if (_status == WatchStatus::watched && !isWatched(t)) continue;
    if (_status == WatchStatus::toWatch && isWatched(t)) continue;
    out.push_back(t);
  }
  // In service mode the titles arrive filtered and sorted, so only the watch status is applied
  // here.
  if (serviceMode()) return out;
  if (view().o.localFilters) out = clientFiltered(out, _filters);
  if (_filters.sort != "Default") out = clientSorted(std::move(out), _filters.sort);
  return out;
}

std::int64_t RailExpandScreenState::shownCount() const {
  // Counts after the local filters but without the watch status, so choosing a status leaves the
  // total as it is.
  if (view().o.localFilters && !serviceMode())
    return static_cast<std::int64_t>(clientFiltered(_items, _filters).size());
  // The seed stays first even when the service's list (and its total) holds fewer.
  return std::max(_total.value_or(0), static_cast<std::int64_t>(_items.size()));
}

bool RailExpandScreenState::firstLoad() const { return _items.empty() && !_total && !_loadError && view().o.loader; }

bool RailExpandScreenState::moreCanLoad() const {
  if (!serviceMode() || firstLoad() || _refetching || !_pager) return false;
  // The limits 50 and 3 repeat maxPages and maxEmptyRun from pager() and must change together with
  // them.
  return _pager->from() && _pager->pages() < 50 && _pager->emptyRun() < 3;
}

void RailExpandScreenState::onFilters(CollectionFilterState filters) {
  if (!serviceMode()) {
    applyWhenSettled([this, filters] { _filters = filters; });
    return;
  }
  const std::string q = queryText(expandListingQuery(filters, _genres));
  setState([&] { _filters = filters; });
  // Filters the service is not asked about, such as countries, leave the text unchanged: they are
  // stored, but nothing is fetched.
  if (q == _lastQuery) return;
  _lastQuery = q;
  pager().stop();
  if (_loadingMore) setState([&] { _loadingMore = false; });
  applyWhenSettled([this] { _refetching = true; });
  _debounce.cancel();
  // Each change replaces the timer, so a burst leads to one request, 250 ms after its last change.
  _debounce = base::Timer::once(kDebounceMs, [this] { base::spawn(refetchListing()); });
}

base::Task<> RailExpandScreenState::refetchListing() {
  auto alive = _alive.guard();
  const int g = ++_generation;
  ListingQuery query = expandListingQuery(_filters, _genres);
  try {
    auto call = fetchWatchTypeListing(*view().o.slug, paramsOf(query));
    ApiPage page = co_await call;
    if (!alive || _generation != g) co_return;
    applyWhenSettled([this, g, page = std::move(page), query] {
      // Checked a second time because the change may have waited in the queue while a newer
      // refetch started.
      if (_generation != g) return;
      _items = uniqueById(page.items);
      _total = page.total;
      _loadError = nullptr;
      _refetching = false;
      // Taken from the query this page answers, not from _filters, which may have moved on since.
      _pagerQuery = paramsOf(query);
      pager().restart(std::nullopt, page.next, 1);
    });
  } catch (...) {
    if (!alive || _generation != g) co_return;
    _lastQuery.clear();
    applyWhenSettled([this, g] {
      if (_generation == g) _refetching = false;
    });
    showAppSnackBar(context(), tr("Couldn't apply that"),
                    {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
  }
}

void RailExpandScreenState::loadMore() {
  if (!serviceMode() || _refetching || !pager().ready()) return;
  base::spawn(loadMoreTask());
}

base::Task<> RailExpandScreenState::loadMoreTask() {
  auto alive = _alive.guard();
  setState([&] { _loadingMore = true; });
  std::optional<FeedPage<ApiContent>> page;
  // A failed call leaves page empty; then only the spinner's state is updated and the titles stay
  // as they are.
  if (auto got = co_await base::quietly(pager().next())) page = std::move(*got);
  if (!alive) co_return;
  setState([&] { _loadingMore = pager().busy(); });
  if (!page) co_return;
  applyWhenSettled([this, page = std::move(*page)] {
    const std::size_t before = _items.size();
    std::vector<ApiContent> merged = _items;
    merged.insert(merged.end(), page.items.begin(), page.items.end());
    _items = uniqueById(merged);
    if (page.total) _total = page.total;
    // A page of repeats leaves the list as long as before, so the next page is asked for without
    // waiting for another scroll.
    if (_items.size() == before && _pager->ready()) {
      _loadingMore = true;
      base::spawn(loadMoreTask());
    }
  });
}

}  // namespace bl
