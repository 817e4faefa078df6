/*
 * Makes the pieces the statistics cards are put together from: the card frame, column and bar
 * charts, a grid of people, a show-more pill and group labels. The view functions capture their
 * data in a builder and look up the colours from the context when that builder runs.
 * statColumnFraction and statBarFill turn values into drawn shares, with a floor that keeps small
 * ones visible. The warm-up functions share their icon sizes and stroke with the views, so that an
 * icon rastered ahead matches the one drawn.
 */
#include "features/me/stats_charts.h"

#include <algorithm>
#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// Takes the first UTF-8 code point, not the first byte, so a letter outside ASCII isn't cut in
// half. For "é", stored as C3 A9, n goes from 1 to 2 and both bytes are returned. Empty text comes
// back empty.
std::string firstCharacter(const std::string& s) {
  if (s.empty()) return s;
  std::size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return s.substr(0, n);
}

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, and char may be signed, hence the
  // cast. It works byte by byte: in the C locale only a to z change, and the bytes of other
  // letters pass through.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Used by the warm-ups and by the icons in the views alike; a size or stroke changed in one of
// them alone would make the picture rastered ahead useless.
constexpr double kCardIconSize = 18, kGroupIconSize = 15, kIconStroke = 1.7;

}  // namespace

// Pass the same icon and accent as the card's options, since both go into the picture.
void warmUpStatsCardIcon(const IconData& icon, ui::Color accent, double pixelRatio) {
  ui::warmUpSvg(iconSvg(icon, accent, kIconStroke), {kCardIconSize, kCardIconSize}, pixelRatio);
}

// The colour is fixed to the muted text here because StatGroupLabel draws its icon in it.
void warmUpStatGroupIcon(const IconData& icon, const AppColors& c, double pixelRatio) {
  ui::warmUpSvg(iconSvg(icon, c.mutedText, kIconStroke), {kGroupIconSize, kGroupIconSize}, pixelRatio);
}

ui::Ref StatsCard(StatsCardOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs col = {ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::start},
        {ui::Box(
             {.width = 36,
              .height = 36,
              .decoration = {.color = o.accent.withOpacity(0.14), .radius = 12},
              .alignment = ui::Alignment::center},
             AppIcon(o.icon, {.size = kCardIconSize, .stroke = kIconStroke, .color = o.accent, .wholePixels = true})),
         ui::Gap(12),
         ui::Expanded(ui::Column(
             {.crossAxis = ui::CrossAxisAlignment::start},
             {ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                            ui::Text(o.title, {.style = AppTypography::head(19, {.color = c.text, .weight = 600})})),
              ui::Gap(3), ui::Text(o.subtitle, {.style = AppTypography::body(12, {.color = c.mutedText})})}))})};
    // A headline is optional. The Align lets it keep its own width at the left, where the
    // stretching column would pull it across the card.
    if (o.headline) {
      col.push_back(ui::Gap(12));
      col.push_back(ui::Align({.alignment = ui::Alignment::centerLeft}, o.headline));
    }
    col.push_back(ui::Gap(18));
    col.push_back(o.body);
    return ui::Box({.padding = {20, 20, 20, 20}, .decoration = {.color = c.card, .radius = 24, .border = ui::Border::all(c.line.withOpacity(0.6), 1)}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
  });
}

// The share of a column's height that its bar fills. The peak gets 0.85, which leaves room above
// for the number. With a scale of 20, a value of 10 gives 0.425, and a value of 1 gives 0.0425,
// raised to 0.06 so it can still be seen. Zero and negative values get no bar, and a scale below 1
// counts as 1, so nothing is divided by zero.
double statColumnFraction(std::int64_t value, std::int64_t scale) {
  if (value <= 0) return 0;
  return std::max(0.06, double(value) / double(std::max<std::int64_t>(scale, 1)) * 0.85);
}

