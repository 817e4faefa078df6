/*
 * Turns a filter into a service query and shows the answer as a poster grid under a header of
 * filter chips. The screen state starts from the filter remembered for the process, or else from
 * the opening one, and fetches at once. A chip, Reset or a changed answer from the filter sheet
 * goes through onFiltersChanged, which remembers the filter, clears the titles and starts a
 * delayed fetch. Each fetch takes a generation number, and its result is dropped if a newer fetch
 * has started meanwhile. The build then picks between grid, placeholder and message from the
 * titles and the error alone.
 */
#include "features/browse/browse_screen.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/catalogue_cache.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/content_card.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/browse/widgets/browse_filter_sheet.h"
#include "features/browse/widgets/browse_icons.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "features/shell/shell_links.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Counted from the latest change, as every change restarts the timer: changes at 0, 100 and 200 ms
// lead to one fetch at 450 ms.
constexpr std::int64_t kFilterDelayMs = 250;
// Width divided by height, so a card 148 wide gets a poster about 217 high.
constexpr double kPosterAspect = 0.6818181818181818;

// Created on first use and never deleted, so no destructor runs for it at process exit. It returns
// the slot itself, which the functions below read, assign and reset.
std::optional<CollectionFilterState>& remembered() {
  static auto* f = new std::optional<CollectionFilterState>();
  return *f;
}

// A label outside these four, such as "All", has no key, and the query then leaves content_type
// out.
std::optional<std::string> typeKey(const std::string& type) {
  if (type == "Movie") return "MOVIE";
  if (type == "TV Show") return "SERIES";
  if (type == "Anime") return "ANIME";
  if (type == "Asian") return "ASIAN";
  return std::nullopt;
}

// No key means that the query has neither sort_by nor sort_order, which leaves the order to the
// service.
std::optional<std::string> sortKey(const std::string& sort) {
  if (sort == "Rating") return "rating";
  if (sort == "Year") return "year";
  if (sort == "Votes") return "votes";
  if (sort == "Title") return "title";
  if (sort == "Runtime") return "runtime";
  return std::nullopt;
}

// Keeps the set's own iteration order, so that order becomes part of the query text that
// openSheet() compares.
std::string joined(const TextSet& set) { return joinText(std::vector<std::string>(set.begin(), set.end()), ","); }

}  // namespace

// The pairs are added in one fixed order, because openSheet() compares two queries as plain
// vectors. A setting at its neutral value adds no pair, so the default filter gives an empty
// query.
BrowseQuery browseQuery(const CollectionFilterState& f, const std::vector<ApiGenre>& genres) {
  BrowseQuery q;
  if (auto type = typeKey(f.type)) q.emplace_back("content_type", *type);
  // Maps titles to ids and skips ids below 1. When two genres share a title the later one wins:
  // Drama with id 3 and then Drama with id 12 sends 12.
  std::map<std::string, std::int64_t> ids;
  for (const ApiGenre& g : genres)
    if (g.id >= 1) ids[g.title] = g.id;
  // Follows the filter's order, not the list's. If no picked title is known, the genres pair is
  // left out altogether instead of being sent empty.
  std::vector<std::string> picked;
  for (const std::string& title : f.genres)
    if (auto it = ids.find(title); it != ids.end()) picked.push_back(std::to_string(it->second));
  if (!picked.empty()) q.emplace_back("genres", joinText(picked, ","));
  if (f.yearFrom) q.emplace_back("year_from", std::to_string(*f.yearFrom));
  if (f.yearTo) q.emplace_back("year_to", std::to_string(*f.yearTo));
  // Zero stands for "no limit" in the rating and in both vote bounds, so a zero is never sent.
  if (f.minRating > 0) q.emplace_back("min_rating", std::to_string(f.minRating));
  if (f.minVotes > 0) q.emplace_back("min_votes", std::to_string(f.minVotes));
  if (f.maxVotes > 0) q.emplace_back("max_votes", std::to_string(f.maxVotes));
  if (!f.countries.empty()) q.emplace_back("countries", joined(f.countries));
  if (!f.languages.empty()) q.emplace_back("languages", joined(f.languages));
  if (!f.audio.empty()) q.emplace_back("audio", joined(f.audio));
  // Walks a fixed list instead of the set, so ages picked as 18, 7, all are sent as "all,7,18". A
  // value outside these five is dropped.
  std::vector<std::string> ages;
  for (const char* age : {"all", "7", "13", "16", "18"})
    if (f.ages.contains(age)) ages.push_back(age);
  if (!ages.empty()) q.emplace_back("age", joinText(ages, ","));
  // The direction goes along only with a known sort key; without one, changing the order does not
  // change the query.
  if (auto sort = sortKey(f.sort)) {
    q.emplace_back("sort_by", *sort);
    q.emplace_back("sort_order", f.order == SortOrder::asc ? "asc" : "desc");
  }
  return q;
}

