/*
 * Builds the pieces of a rail's full listing; the titles, the chosen view and the tap handlers all
 * come in as arguments. expandGridGeometry is the one source of column and cell sizes, read by
 * both the real grid and its skeleton, so the cards land where the placeholders stood. Grid cards
 * glide between the rail card's width and the cell's width, and the pixel density is corrected on
 * the way so that the picture request stays the same. Titles arrive through a shared pointer that
 * the grid and the list both dereference, so it must be set, with an empty vector for no titles.
 */
#include "features/home/expand/rail_expand_views.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/content_card.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_widgets.h"
#include "features/home/widgets/expand_route.h"
#include "features/home/widgets/glide.h"
#include "features/home/widgets/home_icons.h"
#include "features/home/widgets/home_views.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Margin left and right of the grid, the list and both skeletons. expandGridGeometry subtracts it
// twice, so the paddings below must use the same value or the cells no longer fill the row.
constexpr double kSide = 16;

// Every card asks for its poster at the pixel width of a rail card, whatever
// its drawn width: the pictures the rail loaded serve the grid too.
ui::Ref railPosterDensity(ui::Context& cx, double drawnWidth, ui::Ref child) {
  // A width of zero or less would make the division below meaningless, so the child keeps the
  // density around it.
  if (drawnWidth <= 0) return child;
  // This is a copy of the surrounding data: the size and the rest pass through unchanged, and only
  // the subtree under the new MediaQuery sees the other density.
  ui::MediaData m = ui::MediaQuery::of(cx);
  // Solves width times density for the rail card's pixel count. At density 3 that count is
  // round(460.8) = 461, so a card drawn 173 wide gets 461 / 173, about 2.66, and the product is
  // 461 again. Rounding before dividing keeps that product equal for each width a glide passes
  // through.
  m.devicePixelRatio = std::round(m.devicePixelRatio * kRailCardWidth) / drawnWidth;
  return ui::make<ui::MediaQuery>(m, std::move(child));
}

// The fallback colour depends on the theme behind cx, which a default argument could not read, so
// an empty optional stands for it.
ui::TextStyle body(ui::Context& cx, double size, std::optional<ui::Color> color = std::nullopt) {
  return AppTypography::body(size, {.color = color.value_or(c(cx).text)});
}

// One row of the list view: picture on the left, then title, facts, and the optional note, plot
// and rating. Each optional line is left out when its text is empty, so the row's height varies
// with the title, unlike the fixed row height of the grid.
ui::Ref listRow(ui::Context& cx, const ApiContent& t, bool withNotes) {
  const AppColors& p = c(cx);
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  // The bucket is chosen from the rail card's pixels and not from the 64 the row draws, with the
  // same rounding as railPosterDensity: 461 at density 3. The row's own width in pixels, 192
  // there, is passed separately.
  const double pixels = std::round(kRailCardWidth * dpr);
  // The plain card colour lies under the picture, so the space is filled while the image loads and
  // fades in, and it stays alone when a title has no poster.
  ui::Ref picture = ui::ColoredBox(p.card);
  if (!t.poster.empty())
    picture = ui::Stack({.fit = ui::StackFit::expand},
                        {picture, ui::Image(cdnProvider(t.poster, CdnBuckets::forPixels(pixels), 64 * dpr),
                                            {.fit = ui::BoxFit::cover, .fadeInMs = 200})});
  std::vector<std::string> facts;
  // A year of 0 means there is none to show.
  if (t.year() != 0) facts.push_back(std::to_string(t.year()));
  if (std::string rt = formatRuntime(t.runtimeMinutes); !rt.empty()) facts.push_back(rt);
  // Translated first and put in capitals after, since tr needs the label as it is. This entry is
  // added without a condition, so the fact line is not empty even when year and runtime are
  // missing.
  facts.push_back(upperText(tr(t.typeLabel())));
  std::string factLine;
  // The separator goes in front of an entry only once something stands before it: 2021 and a type
  // give "2021  ·  TYPE", and a type alone gets no dot.
  for (const std::string& f : facts) factLine += (factLine.empty() ? "" : "  ·  ") + f;
  ui::Refs lines = {ui::Text(t.title, {.style = AppTypography::head(15, {.color = p.text, .weight = 500}),
                                       .maxLines = 2,
                                       .overflow = ui::TextOverflow::ellipsis}),
                    ui::Gap(4), ui::Text(factLine, {.style = body(cx, 11, p.mutedText), .maxLines = 1})};
  if (withNotes && t.updateNote && !t.updateNote->empty())
    lines.push_back(ui::Text(
        *t.updateNote, {.style = body(cx, 11, kRatingAmber), .maxLines = 1, .overflow = ui::TextOverflow::ellipsis}));
  if (t.plotSummary && !t.plotSummary->empty())
    lines.push_back(ui::Padding({.top = 4}, ui::Text(*t.plotSummary, {.style = AppTypography::prose(p.mutedText, 12),
                                                                      .maxLines = 2,
                                                                      .overflow = ui::TextOverflow::ellipsis})));
  if (std::string r = t.rating(); !r.empty())
    lines.push_back(ui::Padding({.top = 4}, ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                                    {AppIcon(AppIcons::star, {.size = 12, .color = kRatingAmber}),
                                                     ui::Gap(4), ui::Text(r, {.style = body(cx, 11)})})));
  // The tap runs long after this call has returned, and t is only a reference, so the handler
  // takes a copy of the id.
  const std::int64_t id = t.contentId;
  ui::Ref row = ui::Box(
      {.padding = ui::Insets::symmetric(0, 12), .decoration = {.border = {.bottom = {.color = p.line, .width = 0.5}}}},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
              {ui::ClipRRect(ui::Radius(10), ui::Sized({.width = 64, .height = 64 * 22.0 / 15}, picture)), ui::Gap(12),
               ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(lines)))}));
  // The key follows the title and not its index, so a row's state stays with its title when the
  // order changes.
  return Tactile({.onTap = [&cx, id] { openContentDetail(cx, id); }, .scale = 0.985}, row,
                 ui::Key("list-row-" + std::to_string(id)));
}

