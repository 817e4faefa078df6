/*
 * Builds the grid and the row list that show a collection's titles, along with their skeletons,
 * the grid-or-list switch and a text warm-up. Both bodies take the same options and build items by
 * index from a shared title list. The grid and its skeleton size cells through
 * collectionGridGeometry, and built cards are kept in the caller's store until the width changes.
 * A row carries its own action buttons, which read marks from PosterHooks and rebuild when its
 * signal fires. Taps on a title go to ShellLinks by id, and an id of 0 opens nothing.
 */
#include "features/collection/collection_rows.h"

#include <cmath>

#include "base/async/alive.h"
#include "core/cdn_image.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/content_card.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "core/widgets/toggle_pop.h"
#include "features/collection/collection_screen.h"
#include "features/collection/widgets/collection_widgets.h"
#include "features/shell/shell_links.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

// The watched button's colours: the first tints its fill and border, the lighter one its icon.
constexpr ui::Color kTeal{0xFF2DD4BF};
constexpr ui::Color kTealLight{0xFF5EEAD4};

// Built on first use and then shared, so callers may hold the reference. The three strokes shorten
// from 16 to 12 to 8 units.
const IconData& listIcon() {
  static const IconData icon = {AppIcons::detail::path("M4 6H20"), AppIcons::detail::path("M4 12H16"),
                                AppIcons::detail::path("M4 18H12")};
  return icon;
}
// Four squares of 6 units with a gap of 4 between them, built once like the list icon.
const IconData& gridIcon() {
  static const IconData icon = {AppIcons::detail::path("M4 4H10V10H4Z"), AppIcons::detail::path("M14 4H20V10H14Z"),
                                AppIcons::detail::path("M4 14H10V20H4Z"), AppIcons::detail::path("M14 14H20V20H14Z")};
  return icon;
}

// The border takes the page's background colour, which cuts the badge out from the poster it
// overlaps. Callers leave 6 above and to the right of the poster so that the badge can hang over
// its corner.
ui::Ref removeBadge(ui::Context& cx, std::function<void()> tap) {
  const AppColors& p = c(cx);
  return Tactile(
      {.onTap = std::move(tap), .scale = 0.9, .semanticLabel = tr("Remove from list")},
      ui::Box(
          {.width = 24,
           .height = 24,
           .decoration = {.color = p.danger, .shape = ui::Shape::circle, .border = ui::Border::all(p.background, 2)}},
          ui::Center(AppIcon(AppIcons::close, {.size = 12, .stroke = 2.4, .color = ui::Color::white}))),
      ui::Key("remove-badge"));
}

// Every card asks for its poster at 320 device pixels, whatever its drawn width.
ui::Ref posterDensity(ui::Context& cx, double cellWidth, ui::Ref child) {
  // A width of zero or less would give an infinite or negative ratio, so the child keeps the
  // surrounding one. collectionGridGeometry yields such a cell when the page is 44 wide or less.
  if (cellWidth <= 0) return child;
  ui::MediaData m = ui::MediaQuery::of(cx);
  // A cell 160 wide gets a ratio of 2 and one 200 wide gets 1.6; both come to 320. The override
  // covers everything under the child, not only its poster.
  m.devicePixelRatio = 320 / cellWidth;
  return ui::make<ui::MediaQuery>(m, std::move(child));
}

// An id of 0 stands for a title without a detail page, so the tap does nothing.
void open(ui::Context& cx, std::int64_t id) {
  if (id != 0) ShellLinks::openContentDetail(cx, id, std::nullopt);
}

