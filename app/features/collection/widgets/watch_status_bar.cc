/*
 * Draws the card that splits a collection by watch status, and the dimming of a watched title.
 * WatchStatusBar gives up early on an empty collection; otherwise it feeds the same total and
 * watched count to statusTrack and, through watchedPercent, to progressLine, so the numbers and
 * the bar agree. The chosen status and the dim switch come in with the options and changes go out
 * through onStatus and onDim, so the look follows once the caller rebuilds with new options.
 * WatchedDim stands apart and shares no state with the bar.
 */
#include "features/collection/widgets/watch_status_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr ui::Color kTeal = ui::Color(0xFF5EEAD4u);
constexpr ui::Color kTealDeep = ui::Color(0xFF14B8A6u);
// Shared by the tabs and the dim switch, so both recolour at the same pace.
const ui::AnimatedOptions kQuick = {.durationMs = 160};

struct Segment {
  WatchStatus status;
  std::string label;
  std::int64_t count;
  const char* key;
};

// The chosen tab swaps ink and ground: text in the background colour on a pill of the text colour.
// The count is the same ink, slightly faded, so the label leads.
ui::Ref segment(ui::Context& cx, const Segment& s, bool chosen, const std::function<void(WatchStatus)>& onStatus) {
  const AppColors& p = c(cx);
  const ui::Color label = chosen ? p.background : p.mutedText;
  const ui::Color number = (chosen ? p.background : p.mutedText).withOpacity(chosen ? 0.8 : 0.7);
  const std::string count = formatThousands(s.count);
  // The tap copies the status out of s, because s lives in an array local to statusTrack and is
  // gone by the time anyone taps.
  return ui::Expanded(Tactile(
      {.onTap = [onStatus, st = s.status] {
         if (onStatus) onStatus(st);
       },
       .semanticLabel = s.label + ", " + count,
       .semanticRole = ui::SemanticsRole::tab,
       .selected = chosen},
      ui::AnimatedContainer(
          {.height = 34, .decoration = {.color = chosen ? p.text : ui::Color::transparent, .radius = 999}}, kQuick,
          ui::Center(ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                             {ui::Text(s.label, {.style = AppTypography::body(13, {.color = label, .weight = 600})}),
                              ui::Gap(6), ui::Text(count, {.style = AppTypography::body(13, {.color = number})})}))),
      ui::Key(s.key)));
}

// The to-watch number is derived from the other two, not passed in: 120 titles with 45 watched
// show 75. Selection is plain equality with o.status.
ui::Ref statusTrack(ui::Context& cx, const WatchStatusBarOptions& o) {
  const AppColors& p = c(cx);
  // "All" stays untranslated.
  const Segment segments[] = {{WatchStatus::all, "All", o.total, "status-all"},
                              {WatchStatus::watched, tr("Watched"), o.watched, "status-watched"},
                              {WatchStatus::toWatch, tr("To watch"), toWatchCount(o.total, o.watched), "status-to-watch"}};
  ui::Refs row;
  for (const Segment& s : segments) row.push_back(segment(cx, s, s.status == o.status, o.onStatus));
  return ui::Box({.padding = ui::Insets::all(3),
                  .decoration = {.color = p.background, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                 ui::Row(std::move(row)));
}

// The tap reports the opposite of the value it was built with; the switch itself flips nothing.
// The visible label changes with the state, but the spoken one stays the same, as the toggled flag
// already tells the state.
ui::Ref dimToggle(ui::Context& cx, bool on, const std::function<void(bool)>& onDim) {
  const AppColors& p = c(cx);
  const ui::Color ink = on ? kTeal : p.mutedText;
  const std::string label = on ? tr("Watched dimmed") : tr("Dim watched");
  return Tactile(
      {.onTap = [onDim, on] {
         if (onDim) onDim(!on);
       },
       .semanticLabel = tr("Dim watched"),
       .semanticRole = ui::SemanticsRole::toggleButton,
       .toggled = on},
      ui::AnimatedContainer(
          {.height = 32,
           .padding = ui::Insets::symmetric(12, 0),
           .decoration = {.color = on ? kTealDeep.withOpacity(0.10) : p.background.withOpacity(0.55),
                          .radius = 999,
                          .border = ui::Border::all(on ? kTealDeep.withOpacity(0.35) : p.line, 1)}},
          kQuick,
          ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                  {AppIcon(on ? CollectionIcons::eyeClosed : AppIcons::eye, {.size = 16, .color = ink}), ui::Gap(6),
                   ui::Text(label, {.style = AppTypography::body(12, {.color = ink, .weight = 600})})})),
      ui::Key("status-dim"));
}

// The filled share grows from the left over 300 ms, easing out.
ui::Ref progressLine(ui::Context& cx, int percent) {
  const AppColors& p = c(cx);
  const ui::Color fill = p.text;
  const ui::Color track = p.line;
  // AnimatedContainer animates a width in pixels, so the share is worked out from the laid-out
  // width: 40 percent of 300 is 120.
  return ui::LayoutBuilder([percent, fill, track](ui::Context&, const ui::Constraints& k) {
    // An unbounded width would make the fill infinite, or not a number at 0 percent; 0 draws no
    // fill instead.
    const double width = std::isfinite(k.maxWidth) ? k.maxWidth : 0;
    return ui::Box({.height = 4, .decoration = {.color = track, .radius = 2}},
                   ui::Align({.alignment = ui::Alignment::centerLeft},
                             ui::AnimatedContainer({.width = width * percent / 100.0,
                                                    .height = 4,
                                                    .decoration = {.color = fill, .radius = 2}},
                                                   {.durationMs = 300, .curve = ui::Curves::easeOut})));
  });
}

}  // namespace

