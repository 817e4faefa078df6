/*
 * Draws the Browse page: two cards that open the filter and tag screens, and below them rows taken
 * from the home answer. A load stores the answer, browseHubRows picks the rows worth showing, and
 * hubRow turns each into the kind of section its key and buckets call for. The page starts with a
 * few rows and adds more after layout if they don't make it scroll, or later as the viewer nears
 * the end. Loads and frame callbacks can finish after the page has closed, so they check that the
 * state is alive before touching it.
 */
#include "features/browse/browse_hub_screen.h"

#include <optional>

#include "base/async/alive.h"
#include "core/api/api_client.h"
#include "core/api/catalogue_cache.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/browse/browse_screen.h"
#include "features/browse/tag_browse_screen.h"
#include "features/browse/widgets/browse_icons.h"
#include "features/collection/franchises_screen.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/widgets/expand_route.h"
#include "features/home/widgets/franchise_rail.h"
#include "features/home/widgets/home_rails.h"
#include "features/home/widgets/poster_rail_section.h"
#include "features/home/widgets/rail_controls.h"
#include "features/shell/app_refresh.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {
namespace {

// How many rows are built at first, and also how many are added at a time while the page is too
// short to scroll.
constexpr int kFirstRows = 4;

// The row's own list wins; its first slice stands in when that list is empty. The result is a
// reference, so the row has to outlive its use.
const std::vector<ApiContent>& titlesOf(const ApiHomeRow& row) {
  return row.content.empty() ? row.firstSlice() : row.content;
}

// Takes the "all" slice if it has titles, and falls back to the first slice otherwise. Hands back
// a reference into the row and not a copy.
const std::vector<ApiContent>& topRatedTitles(const ApiHomeRow& row) {
  for (const auto& [slice, titles] : row.byType)
    if (slice == "all" && !titles.empty()) return titles;
  return row.firstSlice();
}

TitlesBySlice slicesOf(const ApiHomeRow& row) { return TitlesBySlice(row.byType.begin(), row.byType.end()); }

// Decides whether a row has enough to be worth a place. Franchises come first because they are
// counted in a list of their own. A row with buckets needs just one title, since its other buckets
// may hold more. Plain rows need five different titles: the ids 1, 1, 2, 2, 3, 4 are six entries
// but four titles, so that row is dropped.
bool keeps(const ApiHomeRow& row) {
  if (row.key == "franchises") return !row.franchises.empty();
  if (row.key == "top_rated") return topRatedTitles(row).size() >= 5;
  const std::vector<ApiContent>& titles = titlesOf(row);
  if (!row.buckets.empty()) return !titles.empty();
  return uniqueById(titles).size() >= 5;
}

// Splits a flat list into the slices the section switches between. A title goes into each slice it
// matches, so the slices may overlap and their sizes need not add up to that of "all".
TitlesBySlice sliced(const std::vector<ApiContent>& titles) {
  TitlesBySlice out{{"all", titles}};
  for (const char* key : {"movie", "series", "anime", "asian"}) {
    // Indexing creates the slice before any title is tested, so a type without matches is present
    // as an empty list and not missing.
    std::vector<ApiContent>& slice = out[key];
    for (const ApiContent& t : titles)
      if (t.matchesSlice(key)) slice.push_back(t);
  }
  return out;
}

// Opens the full listing behind a rail, starting from the titles the rail already shows while the
// loader fetches the rest.
void pushListing(ui::Context& cx, const std::string& title, const std::string& slug, const std::string& tag,
                 const std::vector<ApiContent>& shown) {
  // Without a slug there is no listing to ask for, so the tap does nothing. Rows that come without
  // one rely on this.
  if (slug.empty()) return;
  RailExpandOptions o{.title = title, .seed = shown, .slug = slug, .statusBar = true};
  // The slug is captured by value because the page calls the loader after this function has
  // returned.
  o.loader = [slug] { return fetchWatchTypeListing(slug, {}); };
  pushExpand(cx, tag, [o](std::optional<std::string> key) {
    // The options are copied for each page built: the captured set stays unchanged, and the rail
    // key is filled in on the copy.
    RailExpandOptions with = o;
    with.railKey = std::move(key);
    return ui::make<RailExpandScreen>(std::move(with));
  });
}

void openBucket(ui::Context& cx, const ApiHomeRow& row, const std::string& slug, const std::vector<ApiContent>& shown,
                const std::string& tag) {
  if (row.buckets.empty()) return;
  // The first bucket is the fallback for a slug that matches none, which is why the empty case has
  // to return before this. With two buckets of the same slug the later one wins, as the loop runs
  // to the end.
  const ApiBucket* bucket = &row.buckets.front();
  for (const ApiBucket& b : row.buckets)
    if (b.slug == slug) bucket = &b;
  pushListing(cx, bucket->label, bucket->slug, tag, shown);
}

// Builds the one section that can be switched by type. It has no listing slug, so both its longer
// rail and its expanded page are cut from the top-rated list by this code.
ui::Ref topRatedRow(const ApiHomeRow& row, ui::Key key) {
  const std::string name = row.name;
  return ui::make<TypeSlicedSection>(
      TypeSlicedOptions{.title = name,
                        .byType = slicesOf(row),
                        .moreLoader = base::keeping([](int n) -> base::Task<TitlesBySlice> {
                          auto call = fetchTopRated(n);
                          ApiPage page = co_await call;
                          co_return sliced(page.items);
                        }),
                        .typeFilter = ContentTypeFilter::all,
                        .onOpen =
                            [name](ui::Context& cx, const std::string& slice, const std::vector<ApiContent>& shown) {
                              RailExpandOptions o{.title = name, .seed = shown, .localFilters = true};
                              // The coroutine reads the slice after its first wait. Captures live
                              // in the lambda and not in the coroutine's frame, so the lambda has
                              // to be kept for as long as the call runs.
                              o.loader = base::keeping([slice]() -> base::Task<ApiPage> {
                                // The type is filtered after fetching, so a slice can come out
                                // much shorter than the 48 asked for.
                                auto call = fetchTopRated(48);
                                ApiPage page = co_await call;
                                if (slice == "all") co_return page;
                                ApiPage out;
                                for (const ApiContent& t : page.items)
                                  if (t.matchesSlice(slice)) out.items.push_back(t);
                                // The total has to follow the filter: if 11 of 48 titles are
                                // movies, the page reports 11, so that it doesn't promise titles
                                // the slice lacks.
                                out.total = static_cast<std::int64_t>(out.items.size());
                                co_return out;
                              });
                              // The same name as the section's railKey below; the two must stay
                              // equal for the page to be tied to its rail.
                              pushExpand(cx, "top_rated", [o](std::optional<std::string> tag) {
                                RailExpandOptions with = o;
                                with.railKey = std::move(tag);
                                return ui::make<RailExpandScreen>(std::move(with));
                              });
                            },
                        .railKey = "top_rated",
                        .withNotes = false},
      std::move(key));
}

ui::Ref franchisesRow(const ApiHomeRow& row, ui::Key key) {
  // Collected in the row's order and handed to the full franchise page as its pinned entries.
  std::vector<std::string> slugs;
  for (const ApiFranchise& f : row.franchises) slugs.push_back(f.slug);
  return ui::Keyed(
      std::move(key), ui::Builder([row, slugs](ui::Context& cx) -> ui::Ref {
        ui::Ref heading = ui::make<RailHeading>(RailHeadingOptions{
            .title = "Featured Franchises",
            .onTap =
                [&cx, slugs] {
                  // Made once per tap, outside the route's builder, so that building the route
                  // again returns the same page.
                  ui::Ref page = ui::make<FranchisesScreen>(FranchisesOptions{.pinnedSlugs = slugs, .showBack = true});
                  base::spawn(
                      ui::Navigator::of(cx).push(ui::pageRoute({.builder = [page](ui::Context&) { return page; }})));
                },
            .chevron = true});
        return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {heading, FranchisesRail(row.franchises)});
      }));
}