// Fields that are empty or zero in the title are left unset, so the card sees them as absent and
// not as a blank poster or the year 0.
ui::Ref gridCell(ui::Context& cx, const std::function<void(const ApiContent&)>& onRemove, const ApiContent& t,
               double width, bool dim) {
  ContentCard::Fields f;
  f.title = t.title;
  if (!t.poster.empty()) f.poster = t.poster;
  f.width = width;
  if (t.contentId) f.contentId = t.contentId;
  f.contentType = t.contentType;
  if (t.runtimeMinutes) f.runtimeMinutes = static_cast<int>(*t.runtimeMinutes);
  if (std::string r = t.rating(); !r.empty()) f.rating = r;
  if (t.year()) f.year = t.year();
  const std::int64_t id = t.contentId;
  // The context is held by reference, so it must live as long as the card does. CollectionGrid
  // sees to that by calling this inside the card's own Builder.
  f.onTap = [&cx, id] { open(cx, id); };
  ui::Ref card = WatchedDim(dim, ui::make<ContentCard>(std::move(f)));
  // The badge is stacked outside WatchedDim, so it keeps its full strength on a dimmed card. Its
  // handler holds a copy of the title, because the reference may be gone by the time of the tap.
  if (!onRemove) return card;
  return ui::Stack({ui::Padding({.top = 6, .right = 6}, card),
                    ui::Positioned({.top = 0, .right = 0}, removeBadge(cx, [r = onRemove, t] { r(t); }))});
}

// What one round button shows. The lit look needs both active and tint: without a tint an active
// button is drawn plain, though it still reports itself as selected.
struct RowActionLook {
  IconData icon;
  std::string label;
  std::function<void()> onTap;
  std::optional<ui::Color> tint, activeTint;
  bool active = false, busy = false, pop = false;
};

ui::Ref rowActionButton(ui::Context& cx, RowActionLook o, const std::string& key) {
  const AppColors& p = c(cx);
  const bool lit = o.active && o.tint;
  // A lit icon takes activeTint if there is one and the plain tint otherwise; the fill and border
  // below use the plain tint in both cases.
  const ui::Color ink = lit ? o.activeTint.value_or(*o.tint) : p.text;
  // Being busy swaps the icon for a spinner but leaves the tap in place, so the action itself has
  // to ignore a second tap, as stream() does.
  ui::Ref inside = o.busy ? ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2})
                          : AppIcon(o.icon, {.size = 16, .color = ink});
  ui::Ref face =
      ui::AnimatedContainer({.width = 36,
                             .height = 36,
                             .decoration = {.color = lit ? o.tint->withOpacity(0.15) : ui::Color::transparent,
                                            .shape = ui::Shape::circle,
                                            .border = ui::Border::all(lit ? o.tint->withOpacity(0.45) : p.line, 1)}},
                            {.durationMs = 160}, ui::Center(inside));
  // The lambda copies the finished face before the variable is assigned again, so the wrapper
  // holds the plain button and not itself.
  if (o.pop)
    face = TogglePop(
        {.on = o.active, .builder = [face](ui::Context&, double) { return face; }, .amount = 0.09, .durationMs = 220});
  return Tactile({.onTap = o.onTap, .semanticLabel = o.label, .selected = o.active}, face, ui::Key(key));
}

class RowActions : public ui::StatefulView {
 public:
  explicit RowActions(ApiContent title) : StatefulView(ui::Key("row-actions")), title(std::move(title)) {}
  const ApiContent title;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Keeps only whether a stream is starting. The marks live in PosterHooks and are asked for on each
// build, so rows that show the same title agree.
class RowActionsState : public ui::State<RowActions> {
 public:
  // The empty setState changes nothing here; it asks for a rebuild, and build() then reads the new
  // marks.
  void initState() override {
    _marks = PosterHooks::marksChanged.connect([this] {
      if (mounted()) setState([] {});
    });
  }
  // Dropping the subscription ends the callbacks, which hold a bare pointer to this state.
  void dispose() override { _marks = {}; }

