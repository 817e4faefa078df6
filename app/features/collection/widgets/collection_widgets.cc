/*
 * Draws the row of pills that picks a watch status, and the faded look of watched cards. Neither
 * keeps state: a tap calls the owner's callback, and a pill changes its look once the owner builds
 * again with new options. The dimming sets a fixed colour matrix inside an animated opacity.
 */
#include "features/collection/widgets/collection_widgets.h"

#include <algorithm>
#include <array>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {
namespace {

ui::Ref pill(ui::Context& cx, const std::string& label, bool on, std::function<void()> tap, const std::string& key) {
  const AppColors& p = c(cx);
  return Tactile(
      {.onTap = std::move(tap)},
      ui::Box({.padding = ui::Insets::symmetric(12, 6), .decoration = {.color = on ? p.brand : p.card, .radius = 999}},
              ui::Text(label, {.style = AppTypography::body(12, {.color = on ? p.onPrimary : p.onCard})})),
      ui::Key(key));
}

}  // namespace

ui::Ref WatchStatusBar(WatchStatusBarOptions o) {
  if (o.total < 1) return ui::Nothing();
  return ui::Builder([o](ui::Context& cx) {
    // The watched count may exceed the total, so the rest is held between 0 and total: 10 in total
    // with 12 watched gives 0, not -2. The early return above keeps the clamp's bounds in order.
    const std::int64_t toWatch = std::clamp<std::int64_t>(o.total - o.watched, 0, o.total);
    auto choice = [&](WatchStatus s, const std::string& label, std::int64_t n, const char* key) {
      return pill(
          cx, tr(label) + " " + std::to_string(n), o.status == s, [f = o.onStatus, s] { f(s); }, key);
    };
    // The dim pill hands over the opposite of the value it was built with, so a second tap flips
    // back only after a rebuild.
    return ui::Padding({.horizontal = 16, .vertical = 8},
                       ui::Row({choice(WatchStatus::all, "All", o.total, "status-all"), ui::Gap(6),
                                choice(WatchStatus::watched, "Watched", o.watched, "status-watched"), ui::Gap(6),
                                choice(WatchStatus::toWatch, "To watch", toWatch, "status-to-watch"), ui::Spacer(),
                                pill(
                                    cx, tr("Dim watched"), o.dim, [f = o.onDim, d = o.dim] { f(!d); }, "status-dim")}));
  });
}

const std::array<double, 20>& watchedDimMatrix() {
  // Saturation 65 % with the Rec. 709 weights; alpha unchanged.
  static const std::array<double, 20> m = {0.72441, 0.25032, 0.02527, 0, 0,  //
                                           0.07441, 0.90032, 0.02527, 0, 0,  //
                                           0.07441, 0.25032, 0.67527, 0, 0,  //
                                           0,       0,       0,       1, 0};
  return m;
}

ui::Ref WatchedDim(bool on, ui::Ref child) {
  // The colour changes at once; only the opacity animates.
  // The filter stays in the tree either way, so the card keeps its element (and its picture).
  static const std::array<double, 20> identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  ui::Ref shown = ui::ColorFiltered({.matrix = on ? watchedDimMatrix() : identity}, std::move(child));
  return ui::AnimatedOpacity(on ? 0.35 : 1.0, {.durationMs = 200}, std::move(shown));
}

}  // namespace bl