// A single shimmer wraps a whole skeleton, instead of one for each placeholder.
ui::Ref skeletonFrame(ui::Ref child) { return ui::make<SkeletonShimmer>(std::move(child)); }

}  // namespace

// The column count comes first and the cell width then takes up what is left. For a screen of 390,
// w is 358, floor(370 / 182) gives 2 columns, and each cell is (358 - 12) / 2 = 173 wide.
ExpandGridGeometry expandGridGeometry(double screenWidth, bool withNotes) {
  const double w = screenWidth - 2 * kSide;
  ExpandGridGeometry g;
  // 182 is a cell of 170 plus its gap of 12, and the 12 added to w makes up for the last column
  // having no gap. So 534 fits exactly 3 cells of 170. The minimum of 2 holds on narrow screens
  // too, where cells then get smaller than 170.
  g.columns = std::max(2, static_cast<int>(std::floor((w + 12) / 182)));
  g.cellWidth = (w - (g.columns - 1) * 12) / g.columns;
  // Poster height at 15 to 22 plus a fixed space for the text below, larger when a note line is
  // shown. A cell of 173 gives 253.7 + 84 = 337.7, or 361.7 with notes. The grid uses this as a
  // fixed extent, so taller card text needs a larger constant here.
  g.rowHeight = g.cellWidth * 22 / 15 + (withNotes ? 108 : 84);
  return g;
}

ui::Ref ExpandGrid(ExpandGridOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const ExpandGridGeometry g = expandGridGeometry(ui::MediaQuery::of(cx).size.width, o.withNotes);
    // Only the target width changes with the lock. The columns and row height stay those of the
    // full grid, so unlocking lets the cards grow inside cells that do not move.
    const double target = o.widthLocked ? kRailCardWidth : g.cellWidth;
    auto cell = [o, target](ui::Context& cx, int i) -> ui::Ref {
      const ApiContent& t = (*o.titles)[static_cast<std::size_t>(i)];
      const bool seeded = o.seededIds.count(t.contentId) > 0;
      // Glide calls this with a width, so the card, its hero and its density are built for that
      // width. The title is captured by copy, and the options copy shares the title vector through
      // its pointer.
      auto card = [&cx, t, o, seeded](double width) {
        ui::Ref box = ui::Sized({.width = width}, homeCard(cx, t, o.withNotes, o.withType, width));
        // Only seeded titles, those whose ids the caller listed, take part in the hero flight; the
        // others get no scope.
        box = ExpandHero(seeded ? o.heroScope : std::nullopt, t.contentId, box);
        return railPosterDensity(cx, width, box);
      };
      ui::Ref out = ui::make<Glide>(
          GlideOptions{.target = target, .durationMs = 220, .curve = ui::Cubic(0.2, 0.0, 0.0, 1.0), .snap = o.snap},
          card);
      if (o.dimWatched && o.isWatched && o.isWatched(t)) out = WatchedDim(true, out);
      // Keyed by title, so a glide in progress stays with its card. The alignment keeps a card of
      // 153.6 at the top left of a wider cell instead of stretching it.
      return ui::Keyed(ui::Key("grid-" + std::to_string(t.contentId)),
                       ui::Align({.alignment = ui::Alignment::topLeft}, out));
    };
    return ui::LazyGrid({.itemCount = static_cast<int>(o.titles->size()),
                         .itemExtent = g.rowHeight,
                         .builder = cell,
                         .cacheExtent = 400,
                         .padding = {.left = kSide, .right = kSide, .bottom = 24},
                         .crossAxisCount = g.columns,
                         .mainAxisSpacing = 20,
                         .crossAxisSpacing = 12,
                         .header = o.header});
  });
}