  // Shows the spinner from the tap until the start is settled. Either the settle callback or the
  // end of the launch clears it, whichever comes first.
  base::Task<> stream() {
    if (_streaming) co_return;
    // Taken before the first wait. The row can be scrolled away meanwhile, so later code must
    // check alive before it touches any member, mounted() included.
    auto alive = _alive.guard();
    setState([&] { _streaming = true; });
    const ApiContent& t = view().title;
    // The request copies what it needs before the wait. The view may be replaced during it, so the
    // title reference is not used afterwards.
    PosterStreamRequest r{.contentId = t.contentId,
                          .posterUrl = t.poster.empty() ? std::nullopt : std::optional<std::string>(t.poster),
                          .title = t.title};
    auto settle = [this, alive] {
      if (alive && mounted()) setState([&] { _streaming = false; });
    };
    auto launch = PosterHooks::startStream(context(), alive, std::move(r), settle);
    co_await launch;
    // When settle has already cleared the flag, this skips a second rebuild.
    if (alive && mounted() && _streaming) setState([&] { _streaming = false; });
  }

  // Changes nothing in the row itself: a changed mark comes back through marksChanged. Without a
  // signed-in user it shows a message and makes no call.
  base::Task<> toggle(PosterMark mark) {
    auto alive = _alive.guard();
    if (!PosterHooks::signedIn()) {
      showAppSnackBar(context(), tr("Sign in first"), {.detail = tr("Your watchlist lives with your account.")});
      co_return;
    }
    // The task is spawned and nobody waits for its result, so a failure has to be caught and shown
    // here. The message needs the row's context, hence the check that the row is still there.
    try {
      auto call = PosterHooks::toggleMark(mark, view().title.contentId);
      co_await call;
    } catch (...) {
      if (alive && mounted())
        showAppSnackBar(context(), tr("That didn't save"),
                        {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ApiContent& t = view().title;
    const bool watched = PosterHooks::hasMark(PosterMark::watched, t.contentId);
    const bool listed = PosterHooks::hasMark(PosterMark::watchlist, t.contentId);
    // Any type other than "MOVIE" counts as a series, an empty one included.
    PosterDownloadRequest d{.contentId = t.contentId,
                            .isSeries = t.contentType != "MOVIE",
                            .posterUrl = t.poster.empty() ? std::nullopt : std::optional<std::string>(t.poster),
                            .title = t.title};
    if (t.runtimeMinutes) d.runtimeMinutes = static_cast<int>(*t.runtimeMinutes);
    // Four buttons of 36 with three gaps of 6 make the row 162 wide whatever their state, so the
    // text beside it does not shift when a mark changes.
    return ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                   {rowActionButton(cx,
                                    {.icon = AppIcons::playCircle,
                                     .label = tr("Stream"),
                                     .onTap = [this] { base::spawn(stream()); },
                                     .tint = p.ring,
                                     .active = true,
                                     .busy = _streaming},
                                    "row-stream"),
                    rowActionButton(cx,
                                    {.icon = AppIcons::downloadTray,
                                     .label = tr("Download"),
                                     .onTap = [this, d] { PosterHooks::showDownloadSheet(context(), d); }},
                                    "row-download"),
                    rowActionButton(cx,
                                    {.icon = AppIcons::eye,
                                     .label = watched ? tr("Watched") : tr("Mark as watched"),
                                     .onTap = [this] { base::spawn(toggle(PosterMark::watched)); },
                                     .tint = kTeal,
                                     .activeTint = kTealLight,
                                     .active = watched,
                                     .pop = true},
                                    "row-watched"),
                    rowActionButton(cx,
                                    {.icon = listed ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus,
                                     .label = listed ? tr("Remove from watchlist") : tr("Add to watchlist"),
                                     .onTap = [this] { base::spawn(toggle(PosterMark::watchlist)); },
                                     .tint = p.brand,
                                     .active = listed,
                                     .pop = true},
                                    "row-watchlist")});
  }

 private:
  bool _streaming = false;
  base::Subscription _marks;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> RowActions::createState() const { return std::make_unique<RowActionsState>(); }

// Without a rating it returns an empty gap instead of null, because the caller places the result
// in a layout either way. Votes appear only when asked for and above zero.
ui::Ref rating(ui::Context& cx, const ApiContent& t, bool showVotes) {
  const std::string r = t.rating();
  if (r.empty()) return ui::Gap(0);
  ui::Refs parts = {AppIcon(AppIcons::star, {.size = 12, .color = kRatingAmber}), ui::Gap(4),
                    ui::Text(r, {.style = AppTypography::body(12, {.color = c(cx).text}), .maxLines = 1})};
  if (showVotes && t.totalVotes.value_or(0) > 0) {
    parts.push_back(ui::Gap(6));
    parts.push_back(
        ui::Text(formatVotes(t.totalVotes), {.style = AppTypography::body(11, {.color = c(cx).mutedText})}));
  }
  return ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts));
}

}  // namespace

// Margins of 16 on each side come off first. The 12 is added because n columns have only n - 1
// gaps, and 182 is a cell of 170 with its gap. A width of 1280 leaves 1248, and 1260 / 182 gives 6
// columns of 198. A width of 320 leaves 288, which fits only one, so the minimum of 2 applies and
// cells shrink to 138. The height is the 15:22 poster plus 84 for the text under it.
CollectionGridGeometry collectionGridGeometry(double mediaWidth) {
  const double available = mediaWidth - 32;
  const int columns = std::max(2, static_cast<int>(std::floor((available + 12) / 182)));
  const double cell = (available - (columns - 1) * 12) / columns;
  return {.columns = columns, .cellWidth = cell, .cellHeight = cell / (15.0 / 22.0) + 84};
}

// The title is taken by value because the builder runs after this call returns. A rank adds a
// number in front and hides the vote count.
ui::Ref ContentListRow(ApiContent t, std::optional<int> rank, std::function<void()> onRemove) {
  return ui::Builder([t, rank, onRemove](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Unlike the grid's cards, the row asks for its poster by the screen's real density: 64 wide
    // at a ratio of 2 is 128 pixels.
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    ui::Ref poster = ui::ClipRRect(
        ui::Radius(10), ui::Box({.width = 64, .height = 64 * 22.0 / 15.0, .decoration = {.color = p.muted}},
                                t.poster.empty() ? nullptr
                                                 : ui::Image(cdnProvider(t.poster, CdnBucket::w320, 64 * dpr),
                                                             {.fit = ui::BoxFit::cover, .fadeInMs = 200})));
    if (onRemove)
      poster = ui::Stack({ui::Padding({.top = 6, .right = 6}, poster),
                          ui::Positioned({.top = 0, .right = 0}, removeBadge(cx, onRemove))});
    // A missing year or runtime is left out together with its separator. The type is added without
    // a condition, so the line has at least one fact.
    std::vector<std::string> facts;
    if (t.year()) facts.push_back(std::to_string(t.year()));
    if (std::string rt = formatRuntime(t.runtimeMinutes); !rt.empty()) facts.push_back(rt);
    facts.push_back(upperText(t.typeLabel()));
    ui::Refs lines = {
        ui::Text(t.title, {.style = AppTypography::head(15, {.color = p.text, .weight = 600}),
                           .maxLines = 2,
                           .overflow = ui::TextOverflow::ellipsis}),
        ui::Padding({.top = 3}, ui::Text(joinText(facts, "  ·  "),
                                         {.style = AppTypography::body(11, {.color = p.mutedText}), .maxLines = 2}))};
    if (t.updateNote && !t.updateNote->empty())
      lines.push_back(
          ui::Padding({.top = 3}, ui::Text(*t.updateNote, {.style = AppTypography::body(11, {.color = kRatingAmber}),
                                                           .maxLines = 2,
                                                           .overflow = ui::TextOverflow::ellipsis})));
    if (t.plotSummary && !t.plotSummary->empty())
      lines.push_back(ui::Padding({.top = 4}, ui::Text(*t.plotSummary, {.style = AppTypography::prose(p.mutedText, 12),
                                                                        .maxLines = 2,
                                                                        .overflow = ui::TextOverflow::ellipsis})));
    // The rating's side takes all the spare width, even when it is empty, which keeps the buttons
    // at the right edge.
    ui::Refs foot = {ui::Expanded(ui::Align({.alignment = ui::Alignment::centerLeft}, rating(cx, t, !rank)))};
    // The buttons stream, download and mark by id, so a title without one gets none.
    if (t.contentId) foot.push_back(ui::make<RowActions>(t));
    lines.push_back(ui::Padding({.top = 8}, ui::Row(std::move(foot))));
    ui::Refs row;
    if (rank)
      row.push_back(ui::Sized(
          {.width = 28},
          ui::Center(ui::Text(std::to_string(*rank), {.style = AppTypography::body(13, {.color = p.mutedText})}))));
    row.push_back(poster);
    row.push_back(ui::Gap(12));
    row.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(lines))));
    // The page shows the row's title and backdrop while its detail loads.
    const std::int64_t id = t.contentId;
    // Copied now and captured by value, so the tap does not depend on the row's title still being
    // there.
    const TitleHandOver shown{.title = t.title, .backdropUrl = t.backdrop};
    return Tactile({.onTap =
                        [&cx, id, shown] {
                          if (id != 0) ShellLinks::openContentDetailWith(cx, id, shown);
                        },
                    .scale = 0.99,
                    .semanticLabel = t.title},
                   ui::Box({.padding = ui::Insets::symmetric(0, 12), .decoration = {.border = {.bottom = {p.line, 1}}}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row))));
  });
}