ui::Ref StatColumns(std::vector<StatColumn> columns, ui::Color color, double height, bool initialsOnly) {
  // No columns take no room at all, not an empty chart of the full height.
  if (columns.empty()) return ui::Gap(0);
  return ui::Builder([columns, color, height, initialsOnly](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Starts at 1, so a chart of zeros has a valid scale. The highest value becomes the scale, so
    // no bar passes 0.85 of its column.
    std::int64_t scale = 1;
    for (const StatColumn& col : columns) scale = std::max(scale, col.value);
    ui::Refs cells;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const StatColumn& col = columns[i];
      if (i) cells.push_back(ui::Gap(6));
      const double f = statColumnFraction(col.value, scale);
      const ui::Color ink = col.highlight ? c.ring : c.mutedText;
      // The bar needs the height left after the label and its gap, which is known only at layout.
      // That runs after this loop step, so the column is captured as a copy. In an area 100 high
      // the peak's bar takes 85 and the gap 3, leaving 12 for the number.
      ui::Ref area = ui::LayoutBuilder([f, col, color, ink, &c](ui::Context&, const ui::Constraints& k) {
        const double h = k.maxHeight;
        ui::Ref bar = ui::Box({.height = h * f,
                               .decoration = {.color = color, .radius = ui::Radius::top(6)}});
        ui::Ref value = ui::Text(std::to_string(col.value),
                                 {.style = AppTypography::body(9, {.color = col.highlight ? c.ring
                                                                                          : c.mutedText.withOpacity(0.8)}),
                                  .maxLines = 1,
                                  .softWrap = false});
        return ui::Box({.decoration = {.color = c.muted.withOpacity(0.45), .radius = 6}},
                       ui::Column({.mainAxis = ui::MainAxisAlignment::end,
                                   .crossAxis = ui::CrossAxisAlignment::stretch},
                                  {ui::Center(value), ui::Gap(3), bar}));
      });
      // Initials may repeat, as with two days that start with the same letter; the position tells
      // them apart.
      const std::string label = initialsOnly ? firstCharacter(col.label) : col.label;
      cells.push_back(ui::Expanded(ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {ui::Expanded(area), ui::Gap(6),
           ui::Center(ui::Text(label, {.style = AppTypography::body(10.5, {.color = ink}),
                                       .maxLines = 1,
                                       .softWrap = false}))})));
    }
    // The fixed height is needed: the expanded areas inside the columns have nothing to share out
    // without a bounded one.
    return ui::Sized({.height = height}, ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(cells)));
  });
}

// The filled share of a bar's track: 0.02 is raised to 0.06, 1.3 is cut to 1, and 0 or less stays
// empty.
double statBarFill(double fraction) {
  if (fraction <= 0) return 0;
  return std::max(0.06, std::clamp(fraction, 0.0, 1.0));
}

ui::Ref StatBarList(std::vector<StatBar> bars, ui::Color color, std::vector<ui::Color> gradient) {
  return ui::Builder([bars, color, gradient](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs col;
    for (const StatBar& b : bars) {
      // The gap goes before each bar but the first, so the list has no space at its ends.
      if (!col.empty()) col.push_back(ui::Gap(12));
      const double w = statBarFill(b.fraction);
      ui::Decoration fill{.color = b.color.value_or(color), .radius = 999};
      // A gradient replaces the whole decoration, so it wins over the bar's own colour as well as
      // the list's, and the radius has to be given again.
      if (!gradient.empty()) fill = {.gradient = ui::Gradient::linear(gradient), .radius = 999};
      ui::Ref track = ui::Box(
          {.height = 10, .decoration = {.color = c.muted, .radius = 999}, .clip = true},
          ui::Align({.alignment = ui::Alignment::centerLeft},
                    ui::FractionallySized({.widthFactor = w, .heightFactor = 1}, ui::Box({.decoration = fill}))));
      // Merged so that a screen reader says the label and its value together.
      col.push_back(ui::Semantics(
          {.merge = true},
          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                     {ui::Row({ui::Expanded(ui::Text(b.label, {.style = AppTypography::body(
                                                                   12.5, {.color = c.text.withOpacity(0.9)}),
                                                               .maxLines = 1,
                                                               .softWrap = false,
                                                               .overflow = ui::TextOverflow::ellipsis})),
                               ui::Gap(12),
                               ui::Text(b.valueText, {.style = AppTypography::head(
                                                          12.5, {.color = c.mutedText, .weight = 500})})}),
                      ui::Gap(5), track})));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  });
}

// The singular is for exactly 1, so 0 gives "0 films".
std::string filmsText(std::int64_t count) { return count == 1 ? tr("1 film") : std::to_string(count) + " films"; }