// Built once by the lambda on the first call and shared from then on, so callers copy it before
// they change anything.
const CollectionFilterState& browseOpeningFilter() {
  static const CollectionFilterState* f = [] {
    auto* s = new CollectionFilterState();
    s->type = "Movie";
    s->minRating = 7;
    s->minVotes = 50000;
    s->sort = "Year";
    s->order = SortOrder::desc;
    return s;
  }();
  return *f;
}

// Returns a reference to the live slot: a later rememberBrowseFilter() or reset shows through it.
const std::optional<CollectionFilterState>& rememberedBrowseFilter() { return remembered(); }
void rememberBrowseFilter(CollectionFilterState filter) { remembered() = std::move(filter); }
// The slot outlives any screen, so without this reset one test's filter would open the next test's
// screen.
void resetRememberedBrowseFilterForTest() { remembered().reset(); }

// The singular needs an exact total of one. A capped total of 1 may stand for more and gives "1+
// results".
std::string browseCountLabel(std::int64_t total, bool capped) {
  return std::to_string(total) + (capped ? "+" : "") + (total == 1 && !capped ? " result" : " results");
}

// A column takes 150 plus a 12 gap, and the 12 added to the usable width makes up for the gap the
// last column lacks. At 1280 the usable width is 1248 and 1260 / 162 gives 7 columns, with cards
// (1248 - 72) / 7 = 168 wide. At 500 the division gives 2, which is raised to 3, with cards 148
// wide.
BrowseGridGeometry browseGridGeometry(double windowWidth) {
  const double usable = windowWidth - 32;
  BrowseGridGeometry g;
  g.columns = std::max(3, static_cast<int>(std::floor((usable + 12) / 162)));
  g.cardWidth = (usable - (g.columns - 1) * 12) / g.columns;
  g.posterHeight = g.cardWidth / kPosterAspect;
  return g;
}

namespace {

ui::Ref gridRow(ui::Context& cx, const BrowseGridGeometry& g, const std::vector<ApiContent>& titles, int row) {
  ui::Refs cells;
  const int n = static_cast<int>(titles.size());
  for (int col = 0; col < g.columns; ++col) {
    if (col) cells.push_back(ui::Gap(12));
    const int i = row * g.columns + col;
    // Past the last title the cell is an empty box of card width, which keeps the cards of a short
    // last row in line with those above. With 200 titles in 7 columns, the last row has 4 cards
    // and 3 such boxes.
    if (i >= n) {
      cells.push_back(ui::Sized({.width = g.cardWidth}));
      continue;
    }
    const ApiContent& t = titles[static_cast<std::size_t>(i)];
    ContentCard::Fields f;
    f.title = t.title;
    // An empty poster, an empty rating and a missing year or runtime stay unset on the card
    // instead of being passed as blank values.
    if (!t.poster.empty()) f.poster = t.poster;
    f.width = g.cardWidth;
    f.contentId = t.contentId;
    f.contentType = t.contentType;
    if (t.runtimeMinutes) f.runtimeMinutes = static_cast<int>(*t.runtimeMinutes);
    if (std::string r = t.rating(); !r.empty()) f.rating = r;
    if (t.year()) f.year = t.year();
    // Copied out so that the tap handler holds a plain number and not a reference into the title
    // list, which a later answer replaces.
    const std::int64_t id = t.contentId;
    f.onTap = [&cx, id] { ShellLinks::openContentDetail(cx, id, std::nullopt); };
    // A title without an id falls back to its position in the whole list, since several cards with
    // the key 0 would clash.
    ui::Key key = t.contentId ? ui::Key(t.contentId) : ui::Key("browse-card-" + std::to_string(i));
    // The 92 below the poster is also part of rowExtent in BrowsePage(); change both together, or
    // the cards no longer fit the row height.
    cells.push_back(ui::Keyed(
        key, ui::Sized({.width = g.cardWidth, .height = g.posterHeight + 92}, ui::make<ContentCard>(std::move(f)))));
  }
  return ui::Padding({.horizontal = 16}, ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cells)));
}

}  // namespace