// Everything here follows from the width given at layout, so a resize works out columns, cells and
// card places anew.
ui::Ref CollectionGrid(CollectionBodyOptions o) {
  return ui::LayoutBuilder([o](ui::Context&, const ui::Constraints& k) {
    const CollectionGridGeometry g = collectionGridGeometry(k.maxWidth);
    const int n = static_cast<int>(o.titles->size());
    // Kept cards have their cell width and offsets built in, so a new width empties the whole
    // store. At the same width the store survives rebuilds.
    if (o.cards && o.cards->width != k.maxWidth) *o.cards = {.width = k.maxWidth};
    // One item a card, so a frame builds only the cards it has time for (those in view first) and
    // the placeholders stand in for the rest. The grid's columns span the whole width (the header
    // does); each card keeps its place in the page's margins and gaps.
    const double column = k.maxWidth / g.columns;
    // Turns a card's place on the page into an offset within its grid column. At 1280 a column is
    // 213.33 wide and a cell 198: column 1 gets 16 + 210 - 213.33 = 12.67, which is 226 on the
    // page. Column 5 gets -0.67 and ends at 1264, 16 short of the edge. Offsets can be negative,
    // which is why the stack must not clip.
    auto place = [g, column](int i, ui::Ref card) {
      const int col = i % g.columns;
      return ui::Stack({.clip = false},
                       {ui::Positioned({.left = 16 + col * (g.cellWidth + 12) - col * column,
                                        .top = 0,
                                        .width = g.cellWidth,
                                        .height = g.cellHeight},
                                       std::move(card))});
    };
    return ui::LazyGrid(
        {.physics = ui::ScrollPhysics{.alwaysScrollable = true},
         .itemCount = n,
         // Rows on whole pixels, so a scroll moves their pixels instead of painting them again.
         .itemExtent = std::ceil(g.cellHeight),
         .builder =
             [o, g, place](ui::Context&, int i) {
               const ApiContent& t = (*o.titles)[static_cast<std::size_t>(i)];
               // Whether the card is dimmed is part of its key in the store, so a changed mark or
               // switch picks another card instead of showing an outdated one.
               const bool dim = o.dimWatched && o.isWatched(t);
               // Built in its own context: a kept card outlives the build that made it.
               // In its own layer: a card that moves to another column keeps its pixels.
               auto make = [remove = o.onRemove, t, g, dim] {
                 return ui::RepaintBoundary(ui::Builder([remove, t, g, dim](ui::Context& cx) {
                   return posterDensity(cx, g.cellWidth, gridCell(cx, remove, t, g.cellWidth, dim));
                 }));
               };
               // Without a store or an id the card is built anew each time. Titles with id 0 would
               // all share one entry in the store, so they are told apart by index.
               if (!o.cards || !t.contentId) {
                 ui::Key key = t.contentId ? ui::Key(t.contentId) : ui::Key("card-" + std::to_string(i));
                 return ui::Keyed(key, place(i, make()));
               }
               // The very view of its last build in this column: the tap looks at nothing under it.
               ui::Ref& placed = o.cards->placed[{t.contentId, dim, i % g.columns}];
               if (placed) return placed;
               // This key leaves out the column: a title that changes column gets a new wrapper
               // around the same card, so the card itself is not built again.
               ui::Ref& card = o.cards->cards[{t.contentId, dim}];
               if (!card) card = make();
               placed = ui::Keyed(ui::Key(t.contentId), place(i, card));
               return placed;
             },
         // Two rows past each edge: a wheel step brings in a row whose cards were built (within
         // the frames' build budget) and painted while it was out of view.
         .cacheExtent = 2 * (std::ceil(g.cellHeight) + 20),
         .crossAxisCount = g.columns,
         .mainAxisSpacing = 20,
         .header = o.header,
         // Each card is its own layer (below).
         .repaintBoundaries = false,
         // Empty until the card is built: a frame or two after a filter change.
         .placeholder = ui::Sized({}),
         .itemKey = [titles = o.titles](int i) {
           // Gives the key from the title list alone, without building the card. It matches the
           // builder's key wherever there is an id.
           const ApiContent& t = (*titles)[static_cast<std::size_t>(i)];
           return t.contentId ? ui::Key(t.contentId) : ui::Key();
         }});
  });
}

