/*
 * Draws a level as a speaker icon over a vertical track, with an optional percentage, and turns
 * touches on the track into new levels. It keeps no state: a touch goes through levelAtTrackY to
 * onChanged, and the bar moves only when the owner rebuilds it with the new value. Levels are
 * clamped to 0..1 in both directions.
 */
#include "features/player/widgets/level_column.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "features/player/widgets/player_glyphs.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kMuted = 0.001;
constexpr double kTrackWidth = 5;

// The finite check comes first because std::clamp passes NaN through, which would end up as a box
// height. Infinity gives 0 as well, not 1.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Expects a value already within 0..1, as it scales the fill's height directly; the fill grows
// from the bottom.
ui::Ref track(double value) {
  const ui::Radius round = ui::Radius(kTrackWidth / 2);
  return ui::Box({.width = kTrackWidth,
                  .height = LevelColumn::kTrackHeight,
                  .decoration = {.color = ui::Color::white.withOpacity(0.35), .radius = round}},
                 ui::Align({.alignment = ui::Alignment::bottomCenter},
                           ui::Box({.width = kTrackWidth,
                                    .height = value * LevelColumn::kTrackHeight,
                                    .decoration = {.color = ui::Color::white, .radius = round}})));
}

}  // namespace

ui::Ref LevelColumnView(LevelColumnOptions o) { return ui::make<LevelColumn>(std::move(o)); }

// y runs downwards from the track's top, so 0 gives 1, a quarter of the way down gives 0.75, and a
// drag past either end stays at 1 or 0.
double levelAtTrackY(double y) { return clamp01(1 - y / LevelColumn::kTrackHeight); }

ui::Ref LevelColumn::build(ui::Context&) const {
  const double v = clamp01(options.value);
  const bool muted = v <= kMuted;
  ui::Ref bar = ui::Padding({.horizontal = 12}, track(v));
  // Without a callback the bar takes no gestures. Opaque hits make the side padding count,
  // widening the target from 5 to 29, and as there is no vertical padding the local y is the
  // track's own.
  if (auto changed = options.onChanged) {
    bar = ui::GestureDetector(
        {.onTapDown = [changed](const ui::TapDetails& d) { changed(levelAtTrackY(d.local.y)); },
         .onVerticalDragStart = [changed](const ui::DragStartDetails& d) { changed(levelAtTrackY(d.local.y)); },
         .onVerticalDragUpdate = [changed](const ui::DragUpdateDetails& d) { changed(levelAtTrackY(d.local.y)); },
         .behavior = ui::HitBehavior::opaque},
        ui::Keyed("level-track", bar));
  }
  ui::Refs column{
      AppIcon(PlayerGlyphs::speaker(v >= 0.45 ? 2 : 1, muted), {.size = 22, .stroke = 1.8, .color = ui::Color::white}),
      ui::Gap(16), bar};
  if (!options.readout) return ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column));
  column.push_back(ui::Gap(16));
  // Rounded to the nearest percent, so 0.004 reads 0 although it is above kMuted and the icon is
  // not muted.
  column.push_back(ui::Text(std::to_string(int(std::lround(v * 100))),
                            {.style = AppTypography::body(12, {.color = ui::Color::white, .weight = 600})}));
  return ui::Box({.padding = ui::Insets::symmetric(10, 14),
                  .decoration = {.color = ui::Color::black.withOpacity(0.62), .radius = ui::Radius(26)}},
                 ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column)));
}

}  // namespace bl