// Picks the section for a row. The special keys are tested before the buckets, so a top-rated or
// franchises row keeps its own look whatever else it carries. The key is moved only in branches
// that return, so it is still whole for the next test.
ui::Ref hubRow(const ApiHomeRow& row, int place) {
  const std::string id = row.slug.value_or(row.key.value_or(""));
  // The place is part of both names, so two rows with the same slug stay apart. The row at place 2
  // with slug "top-rated" gets the tag "browse-2-top-rated".
  const std::string tag = "browse-" + std::to_string(place) + "-" + id;
  ui::Key key("browse-row-" + std::to_string(place) + "-" + id);
  if (row.key == "top_rated") return topRatedRow(row, std::move(key));
  if (row.key == "franchises") return franchisesRow(row, std::move(key));
  if (!row.buckets.empty()) {
    // front() is allowed here because the branch is entered only with at least one bucket.
    const std::string first = row.defaultSlug.value_or(row.buckets.front().slug);
    return ui::make<BucketSection>(
        BucketOptions{
            .title = row.name,
            .buckets = row.buckets,
            .firstSlug = first,
            .firstTitles = titlesOf(row),
            .onOpen = [row, tag](ui::Context& cx, const std::string& slug,
                                 const std::vector<ApiContent>& shown) { openBucket(cx, row, slug, shown, tag); },
            .railKey = tag},
        std::move(key));
  }
  const std::string name = row.name;
  // A row without a slug still gets its rail; the empty string makes pushListing ignore the tap on
  // its heading.
  const std::string slug = row.slug.value_or("");
  return ui::make<TailRailSection>(
      TailRailOptions{.title = name,
                      .slug = row.slug,
                      .firstTitles = titlesOf(row),
                      .railKey = tag,
                      .onOpen = [name, slug, tag](
                                    ui::Context& cx,
                                    const std::vector<ApiContent>& shown) { pushListing(cx, name, slug, tag, shown); }},
      std::move(key));
}