// The builder captures the options by value because it runs after this call has returned, and can
// run again when the window size changes.
ui::Ref BrowsePage(BrowsePageOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const double width = ui::MediaQuery::of(cx).size.width;
    const ui::ScrollPhysics physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true});
    const int extra = o.footer ? 1 : 0;
    // Without titles the body and the footer become the single item of the same kind of list, so
    // the header scrolls with them as it does above the grid. A null body turns into an empty
    // view.
    if (!o.titles) {
      ui::Refs only = {o.body ? o.body : ui::Nothing()};
      if (o.footer) only.push_back(o.footer);
      ui::Ref single = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(only));
      return ui::LazyList({.controller = o.controller,
                           .physics = physics,
                           .itemCount = 1,
                           .builder = [single](ui::Context&, int) { return single; },
                           .header = o.header});
    }
    const BrowseGridGeometry g = browseGridGeometry(width);
    const int n = static_cast<int>(o.titles->size());
    // Rounds up, so a partly filled row counts: 200 titles in 7 columns give 206 / 7 = 29 rows.
    const int rows = (n + g.columns - 1) / g.columns;
    ui::Ref footer = o.footer;
    // The row builders capture this shared pointer, which keeps the titles alive for as long as
    // the list may ask for a row, even after the screen has moved on to another answer.
    auto titles = o.titles;
    // A row of cards costs more than a frame has to spare: the next rows are built (and painted)
    // between frames, ahead of the wheel.
    const double rowExtent = std::ceil(g.posterHeight + 92 + 20);
    // Without a footer every item has the same height, so the list can be given one fixed extent.
    // At a width of 1280 that is 246.4 + 112 = 358.4, rounded up to 359.
    if (!footer) {
      return ui::LazyList(
          {.controller = o.controller,
           .physics = physics,
           .itemCount = rows,
           // Rows on whole pixels, so a scroll moves their pixels instead of painting them again.
           .itemExtent = rowExtent,
           .builder = [titles, g](ui::Context& cx,
                                  int row) { return ui::Padding({.bottom = 20}, gridRow(cx, g, *titles, row)); },
           .buildAheadExtent = 2 * rowExtent,
           .header = o.header});
    }
    // The footer has a height of its own, so itemExtent cannot be used here. Each row is boxed to
    // rowExtent instead, which gives the grid the same spacing in both branches.
    return ui::LazyList({.controller = o.controller,
                         .physics = physics,
                         .itemCount = rows + extra,
                         .builder = [titles, g, rows, footer, rowExtent](ui::Context& cx, int row) -> ui::Ref {
                           // Index `rows` is one past the last row of cards, the extra item
                           // counted for the footer.
                           if (row == rows) return footer;
                           return ui::Sized({.height = rowExtent},
                                            ui::Padding({.bottom = 20}, gridRow(cx, g, *titles, row)));
                         },
                         .buildAheadExtent = 2 * rowExtent,
                         .header = o.header});
  });
}

