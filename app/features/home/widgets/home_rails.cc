/*
 * Runs three rails that all draw through PosterRailSection and differ in where their titles come
 * from: a map of slices, a picked bucket or one growing pool. Each state copies its first titles
 * from the view's options and from then on shows its own copy. Paging replaces that copy with a
 * longer answer and marks the list exhausted once an answer brings no growth. Since a view can go
 * away while a call is pending, each loading coroutine takes an alive guard before it awaits and
 * checks it, with mounted(), before it touches the state again.
 */
#include "features/home/widgets/home_rails.h"

#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/poster_rail_section.h"

namespace bl {
namespace {

struct Tab {
  const char* label;
  const char* slice;
};
// The selected tab is an index into this table, and tabLabels() keeps the same order, so a label
// and its slice key must stay in one row.
constexpr Tab kTabs[] = {{"Movie", "movie"}, {"TV Show", "series"}, {"Anime", "anime"}, {"Asian", "asian"}};

std::vector<std::string> tabLabels() {
  std::vector<std::string> out;
  for (const Tab& t : kTabs) out.push_back(t.label);
  return out;
}

// The returned builder shares ownership of the list, so its indexes keep matching the count taken
// from that list even after the state has swapped in new titles. The index must be below the
// list's size.
std::function<ui::Ref(ui::Context&, int)> flyingCards(std::shared_ptr<const std::vector<ApiContent>> titles,
                                                      std::string railKey, bool withNotes) {
  return [titles, railKey, withNotes](ui::Context& cx, int i) {
    return homeFlyingCard(cx, (*titles)[static_cast<std::size_t>(i)], railKey, withNotes);
  };
}

// Both maps iterate in key order, so walking them in step compares matching slices; the size check
// first keeps the second iterator from running past its end.
bool sameSlices(const TitlesBySlice& a, const TitlesBySlice& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || !sameIds(i->second, j->second)) return false;
  return true;
}

}  // namespace

// ---- TypeSlicedSection

std::unique_ptr<ui::StateBase> TypeSlicedSection::createState() const {
  return std::make_unique<TypeSlicedSectionState>();
}

// Compares the old options with the new ones, not with the titles held. If a rail has paged from
// 24 titles to 48 and the parent rebuilds with the same 24, the 48 stay; only a different set of
// ids replaces them and lets paging start again.
void TypeSlicedSectionState::didUpdateView(const TypeSlicedSection& old) {
  if (old.o.typeFilter != view().o.typeFilter) _tab = 0;
  if (!sameSlices(old.o.byType, view().o.byType)) {
    _byType = view().o.byType;
    _exhausted.clear();
  }
}

// A type filter set by the view wins over the selected tab.
std::string TypeSlicedSectionState::sliceKey() const {
  const ContentTypeFilter f = view().o.typeFilter;
  return f != ContentTypeFilter::all ? sliceKeyOf(f) : kTabs[_tab].slice;
}

std::vector<ApiContent> TypeSlicedSectionState::shown() const {
  auto it = _byType.find(sliceKey());
  // Under a type filter a missing slice falls back to "all"; with tabs it gives an empty rail and
  // its note.
  if (it == _byType.end() && view().o.typeFilter != ContentTypeFilter::all) it = _byType.find("all");
  return it == _byType.end() ? std::vector<ApiContent>() : uniqueById(it->second);
}

base::Task<> TypeSlicedSectionState::loadMore(std::string slice) {
  if (_exhausted.count(slice) || !view().o.moreLoader) co_return;
  auto held = _byType.find(slice);
  // Counts the stored titles before duplicates are dropped, because the answer is measured the
  // same way below. Holding 24 asks for 48: 30 back is growth, so the next call asks for 54, while
  // 24 back ends paging for this slice.
  const int n = held == _byType.end() ? 0 : static_cast<int>(held->second.size());
  auto alive = _alive.guard();
  TitlesBySlice answer;
  try {
    auto load = view().o.moreLoader(n + 24);
    answer = co_await load;
  } catch (...) {
    // A failed call changes neither the titles nor the exhausted set, so a later call can ask
    // again.
    co_return;
  }
  if (!alive || !mounted()) co_return;
  setState([&] {
    // The answer replaces the slices of every tab, but only the requested slice is tested for
    // growth.
    _byType = std::move(answer);
    auto now = _byType.find(slice);
    if (now == _byType.end() || static_cast<int>(now->second.size()) <= n) _exhausted.insert(slice);
  });
}

ui::Ref TypeSlicedSectionState::build(ui::Context& cx) {
  const TypeSlicedOptions& o = view().o;
  const std::string slice = sliceKey();
  // One snapshot serves the count, the cards and the tap handler, so they agree for the life of
  // this build.
  auto titles = std::make_shared<const std::vector<ApiContent>>(shown());
  ui::Ref tabs;
  std::optional<double> width;
  if (o.typeFilter == ContentTypeFilter::all) {
    tabs = ui::make<SegmentedTabs>(SegmentedTabsOptions{.labels = tabLabels(),
                                                        .selected = _tab,
                                                        .onSelect = [this](int i) { selectTab(i); },
                                                        .tabInset = 10,
                                                        .tabHeight = 26,
                                                        .outerInset = 4});
    // The 10 and 4 repeat the tabInset and outerInset above; change them together or the reserved
    // width no longer fits the strip.
    width = SegmentedTabs::stripWidthFor(tabLabels(), 10, 4);
  }
  return PosterRailSection({.title = o.title,
                            .tagline = o.tagline,
                            .trailing = tabs,
                            .trailingWidth = width,
                            .onTap =
                                [&cx, f = o.onOpen, slice, titles] {
                                  if (f) f(cx, slice, *titles);
                                },
                            .count = static_cast<int>(titles->size()),
                            .card = flyingCards(titles, o.railKey, o.withNotes),
                            .extraLine = o.withNotes,
                            .emptyNote = tr("Nothing here for this type yet."),
                            .loadMore = [this, slice] { return loadMore(slice); },
                            .railKey = o.title + "-" + slice});
}