class BrowseHubScreenState : public ui::State<BrowseHubScreen> {
 public:
  void initState() override {
    _scroll = std::make_unique<ui::ScrollController>();
    _scrolled = _scroll->listen([this] { onScroll(); });
    _catalogue = CatalogueUpdates::instance().listen([this] {
      // Updates for other paths are ignored, as the rows come from the home answer alone.
      const auto& path = CatalogueUpdates::instance().lastPath();
      if (path && *path == "/api/home") base::spawn(load(false));
    });
    base::spawn(load(false));
  }
  void dispose() override {
    // Both subscriptions go before the scroll controller is destroyed, so no listener is left
    // attached to it or can run into a controller that is gone.
    _catalogue = {};
    _scrolled = {};
    _scroll.reset();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> load(bool fresh);
  base::Task<> refresh();
  // Runs the function once the current frame is done, when layout has settled the scroll extents.
  // The guard covers a state that was destroyed in between: the callback then does nothing.
  void afterFrame(std::function<void()> fn) {
    context().stage().scheduler().addPostFrameCallback([fn = std::move(fn), alive = _alive.guard()] {
      if (alive) fn();
    });
  }
  // Works the list out from the answer again on each call, and gives an empty one before the first
  // load.
  std::vector<ApiHomeRow> rows() const { return _home ? browseHubRows(*_home) : std::vector<ApiHomeRow>{}; }
  // A page too short to scroll sends no scroll events, so onScroll could never ask for more rows.
  // This looks at the extent after layout and adds four at a time. showMore calls back here, so
  // the two repeat until the page scrolls or the rows run out: with ten rows the count goes 4, 8,
  // 12 and then stops.
  void fillViewport() {
    afterFrame([this] {
      if (!mounted() || !_scroll->hasDimensions()) return;
      if (_scroll->maxExtent() <= 0) showMore(kFirstRows);
    });
  }
  void showMore(int count) {
    // The count may pass the number of rows, as 12 of 10 does; rowsArea bounds its loop by both.
    if (_shown >= static_cast<int>(rows().size())) return;
    setState([&] { _shown += count; });
    fillViewport();
  }
  void onScroll() {
    // Many scroll events can come before the next layout, all measured against the same old
    // extent. The flag lets the first of them add a row and holds the others back until the frame
    // is done.
    if (_paging || !_scroll->hasDimensions()) return;
    // More is needed once less than one viewport is left below. With an extent of 2000 and a
    // viewport of 700, nothing happens up to offset 1300.
    if (_scroll->offset() <= _scroll->maxExtent() - _scroll->viewportExtent()) return;
    if (_shown >= static_cast<int>(rows().size())) return;
    _paging = true;
    afterFrame([this] { _paging = false; });
    showMore(1);
  }
  ui::Ref rowsArea(ui::Context& cx);

  // Empty until the first load succeeds. From then on it holds the last good answer, which a
  // failed reload leaves in place.
  std::optional<HomeData> _home;
  // Shown only while there is no answer to draw; a successful load clears it.
  std::exception_ptr _error;
  std::unique_ptr<ui::ScrollController> _scroll;
  int _shown = kFirstRows;
  bool _paging = false;
  base::Subscription _scrolled, _catalogue;
  base::AliveFlag _alive;
};

// Serves the first load, the retry and the reload after a catalogue update. A failure is stored
// for display when nothing has been loaded yet, and is passed over in silence when rows are
// already on screen.
base::Task<> BrowseHubScreenState::load(bool fresh) {
  auto alive = _alive.guard();
  try {
    auto call = fetchHome(fresh);
    HomeData home = co_await call;
    // The guard is tested first because mounted() is a call on this very state, which may be gone
    // after the wait.
    if (!alive || !mounted()) co_return;
    setState([&] {
      _home = std::move(home);
      _error = nullptr;
    });
    fillViewport();
  } catch (...) {
    if (!alive || !mounted() || _home) co_return;
    setState([&] { _error = std::current_exception(); });
  }
}

// Serves the viewer's own pull. Unlike load it reports a failure even when rows are on screen,
// since the viewer asked and is waiting; the old rows stay. The failure ends here, so the refresh
// control sees a normal finish.
base::Task<> BrowseHubScreenState::refresh() {
  auto alive = _alive.guard();
  // Emptied before the fetch, so that the answer doesn't come from what was cached.
  api().clearCache();
  try {
    auto call = fetchHome();
    HomeData home = co_await call;
    if (!alive || !mounted()) co_return;
    setState([&] {
      _home = std::move(home);
      _error = nullptr;
    });
  } catch (...) {
    if (!alive || !mounted()) co_return;
    showAppSnackBar(context(), tr("Couldn't refresh"),
                    {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
  }
}

// Has three faces: the retry message when a load failed with nothing to show, skeletons while the
// first answer is awaited, and then the rows. An error beside loaded rows does not replace them.
ui::Ref BrowseHubScreenState::rowsArea(ui::Context& cx) {
  const AppColors& p = c(cx);
  if (!_home && _error)
    return ui::Padding(
        {.horizontal = 16, .vertical = 24},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::center},
            {ui::Text(tr("Browse didn't load. Check your connection and try again."),
                      {.style = AppTypography::body(13, {.color = p.mutedText}), .align = ui::TextAlign::center}),
             ui::Gap(8),
             Tactile({.onTap =
                          [this] {
                            // Clearing the error first brings the skeletons back, so the tap has a
                            // visible effect while the new load runs.
                            setState([&] { _error = nullptr; });
                            base::spawn(load(true));
                          },
                      .semanticLabel = tr("Try again")},
                     ui::Padding({.all = 8}, ui::Text(tr("Try again"), {.style = AppTypography::body(
                                                                            14, {.color = p.ring, .weight = 600})})),
                     ui::Key("hub-retry"))}));
  if (!_home)
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {SkeletonRail(false), SkeletonRail(false), SkeletonRail(false)});
  const std::vector<ApiHomeRow> all = rows();
  ui::Refs out;
  // The index is passed on as the row's place and ends up in its key, so rows already built keep
  // their keys when more are added after them.
  for (int i = 0; i < static_cast<int>(all.size()) && i < _shown; ++i)
    out.push_back(ui::Padding({.bottom = 8}, hubRow(all[static_cast<std::size_t>(i)], i)));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(out));
}