// Uses the window width through browseGridGeometry(), as the grid does, so the placeholders stand
// in the same columns as the cards that replace them.
ui::Ref BrowseSkeleton() {
  return ui::Builder([](ui::Context& cx) -> ui::Ref {
    const BrowseGridGeometry g = browseGridGeometry(ui::MediaQuery::of(cx).size.width);
    ui::Refs rows;
    for (int r = 0; r < 2; ++r) {
      ui::Refs cells;
      for (int col = 0; col < g.columns; ++col) {
        if (col) cells.push_back(ui::Gap(12));
        cells.push_back(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                   {ui::make<Skeleton>(g.cardWidth, g.posterHeight, 8), ui::Gap(10),
                                    ui::make<Skeleton>(g.cardWidth * 0.8, 12.0, 4)}));
      }
      // Matches the bottom padding of 20 under each row of the real grid.
      if (r) rows.push_back(ui::Gap(20));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cells)));
    }
    return ui::Keyed(
        "browse-skeleton",
        ui::Padding({.horizontal = 16}, ui::make<SkeletonShimmer>(ui::Column(
                                            {.crossAxis = ui::CrossAxisAlignment::start}, std::move(rows)))));
  });
}

// Whether `retry` is set decides the whole look: with it the mark takes the danger colour and the
// button appears, without it the note is plain and muted. The texts are shown as given, so the
// caller translates them.
ui::Ref BrowseMessage(std::string title, std::string body, std::function<void()> retry) {
  return ui::Builder([title, body, retry](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs col = {
        ui::Opacity(0.5,
                    NavIcon(NavMark::browse, {.size = 40, .stroke = 1.4, .color = retry ? p.danger : p.mutedText})),
        ui::Gap(20),
        ui::Text(title,
                 {.style = AppTypography::head(20, {.color = p.text, .weight = 600}), .align = ui::TextAlign::center}),
        ui::Gap(8),
        ui::Text(body,
                 {.style = AppTypography::prose(p.mutedText, 14, {.height = 1.5}), .align = ui::TextAlign::center})};
    if (retry) {
      col.push_back(ui::Gap(16));
      col.push_back(Tactile({.onTap = retry, .semanticLabel = tr("Retry")},
                            ui::Box({.padding = ui::Insets::symmetric(18, 10),
                                     .decoration = {.radius = 999, .border = ui::Border::all(p.line, 1)}},
                                    ui::Text(tr("Retry"), {.style = AppTypography::body(14, {.color = p.text})})),
                            ui::Key("browse-retry")));
    }
    return ui::Keyed("browse-message", ui::Padding({.horizontal = 16, .vertical = 48},
                                                   ui::Center(ui::Column({.crossAxis = ui::CrossAxisAlignment::center,
                                                                          .mainAxisSize = ui::MainAxisSize::min},
                                                                         std::move(col)))));
  });
}