// Unlike the grid, rows are made anew whenever the list asks for them. The number is the index
// plus one, so it follows the order shown and is not stored with the title.
ui::Ref CollectionRows(CollectionBodyOptions o) {
  const int n = static_cast<int>(o.titles->size());
  return ui::LazyList(
      {.physics = ui::ScrollPhysics{.alwaysScrollable = true},
       .itemCount = n,
       .builder =
           [o](ui::Context&, int i) {
             const ApiContent& t = (*o.titles)[static_cast<std::size_t>(i)];
             std::function<void()> remove;
             // The row's callback takes no argument, so the title is copied and bound here. If
             // removing is not offered, the function stays empty and the row draws no badge.
             if (o.onRemove) remove = [r = o.onRemove, t] { r(t); };
             ui::Key key = t.contentId ? ui::Key(t.contentId) : ui::Key("row-" + std::to_string(i));
             // The dimming wraps the whole row, its badge and buttons included.
             return ui::Keyed(
                 key, ui::Padding({.horizontal = 16},
                                  WatchedDim(o.dimWatched && o.isWatched(t),
                                             ContentListRow(t, o.numbered ? std::optional<int>(i + 1) : std::nullopt,
                                                            remove))));
           },
       // Rows past the view are built between frames, ahead of the wheel.
       .buildAheadExtent = 600,
       .header = o.header});
}