ui::Ref BrowseHubScreenState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Refs col = {
      ui::Padding({.left = 16, .top = 20, .right = 16, .bottom = 12},
                  ui::Semantics({.role = ui::SemanticsRole::heading},
                                ui::Text(tr("Browse"), {.style = AppTypography::head(28, {.color = p.text})}))),
      ui::Padding(
          {.horizontal = 16, .vertical = 6},
          DiscoverCard({.icon = BrowseIcons::sliders,
                        .title = tr("Discover by filtering"),
                        .subtitle = tr("Genre, year, rating, country, audio, age"),
                        .onTap =
                            [this] {
                              // Uses the state's own context, since the tap comes long after the
                              // build that made this card.
                              base::spawn(ui::Navigator::of(context()).push(
                                  ui::pageRoute({.builder = [](ui::Context&) { return ui::make<BrowseScreen>(); }})));
                            }},
                       ui::Key("discover-filters"))),
      ui::Padding(
          {.horizontal = 16, .vertical = 6},
          DiscoverCard({.icon = BrowseIcons::tag,
                        .title = tr("Browse by tags"),
                        .subtitle = tr("Revenge, heist, time travel… combine as many as you like"),
                        .onTap =
                            [this] {
                              base::spawn(ui::Navigator::of(context()).push(ui::pageRoute(
                                  {.builder = [](ui::Context&) { return ui::make<TagBrowseScreen>(); }})));
                            }},
                       ui::Key("discover-tags"))),
      ui::Gap(12),
      rowsArea(cx),
      ui::Gap(DockMetrics::clearanceFor(cx) + m.padding.bottom)};
  // Scrolling stays on even when the content is shorter than the window, so the pull to refresh
  // works on a short page too.
  ui::Ref page = ui::ScrollView(
      {.controller = _scroll.get(),
       .physics = ui::ScrollPhysics{.kind = ui::ScrollPhysics::Kind::clamping, .alwaysScrollable = true}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
  // The bottom inset is left out here because it is already part of the last gap inside the scroll
  // view, together with the room for the dock; adding it again would count it twice.
  return ui::ColoredBox(p.background,
                        ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right},
                                    ui::make<AppRefresh>(AppRefreshOptions{
                                        .onRefresh = [this] { return refresh(); }, .child = page, .color = p.ring})));
}

}  // namespace