// std::clamp needs a lower bound not above the upper one, hence the max for a negative total. With
// 10 titles, 12 watched gives -2 and returns 0; -3 watched gives 13 and returns 10.
std::int64_t toWatchCount(std::int64_t total, std::int64_t watched) {
  return std::clamp<std::int64_t>(total - watched, 0, std::max<std::int64_t>(total, 0));
}

int watchedPercent(std::int64_t total, std::int64_t watched) {
  // Keeps a zero out of the division, and a negative total from turning the clamp's bounds around.
  if (total < 1) return 0;
  const double share = static_cast<double>(std::clamp<std::int64_t>(watched, 0, total)) / total * 100;
  // 1 of 8 is 12.5, plus 0.5 is 13, and the floor keeps 13.
  return static_cast<int>(std::floor(share + 0.5));
}

ui::Ref WatchStatusBar(WatchStatusBarOptions o) {
  if (o.total < 1) return ui::Nothing();
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    return ui::Padding(
        {.horizontal = 16, .vertical = 8},
        ui::Box({.padding = ui::Insets::all(12),
                 .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                           {statusTrack(cx, o), ui::Gap(10),
                            ui::Row({ui::Spacer(), dimToggle(cx, o.dim, o.onDim)}), ui::Gap(10),
                            progressLine(cx, watchedPercent(o.total, o.watched))})));
  });
}

// A colour row is 0.35 times the weights, plus 0.65 on its own channel: red keeps 0.65 + 0.35 *
// 0.2126 = 0.72441. The three factors of a row add up to 1, so greys and white come through
// unchanged; keep that sum when altering a number.
const std::array<double, 20>& watchedDimMatrix() {
  // Saturation 65 % with the Rec. 709 weights; alpha unchanged.
  static const std::array<double, 20> m = {0.72441, 0.25032, 0.02527, 0, 0,  //
                                           0.07441, 0.90032, 0.02527, 0, 0,  //
                                           0.07441, 0.25032, 0.67527, 0, 0,  //
                                           0,       0,       0,       1, 0};
  return m;
}

ui::Ref WatchedDim(bool on, ui::Ref child) {
  // The colour changes at once; only the opacity animates. The filter stays in
  // the tree either way, so the card keeps its element (and its picture); off, it
  // has no matrix, so it paints its child straight through instead of filtering pixels.
  ui::ColorFilterOptions filter;
  if (on) filter.matrix = watchedDimMatrix();
  ui::Ref shown = ui::ColorFiltered(filter, std::move(child));
  // The opacity wrapper stays in place at 1.0 too, since taking it out would leave the fade back
  // nothing to animate.
  return ui::AnimatedOpacity(on ? 0.35 : 1.0, {.durationMs = 200}, std::move(shown));
}

}  // namespace bl