// Shows one view under the header in place of the titles, with the same scrolling as the full
// body. The rows flag picks which of the two bodies it imitates.
ui::Ref CollectionLone(ui::Ref only, ui::Ref header, bool rows) {
  ui::LazyListOptions o{.physics = ui::ScrollPhysics{.alwaysScrollable = true},
                        .itemCount = 1,
                        .builder = [only](ui::Context&, int) { return only; },
                        .header = std::move(header)};
  if (rows) return ui::LazyList(std::move(o));
  // As the grid: the header in no layer of its own, the item in one.
  o.builder = [only = ui::RepaintBoundary(only)](ui::Context&, int) { return only; };
  o.repaintBoundaries = false;
  // The list is made once, outside the builder, so a new layout gets the same view back.
  // CollectionGrid also has a LayoutBuilder outermost, so the two agree in type there.
  return ui::LayoutBuilder([lone = ui::LazyList(std::move(o))](ui::Context&, const ui::Constraints&) { return lone; });
}

// Prepares the glyphs of a row's title, facts, rating and summary before the first row needs them.
// The styles repeat those in ContentListRow and rating(), so a size or weight changed there has to
// change here too. The middle dot is added because it separates the facts and is not an ASCII
// character.
void warmUpCollectionRows(ui::Context& cx) {
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  const ui::Color ink = ui::Color::white;
  std::vector<ui::TextSpan> spans;
  for (const ui::TextStyle& st : {AppTypography::head(15, {.color = ink, .weight = 600}),
                                  AppTypography::body(11, {.color = ink}), AppTypography::body(12, {.color = ink}),
                                  AppTypography::prose(ink, 12)})
    spans.push_back({.text = std::string(ui::kAsciiSample) + "·", .style = st});
  base::spawn(ui::warmUpText(std::move(spans), media.textScaleFactor, media.devicePixelRatio));
}