// ---- BucketSection

std::unique_ptr<ui::StateBase> BucketSection::createState() const { return std::make_unique<BucketSectionState>(); }

void BucketSectionState::initState() {
  _slug = view().o.firstSlug;
  _items = view().o.firstTitles;
}

// A fetch given in the options takes precedence over the watch type call.
base::Task<std::vector<ApiContent>> BucketSectionState::fetch(std::string slug, int limit) {
  if (view().o.fetch) {
    auto call = view().o.fetch(std::move(slug), limit);
    co_return co_await call;
  }
  auto call = fetchWatchType(std::move(slug), limit);
  co_return co_await call;
}

base::Task<> BucketSectionState::pick(std::string slug) {
  if (slug == _slug) co_return;
  auto alive = _alive.guard();
  // No items and no error means loading, which is what build() shows until the call ends. The
  // exhausted flag belonged to the previous bucket, so it is cleared too.
  setState([&] {
    _slug = slug;
    _items.reset();
    _error = nullptr;
    _exhausted = false;
  });
  try {
    auto call = fetch(slug, 24);
    std::vector<ApiContent> titles = co_await call;
    // The slug check drops late answers: if A is picked and then B, A's titles arriving last must
    // not appear under B. Errors are filtered the same way.
    if (alive && mounted() && _slug == slug) setState([&] { _items = std::move(titles); });
  } catch (...) {
    if (alive && mounted() && _slug == slug) setState([&] { _error = std::current_exception(); });
  }
}

base::Task<> BucketSectionState::loadMore() {
  // Without items the bucket's first load is still running or has failed, so there is nothing to
  // extend.
  if (!_items || _exhausted) co_return;
  const std::string s = _slug;
  const std::size_t had = _items->size();
  auto alive = _alive.guard();
  try {
    auto call = fetch(s, static_cast<int>(had) + 24);
    std::vector<ApiContent> titles = co_await call;
    if (!alive || !mounted() || _slug != s) co_return;
    setState([&] {
      // The answer is the whole list again, so it replaces the old one and isn't appended. With 24
      // held, 40 titles are taken over, while 24 or fewer leave the list alone and stop paging.
      if (titles.size() > had) {
        _items = std::move(titles);
      } else {
        _exhausted = true;
      }
    });
  } catch (...) {
  }
}

ui::Ref BucketSectionState::build(ui::Context& cx) {
  const BucketOptions& o = view().o;
  auto titles =
      std::make_shared<const std::vector<ApiContent>>(_items ? uniqueById(*_items) : std::vector<ApiContent>());
  std::vector<MenuItem> items;
  for (const ApiBucket& b : o.buckets) items.emplace_back(b.slug, b.label);
  std::function<base::Task<>()> more;
  // Paging is offered only once the bucket has its first titles.
  if (_items) more = [this] { return loadMore(); };
  return PosterRailSection(
      {.title = o.title,
       .trailing = ui::make<RailDropdown>(items, _slug, [this](const std::string& s) { base::spawn(pick(s)); }),
       .onTap =
           [&cx, f = o.onOpen, slug = _slug, titles] {
             if (f) f(cx, slug, *titles);
           },
       .count = static_cast<int>(titles->size()),
       .card = flyingCards(titles, o.railKey, false),
       .emptyNote = _error ? tr("That didn't load. Pick it again to retry.") : tr("Nothing in this bucket yet."),
       .loading = !_items && !_error,
       .loadMore = more,
       .railKey = o.title + "-" + _slug});
}

// ---- TailRailSection

std::unique_ptr<ui::StateBase> TailRailSection::createState() const { return std::make_unique<TailRailSectionState>(); }

// Titles paged in so far survive a parent's rebuild as long as the slug stays the same.
void TailRailSectionState::didUpdateView(const TailRailSection& old) {
  if (old.o.slug == view().o.slug) return;
  _pool = view().o.firstTitles;
  _exhausted = false;
}

base::Task<> TailRailSectionState::loadMore() {
  // A copy, because the view may carry another slug after the await; the comparison below then
  // discards the answer.
  const std::optional<std::string> s = view().o.slug;
  if (!s || s->empty() || _exhausted) co_return;
  const std::size_t had = _pool.size();
  auto alive = _alive.guard();
  try {
    auto call = fetchWatchTypePage(*s, static_cast<int>(had) + 24);
    ApiPage page = co_await call;
    if (!alive || !mounted() || view().o.slug != s) co_return;
    setState([&] {
      if (page.items.size() > had) {
        _pool = std::move(page.items);
      } else {
        _exhausted = true;
      }
    });
  } catch (...) {
  }
}

ui::Ref TailRailSectionState::build(ui::Context& cx) {
  const TailRailOptions& o = view().o;
  auto titles = std::make_shared<const std::vector<ApiContent>>(uniqueById(_pool));
  std::function<base::Task<>()> more;
  // Without a slug there is nothing to ask for, so the rail stays at its first titles.
  if (o.slug && !o.slug->empty()) more = [this] { return loadMore(); };
  return PosterRailSection({.title = o.title,
                            .onTap =
                                [&cx, f = o.onOpen, titles] {
                                  if (f) f(cx, *titles);
                                },
                            .count = static_cast<int>(titles->size()),
                            .card = flyingCards(titles, o.railKey, false),
                            .loadMore = more,
                            .railKey = o.railKey});
}

}  // namespace bl