ui::Ref StatPersonGrid(std::vector<StatPersonCell> people,
                       std::function<void(std::int64_t, std::string, std::optional<std::string>)> onOpen) {
  // The cell size follows from the width, so the rows are made at layout. onOpen must be set, as a
  // tap calls it without a check.
  return ui::LayoutBuilder([people, onOpen](ui::Context& cx, const ui::Constraints& k) {
    const AppColors& c = AppColors::of(cx);
    // Four cells and three gaps of 12 fill the width: at 336 wide, 300 is left and a cell is 75.
    const double cell = (k.maxWidth - 36) / 4;
    // Device pixels, used both to request the photo and to decode it: a cell of 75 at a ratio of 3
    // asks for 225.
    const double px = std::round(cell * ui::MediaQuery::of(cx).devicePixelRatio);
    ui::Refs rows;
    for (std::size_t start = 0; start < people.size(); start += 4) {
      ui::Refs row;
      for (std::size_t i = start; i < start + 4; ++i) {
        if (i > start) row.push_back(ui::Gap(12));
        // Fills up the last row, so its tiles stay at the left in line with those above: five
        // people give a second row of one tile and three blanks. The continue also keeps people[i]
        // from being read past the end.
        if (i >= people.size()) {
          row.push_back(ui::Gap(cell));
          continue;
        }
        const StatPersonCell& p = people[i];
        const std::string letter = p.name.empty() ? "?" : upper(firstCharacter(p.name));
        ui::Ref initial = ui::Center(
            ui::Text(letter, {.style = AppTypography::head(20, {.color = c.mutedText, .weight = 600})}));
        // The initial stays when there is no photo or its address is empty, and it returns if
        // loading fails. While a photo loads, a plain muted box shows instead.
        ui::Ref picture = initial;
        if (p.photo && !p.photo->empty())
          picture = ui::Image(cdnProvider(*p.photo, CdnBuckets::forPixels(px), px),
                              {.fit = ui::BoxFit::cover,
                               .decodeWidth = static_cast<int>(px),
                               .placeholder = [](ui::Context& cx) { return ui::ColoredBox(AppColors::of(cx).muted); },
                               .error = [initial](ui::Context&, const std::string&) { return initial; }});
        // Clipped so that the photo follows the tile's rounded corners.
        ui::Ref tile = ui::Box({.width = cell,
                                .height = cell,
                                .decoration = {.color = c.muted, .radius = 24,
                                               .border = ui::Border::all(c.line.withOpacity(0.6), 1)},
                                .clip = true},
                               picture);
        // Holds a copy of the person, since the tap comes long after this loop has ended.
        auto open = [onOpen, p] { onOpen(p.id, p.name, p.photo); };
        row.push_back(Tactile(
            {.onTap = open, .semanticLabel = p.name},
            ui::Sized({.width = cell},
                      ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                 {tile, ui::Gap(8),
                                  ui::Text(p.name, {.style = AppTypography::prose(c.text, 13, {.weight = 600}),
                                                    .maxLines = 2,
                                                    .overflow = ui::TextOverflow::ellipsis}),
                                  ui::Gap(2),
                                  ui::Text(filmsText(p.count), {.style = AppTypography::prose(c.mutedText, 12),
                                                                .maxLines = 1,
                                                                .softWrap = false})}))));
      }
      if (!rows.empty()) rows.push_back(ui::Gap(16));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  });
}

ui::Ref ShowMoreButton(std::string label, std::function<void()> onTap, std::string key) {
  return ui::Builder([label, onTap, key](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // As wide as its label, 40 high.
    ui::Ref pill = ui::Box({.padding = {20, 12, 20, 12},
                            .decoration = {.color = c.muted, .radius = 999, .border = ui::Border::all(c.line, 1)}},
                           ui::Text(label, {.style = AppTypography::head(12.5, {.color = c.text.withOpacity(0.85),
                                                                               .weight = 600})}));
    // The Center keeps the pill as wide as its label inside a stretching column. An empty key
    // falls back to "show-more", so buttons that must be told apart need keys of their own.
    return ui::Center(ui::Keyed(ui::Key(key.empty() ? "show-more" : key),
                                Tactile({.onTap = onTap, .scale = 0.96, .semanticLabel = label}, pill)));
  });
}

ui::Ref StatGroupLabel(std::string label, const IconData& icon) {
  // The label is copied but the icon is held by reference, so pass an icon that outlives the view
  // and not a temporary one.
  return ui::Builder([label, &icon](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Row(
        {AppIcon(icon, {.size = kGroupIconSize, .stroke = kIconStroke, .color = c.mutedText, .wholePixels = true}),
         ui::Gap(8),
         ui::Text(upper(label), {.style = AppTypography::body(10.5, {.color = c.mutedText, .weight = 600})})});
  });
}

}  // namespace bl