// Uses the real grid's geometry, margins and gaps, so the cards arrive in the places their
// placeholders held.
ui::Ref CollectionGridSkeleton() {
  return ui::LayoutBuilder([](ui::Context&, const ui::Constraints& k) {
    const CollectionGridGeometry g = collectionGridGeometry(k.maxWidth);
    ui::Refs rows;
    for (int r = 0; r < 3; ++r) {
      ui::Refs cells;
      for (int col = 0; col < g.columns; ++col) {
        // The gap goes before each cell but the first. Six cells of 198 and five gaps of 12 fill
        // the 1248 between the margins exactly.
        if (col) cells.push_back(ui::Gap(12));
        cells.push_back(ui::make<SkeletonPosterCard>(g.cellWidth));
      }
      rows.push_back(ui::Padding({.bottom = 20}, ui::Row(std::move(cells))));
    }
    return ui::make<SkeletonShimmer>(ui::Padding({.horizontal = 16}, ui::Column(std::move(rows))));
  });
}

// The poster block has the size and corner radius of the one in ContentListRow, with the same gap
// after it and the same padding above and below, so rows hardly move when the titles arrive.
ui::Ref CollectionListSkeleton() {
  ui::Refs rows;
  for (int i = 0; i < 6; ++i)
    rows.push_back(ui::Padding(
        {.vertical = 12},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                {ui::make<Skeleton>(64.0, 64 * 22.0 / 15.0, 10), ui::Gap(12),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start},
                     {ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.6, .height = 14}), ui::Gap(8),
                      ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.4}), ui::Gap(8),
                      ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.8}), ui::Gap(12),
                      ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.5, .height = 28})}))})));
  return ui::make<SkeletonShimmer>(ui::Padding({.horizontal = 16}, ui::Column(std::move(rows))));
}

// Keeps no state of its own: a tap only reports the well's value, and the highlight moves when the
// caller builds it again with the new one. A tap on the chosen well is reported too.
ui::Ref StructureToggle(bool listView, std::function<void(bool)> onChanged) {
  return ui::Builder([listView, onChanged](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Captures by reference because it is called only within this build. The tap handler inside
    // runs later and therefore takes copies.
    auto well = [&](bool list) {
      const bool chosen = list == listView;
      const std::string label = tr(list ? "List view" : "Grid view");
      return Tactile(
          {.onTap = [onChanged, list] { onChanged(list); }, .semanticLabel = label, .selected = chosen},
          ui::AnimatedContainer({.width = 36,
                                 .height = 32,
                                 .decoration = {.color = chosen ? p.text : ui::Color::transparent, .radius = 999}},
                                {.durationMs = 160},
                                ui::Center(AppIcon(list ? listIcon() : gridIcon(),
                                                   {.size = 16, .color = chosen ? p.background : p.mutedText}))),
          ui::Key(list ? "list-view" : "grid-view"));
    };
    return ui::Box({.padding = ui::Insets::all(3),
                    .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {well(true), well(false)}));
  });
}

}  // namespace bl
