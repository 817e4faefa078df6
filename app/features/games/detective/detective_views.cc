/*
 * Draws guesses, the mode tabs and the statistics from plain values, keeping no state of its own.
 * A guess goes from DetectiveRows to row, which draws its head and has faces turn the six judged
 * properties into records that tile paints one by one. Whatever a tile says by colour or icon is
 * also put into words for screen readers. The public functions return a Builder holding copies of
 * their arguments, so colours are looked up when the view is built and the caller's data may be
 * gone by then.
 */
#include "features/games/detective/detective_views.h"

#include <cmath>
#include <cstdio>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl::detective {

namespace {

// Fixed colours that don't come from AppColors, so a mark looks the same in any theme; kInk is
// drawn on all three fills.
constexpr ui::Color kHit{0xFF10B981};
constexpr ui::Color kNear{0xFFF59E0B};
constexpr ui::Color kMiss{0xFF3F3F46};
constexpr ui::Color kInk{0xFFFFFFFF};

// Words for what the fill colour shows. A mark that is neither hit nor near falls through to "no
// match", just as tile falls through to kMiss, so a new mark needs a case in both.
std::string markName(DetectiveMark m) {
  return m == DetectiveMark::hit ? tr("same") : m == DetectiveMark::near ? tr("close") : tr("no match");
}

// The separator goes in front of an item once there is text before it: {"Drama", "Crime"} gives
// "Drama, Crime", and an empty list gives an empty string, which tile treats as no value.
std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// The tile pointer is borrowed from the DetectiveTiles passed to faces, so a TileFace must not
// outlive that guess.
struct TileFace {
  std::string name;
  const DetectiveTiles::Tile* tile;
  std::string value;
};

// The order of this list is the order of the tiles on screen. A missing year or rating becomes an
// empty value, and the tile then shows only its name and mark.
std::vector<TileFace> faces(const DetectiveTiles& t) {
  char rating[16] = "";
  // Rounding to tenths first sends halves away from zero: 7.25 becomes 72.5, then 73, then "7.3",
  // where the format alone may print "7.2". Without a rating the buffer stays an empty string.
  if (t.ratingValue) std::snprintf(rating, sizeof rating, "%.1f", std::round(*t.ratingValue * 10) / 10);
  return {{tr("Type"), &t.kind, t.kindValue},
          {tr("Year"), &t.year, t.yearValue ? std::to_string(*t.yearValue) : ""},
          {tr("Genres"), &t.genres, joined(t.sharedGenres)},
          {tr("Country"), &t.country, joined(t.countryNames)},
          {tr("Rating"), &t.rating, rating},
          {tr("People"), &t.people, joined(t.sharedPeople)}};
}

ui::Ref tile(const TileFace& f) {
  const DetectiveMark m = f.tile->mark;
  const ui::Color fill = m == DetectiveMark::hit ? kHit : m == DetectiveMark::near ? kNear : kMiss;
  // Built up in step with the visible parts: a near year of 2019 with an up arrow ends as "Year:
  // 2019, close, later or higher", and without a value or arrow it is "Year: close".
  std::string spoken = f.name + ": " + (f.value.empty() ? "" : f.value + ", ") + markName(m);
  ui::Refs column = {ui::Text(f.name, {.style = AppTypography::body(10, {.color = ui::Color(0xCCFFFFFF)})})};
  ui::Refs value;
  if (!f.value.empty()) {
    // Flexible lets a long list of names shrink and end in an ellipsis, leaving room for the arrow
    // beside it.
    value.push_back(ui::Flexible(ui::Text(f.value, {.style = AppTypography::body(12, {.color = kInk, .weight = 600}),
                                                    .maxLines = 2,
                                                    .overflow = ui::TextOverflow::ellipsis})));
  }
  if (f.tile->arrow) {
    const bool up = *f.tile->arrow == DetectiveArrow::up;
    value.push_back(AppIcon(up ? AppIcons::chevronUp : AppIcons::chevronDown, {.size = 14, .color = kInk}));
    spoken += ", " + (up ? tr("later or higher") : tr("earlier or lower"));
  }
  column.push_back(ui::Row({.spacing = 2}, std::move(value)));
  // The label replaces the texts inside; without ExcludeSemantics the name and value would be read
  // a second time.
  return ui::Semantics(
      {.label = spoken, .role = ui::SemanticsRole::text},
      ui::ExcludeSemantics(ui::Box({.padding = ui::Insets::all(6), .decoration = {.color = fill, .radius = 8}},
                                   ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 2},
                                              std::move(column)))));
}