ui::Ref ExpandListRows(ExpandListOptions o) {
  auto row = [o](ui::Context& cx, int i) {
    const ApiContent& t = (*o.titles)[static_cast<std::size_t>(i)];
    ui::Ref r = listRow(cx, t, o.withNotes);
    return (o.dimWatched && o.isWatched && o.isWatched(t)) ? WatchedDim(true, r) : r;
  };
  return ui::LazyList({.itemCount = static_cast<int>(o.titles->size()),
                       .builder = row,
                       .cacheExtent = 400,
                       .padding = {.left = kSide, .right = kSide, .bottom = 24},
                       .header = o.header});
}

ui::Ref ExpandGridSkeleton() {
  return ui::Builder([](ui::Context& cx) {
    // Only the column count and cell width are used here, and neither depends on the notes flag,
    // so false fits both kinds of grid.
    const ExpandGridGeometry g = expandGridGeometry(ui::MediaQuery::of(cx).size.width, false);
    ui::Refs rows;
    for (int r = 0; r < 3; ++r) {
      ui::Refs cards;
      for (int i = 0; i < g.columns; ++i) {
        if (i) cards.push_back(ui::Gap(12));
        cards.push_back(ui::make<SkeletonPosterCard>(g.cellWidth));
      }
      // The gaps of 20 and 12 repeat the grid's main and cross spacing and must change together
      // with them.
      if (r) rows.push_back(ui::Gap(20));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cards)));
    }
    return ui::Keyed(ui::Key("grid-skeleton"),
                     ui::Padding({.horizontal = kSide}, skeletonFrame(ui::Column(std::move(rows)))));
  });
}

ui::Ref ExpandListSkeleton() {
  // The picture block, the gap of 12 and the vertical padding of 12 are those of listRow. No width
  // is needed from the screen, so there is no Builder as in the grid skeleton.
  ui::Refs rows;
  for (int i = 0; i < 6; ++i)
    rows.push_back(ui::Padding(
        {.vertical = 12},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                {ui::make<Skeleton>(64, 64 * 22.0 / 15, 10), ui::Gap(12),
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                            {ui::make<Skeleton>(180, 14, 4), ui::Gap(8), ui::make<Skeleton>(120, 11, 4)})})));
  return ui::Keyed(ui::Key("list-skeleton"),
                   ui::Padding({.horizontal = kSide}, skeletonFrame(ui::Column(std::move(rows)))));
}

ui::Ref ExpandNote(std::string heading, std::string text) {
  // The strings are captured by value because the builder runs after this call has returned. The
  // colours are read inside it, from the context of that build.
  return ui::Builder([=](ui::Context& cx) {
    return ui::Keyed(
        ui::Key("expand-note"),
        ui::Padding(
            {.vertical = 40},
            ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                       {ui::Text(heading, {.style = AppTypography::head(16, {.color = c(cx).text, .weight = 500}),
                                           .align = ui::TextAlign::center}),
                        ui::Gap(6),
                        ui::Text(text, {.style = AppTypography::prose(c(cx).mutedText, 13),
                                        .align = ui::TextAlign::center})})));
  });
}

ui::Ref ExpandViewToggle(bool listView, std::function<void(bool)> onChanged) {
  // The toggle keeps no choice of its own: the highlighted half follows listView, so the caller
  // has to build it again with the new value after onChanged.
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    auto button = [&](bool list, const IconData& icon, const std::string& label) {
      const bool on = listView == list;
      ui::Ref face = ui::AnimatedContainer(
          {.width = 36, .height = 32, .decoration = {.color = on ? p.text : ui::Color::transparent, .radius = 999}},
          {.durationMs = 160}, ui::Center(AppIcon(icon, {.size = 16, .color = on ? p.background : p.mutedText})));
      // The outer lambda may capture by reference as it is used within this build only, but the
      // tap handler outlives it and so copies onChanged and list. Pressing the half already on
      // still calls onChanged, with the same value.
      return withDesktopTooltip(cx, label,
                                Tactile({.onTap = [onChanged, list] { onChanged(list); }, .semanticLabel = label}, face,
                                        ui::Key(list ? "view-list" : "view-grid")));
    };
    return ui::Box(
        {.padding = ui::Insets::all(2), .decoration = {.color = p.card, .radius = 999}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {button(true, HomeIcons::listLines, tr("List view")),
                                                          button(false, HomeIcons::fourSquares, tr("Grid view"))}));
  });
}

}  // namespace bl