// Keeps the service's order and copies the rows that stay. Trending and latest are dropped only as
// special rows; a row of another kind with the same key is judged by its titles like the rest.
std::vector<ApiHomeRow> browseHubRows(const HomeData& home) {
  std::vector<ApiHomeRow> out;
  for (const ApiHomeRow& row : home.rows) {
    if (row.kind == "special" && (row.key == "trending" || row.key == "latest")) continue;
    if (keeps(row)) out.push_back(row);
  }
  return out;
}

ui::Ref DiscoverCard(DiscoverCardOptions o, ui::Key key) {
  // The options are copied into the builder, which runs later and may run again after a theme
  // change, when the caller's own are gone.
  return ui::Keyed(
      std::move(key), ui::Builder([o](ui::Context& cx) -> ui::Ref {
        const AppColors& p = c(cx);
        ui::Ref face = ui::Box(
            {.padding = ui::Insets::all(14),
             .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.brand.withOpacity(0.5), 1)}},
            ui::Row({ui::Box({.width = 40, .height = 40, .decoration = {.color = p.brand, .shape = ui::Shape::circle}},
                             ui::Center(AppIcon(o.icon, {.size = 20, .color = p.background}))),
                     ui::Gap(14),
                     ui::Expanded(ui::Column(
                         {.crossAxis = ui::CrossAxisAlignment::start},
                         {ui::Text(o.title, {.style = AppTypography::head(16, {.color = p.text})}), ui::Gap(3),
                          ui::Text(o.subtitle, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                                .maxLines = 2,
                                                .overflow = ui::TextOverflow::ellipsis})})),
                     AppIcon(AppIcons::chevronRight, {.size = 18, .color = p.mutedText})}));
        // The title is also the spoken name of the whole card, so the card is announced by what it
        // opens.
        return Tactile({.onTap = o.onTap, .scale = 0.98, .semanticLabel = o.title}, face);
      }));
}

std::unique_ptr<ui::StateBase> BrowseHubScreen::createState() const { return std::make_unique<BrowseHubScreenState>(); }

}  // namespace bl