ui::Ref row(ui::Context& cx, const DetectiveGuess& g) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs tiles;
  // Equal shares of the width and one fixed height keep the six tiles aligned, whether a value
  // takes no line, one or two. The pointers in each face stay valid because g outlives the loop.
  for (const auto& f : faces(g.tiles)) tiles.push_back(ui::Expanded(ui::Sized({.height = 58}, tile(f))));
  const std::string title = g.title.value_or(tr("Unknown title"));
  ui::Ref head = ui::Row(
      {.spacing = 10},
      {ui::ExcludeSemantics(ui::Sized(
           {.width = 32, .height = 48},
           ui::ClipRRect(6, ui::Image(cdnProvider(g.poster, CdnBucket::w200), {.fit = ui::BoxFit::cover})))),
       ui::Expanded(ui::Text(title, {.style = AppTypography::body(14, {.color = c.text, .weight = 600}),
                                     .maxLines = 1,
                                     .overflow = ui::TextOverflow::ellipsis}))});
  return ui::Semantics({.label = title, .role = ui::SemanticsRole::listItem, .container = true},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 6},
                                  {head, ui::Row({.spacing = 4}, std::move(tiles))}));
}

}  // namespace

// The tab already selected has its tap action too, so onChoose can be called with the current mode
// and must cope with that.
ui::Ref ModeTabs(bool free, std::function<void(bool)> onChoose) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    auto tab = [&](const std::string& label, bool mine, bool value) {
      // The tap action copies onChoose and value because it runs long after this lambda and its
      // references are gone.
      return Tactile(
          {.onTap = [onChoose, value] { onChoose(value); },
           .semanticLabel = label,
           .semanticRole = ui::SemanticsRole::tab,
           .selected = mine},
          ui::Box({.padding = {16, 8, 16, 8}, .decoration = {.color = mine ? c.brand : c.card, .radius = 18}},
                  ui::Text(label, {.style = AppTypography::body(
                                       13, {.color = mine ? c.background : c.text, .weight = 600})})));
    };
    return ui::Align({.alignment = ui::Alignment::centerLeft},
                     ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                             {tab(tr("Today's case"), !free, false), tab(tr("Free play"), free, true)}));
  });
}

ui::Ref DetectiveRows(std::vector<DetectiveGuess> guesses) {
  return ui::Builder([guesses](ui::Context& cx) {
    ui::Refs rows;
    for (const auto& g : guesses) rows.push_back(row(cx, g));
    return ui::Semantics({.role = ui::SemanticsRole::list, .container = true},
                         ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 14}, std::move(rows)));
  });
}

ui::Ref LoadingSkeleton() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs bars;
    // One bar for each height, top to bottom.
    for (double h : {48.0, 20.0, 72.0, 72.0}) {
      bars.push_back(ui::Box({.decoration = {.color = c.card, .radius = 12}}, ui::Sized({.height = h})));
    }
    return ui::Semantics({.label = tr("Loading"), .role = ui::SemanticsRole::progress},
                         ui::ExcludeSemantics(ui::Column(
                             {.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 12}, std::move(bars))));
  });
}

ui::Ref GuessStatsPanel(GuessStats s) {
  return ui::Builder([s](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Multiplying by 100.0 keeps the division in floating point: 2 solved of 3 played is 66.67 and
    // shows as 67. With nothing played the share is 0, which avoids dividing by zero.
    const std::int64_t won = s.played > 0 ? std::llround(100.0 * s.solved / s.played) : 0;
    // Label and value are read as one phrase, such as "Won: 67%", in place of two loose texts.
    auto figure = [&](const std::string& label, const std::string& value) {
      return ui::Expanded(ui::Semantics(
          {.label = label + ": " + value, .role = ui::SemanticsRole::text},
          ui::ExcludeSemantics(ui::Column(
              {.spacing = 4},
              {ui::Text(value, {.style = AppTypography::head(22, {.color = c.text, .weight = 700})}),
               ui::Text(label, {.style = AppTypography::body(12, {.color = c.mutedText})})}))));
    };
    return ui::Row({figure(tr("Played"), std::to_string(s.played)), figure(tr("Won"), std::to_string(won) + "%"),
                    figure(tr("Streak"), std::to_string(s.streak)), figure(tr("Best"), std::to_string(s.best))});
  });
}

}  // namespace bl::detective