namespace {

// Coroutines and callbacks started here can finish after the screen is gone. Each coroutine
// therefore takes a guard before its first wait and tests it before touching a member, while
// dispose() ends the timer and the subscription.
class BrowseScreenState : public ui::State<BrowseScreen> {
 public:
  void initState() override {
    _filter = remembered().value_or(browseOpeningFilter());
    _genres = GenreVocabulary::titles();
    // Both tasks start without waiting for each other: this list fills the filter sheet, and
    // fetch() waits for genres by itself when the filter needs them.
    if (_genres.empty()) base::spawn(loadGenres());
    base::spawn(fetch());
    _catalogue = CatalogueUpdates::instance().listen([this] { onCatalogue(); });
  }
  // The timer and the catalogue callback both capture `this`, so they must end here, before the
  // state is destroyed.
  void dispose() override {
    _catalogue = {};
    _timer.cancel();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> loadGenres();
  base::Task<> fetch();
  base::Task<> openSheet();
  // Updates of other paths are ignored. A matching one fetches again while the present titles stay
  // on screen, so no placeholder flashes up.
  void onCatalogue() {
    const auto& path = CatalogueUpdates::instance().lastPath();
    if (path && *path == "/api/content/browse") base::spawn(fetch());
  }
  void onFiltersChanged(CollectionFilterState next);
  // Clearing the error first brings back the placeholder, as results() then finds neither titles
  // nor an error. A delayed fetch still pending is cancelled because this one asks for the same
  // filter.
  void retry() {
    setState([&] { _error = nullptr; });
    _timer.cancel();
    base::spawn(fetch());
  }
  ui::Ref header(ui::Context& cx);
  ui::Ref results();

  CollectionFilterState _filter;
  // Null means that no answer is held for the filter, and an empty list means that the service
  // found nothing; results() shows a different view for each.
  std::shared_ptr<const std::vector<ApiContent>> _titles;
  std::int64_t _total = 0;
  bool _capped = false;
  // Shown only while _titles is null, so a failed refresh leaves the titles already on screen.
  std::exception_ptr _error;
  base::Timer _timer;
  // Raised at the start of each fetch; a fetch whose number is no longer the current one discards
  // its result.
  int _generation = 0;
  std::vector<std::string> _genres;
  base::Subscription _catalogue;
  base::AliveFlag _alive;
};

base::Task<> BrowseScreenState::loadGenres() {
  auto alive = _alive.guard();
  auto loading = GenreVocabulary::load();
  std::vector<std::string> titles = co_await loading;
  // The guard is tested first, since mounted() may not be called on a destroyed state. An empty
  // result leaves _genres as it was.
  if (alive && mounted() && !titles.empty()) setState([&] { _genres = std::move(titles); });
}

base::Task<> BrowseScreenState::fetch() {
  auto alive = _alive.guard();
  // Starting a fetch outdates those still under way: if number 1 is waiting when number 2 starts,
  // 1 finds 2 here on waking and stops.
  const int generation = ++_generation;
  std::vector<ApiGenre> genres = GenreVocabulary::loaded().value_or(std::vector<ApiGenre>{});
  // A filter without genres skips this wait, as its query needs no ids.
  if (!_filter.genres.empty() && genres.empty()) {
    auto loading = GenreVocabulary::loadGenres();
    genres = co_await loading;
    if (!alive || !mounted() || generation != _generation) co_return;
    // Without the genre list the genre filter cannot be sent: asking without it would show
    // titles of every genre under a filter that says otherwise.
    if (!GenreVocabulary::loaded()) {
      // Reached when loaded() is still unset after the wait. The error makes the screen offer
      // Retry, which runs fetch() again and so asks for the list again.
      setState([&] { _error = std::make_exception_ptr(std::runtime_error("the genre list did not load")); });
      co_return;
    }
  }
  try {
    auto call = fetchBrowse(browseQuery(_filter, genres));
    ApiPage page = co_await call;
    if (!alive || !mounted() || generation != _generation) co_return;
    // The titles and their count change in one setState, so no frame shows a new grid under an old
    // total.
    setState([&] {
      _titles = std::make_shared<const std::vector<ApiContent>>(std::move(page.items));
      _total = page.total;
      _capped = page.capped;
      _error = nullptr;
    });
  } catch (...) {
    // An outdated failure is dropped like an outdated answer; otherwise it could put an error over
    // a newer fetch.
    if (!alive || !mounted() || generation != _generation) co_return;
    setState([&] { _error = std::current_exception(); });
  }
}

// The filter is copied into the remembered slot first, because the next step moves it away.
void BrowseScreenState::onFiltersChanged(CollectionFilterState next) {
  rememberBrowseFilter(next);
  setState([&] {
    _filter = std::move(next);
    // Dropping the titles brings up the placeholder and hides the count at once, so the old
    // results do not stand under the new chips during the delay.
    _titles = nullptr;
    _error = nullptr;
  });
  _timer.cancel();
  _timer = base::Timer::once(kFilterDelayMs, [this] { base::spawn(fetch()); });
}

base::Task<> BrowseScreenState::openSheet() {
  auto alive = _alive.guard();
  auto shown = showBrowseFilterSheet(context(), _genres, _filter);
  std::optional<CollectionFilterState> answer = co_await shown;
  if (!answer || !alive || !mounted()) co_return;
  const std::vector<ApiGenre> genres = GenreVocabulary::loaded().value_or(std::vector<ApiGenre>{});
  // Compares what would be asked, not the filters themselves: a difference that does not reach the
  // query causes no request and is not remembered. Both sides use the same genre list, so its
  // state cannot make them differ.
  if (browseQuery(*answer, genres) != browseQuery(_filter, genres)) onFiltersChanged(std::move(*answer));
}

ui::Ref BrowseScreenState::header(ui::Context& cx) {
  const AppColors& p = c(cx);
  const int active = _filter.activeCount();
  ui::Refs col = {
      BackRow(),
      ui::Padding({.horizontal = 16, .vertical = 8},
                  ui::Row({ui::Expanded(ui::Semantics(
                               {.role = ui::SemanticsRole::heading},
                               ui::Text(tr("Browse"), {.style = AppTypography::head(24, {.color = p.text}),
                                                       .maxLines = 1,
                                                       .overflow = ui::TextOverflow::ellipsis}))),
                           ToolbarButton({.icon = BrowseIcons::sliders,
                                          .label = tr("Filters"),
                                          .active = active > 0,
                                          .onTap = [this] { base::spawn(openSheet()); },
                                          .badge = active >= 1 ? std::optional<std::string>(std::to_string(active))
                                                               : std::nullopt},
                                         ui::Key("browse-filters"))}))};
  const std::vector<CollectionChip> chips = _filter.chips();
  if (!chips.empty()) {
    ui::Refs row;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      // Each chip carries the complete filter that remains once it is removed. It is copied
      // because the tap comes after `chips` is gone.
      const CollectionFilterState without = chips[i].state;
      row.push_back(ToolbarChip({.label = chips[i].label,
                                 .onTap = [this, without] { onFiltersChanged(without); },
                                 .trailing = AppIcons::close},
                                ui::Key("browse-chip-" + std::to_string(i))));
    }
    // Goes to the defaults, which have no limits at all, and not back to the opening filter the
    // first screen uses.
    row.push_back(
        Tactile({.onTap = [this] { onFiltersChanged(CollectionFilterState::defaults()); }, .semanticLabel = "Reset"},
                ui::Padding({.horizontal = 8, .vertical = 6},
                            ui::Text("Reset", {.style = AppTypography::body(13, {.color = p.ring})})),
                ui::Key("browse-reset")));
    col.push_back(ui::Padding(
        {.horizontal = 16, .vertical = 4},
        ui::Wrap({.spacing = 8, .runSpacing = 8, .crossAxis = ui::CrossAxisAlignment::center}, std::move(row))));
  }
  // Also shown for an empty answer, as "0 results", but not while loading or after a failed first
  // load.
  if (_titles)
    col.push_back(ui::Padding({.horizontal = 16, .vertical = 8},
                              ui::Text(browseCountLabel(_total, _capped),
                                       {.style = AppTypography::body(13, {.color = p.mutedText, .weight = 500})})));
  col.push_back(ui::Gap(8));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// Called when there is no title to show. Neither titles nor an error means loading, an error
// without titles means failure, and what remains is an empty answer, whose advice depends on
// whether a filter is there to clear.
ui::Ref BrowseScreenState::results() {
  if (!_titles && !_error) return BrowseSkeleton();
  if (!_titles)
    return BrowseMessage(tr("Couldn't load Browse."), tr("Check your connection and try again."), [this] { retry(); });
  return BrowseMessage(tr("Nothing matches."), _filter.activeCount() < 1 ? tr("There is nothing to browse right now.")
                                                                         : tr("Try clearing a filter or two."));
}

ui::Ref BrowseScreenState::build(ui::Context& cx) {
  const ui::Insets safe = ui::MediaQuery::of(cx).padding;
  BrowsePageOptions o{.header = header(cx)};
  if (_titles && !_titles->empty()) {
    o.titles = _titles;
  } else {
    o.body = results();
  }
  // The bottom inset is left out, so the list runs to the lower edge of the window.
  return ui::ColoredBox(c(cx).background, ui::Padding({.left = safe.left, .top = safe.top, .right = safe.right},
                                                      BrowsePage(std::move(o))));
}

}  // namespace

std::unique_ptr<ui::StateBase> BrowseScreen::createState() const { return std::make_unique<BrowseScreenState>(); }

}  // namespace bl
