/*
 * Shows a short-lived banner in the root navigator's overlay and publishes how deep the kids
 * navigator is. showKidsHeadsUp() keeps the current entry and its timer in statics, while the
 * observer turns route events into a running count and a depth derived from it.
 */
#include "features/kids/kids_heads_up.h"

#include "base/async/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

namespace {

// A stopwatch: the dial, its crown and a hand.
const IconData kTimer = {AppIcons::detail::circle("12", "13", "8"), AppIcons::detail::path("M12 13V9"),
                         AppIcons::detail::path("M10 2.5H14"), AppIcons::detail::path("M12 2.5V5")};

class HeadsUpView : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    // Without media data the inset counts as 0, leaving the pill 14 from the top.
    const ui::MediaData* m = ui::MediaQuery::maybeOf(cx);
    const double top = (m ? m->padding.top : 0) + 14;
    ui::Ref pill = ui::Box(
        {.padding = {18, 12, 18, 12},
         .decoration = {.color = c.card, .radius = 999, .border = ui::Border::all(c.line, 1)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {AppIcon(kTimer, {.size = 20, .color = c.brand}), ui::Gap(10),
                 ui::Text("5 minutes left today", {.style = AppTypography::head(15, {.color = c.text})})}));
    return ui::IgnorePointer(
        ui::Padding({.top = top}, ui::Align({.alignment = ui::Alignment::topCenter}, pill)));
  }
};

}  // namespace

ui::Ref KidsHeadsUpBanner() { return ui::make<HeadsUpView>(); }

void showKidsHeadsUp() {
  ui::NavigatorState* root = KidsDoors::rootOverlay();
  // Before a root navigator exists the call does nothing.
  if (!root) return;
  // These outlive the call, so a second call can take down a banner still showing before it
  // inserts its own.
  static std::shared_ptr<ui::OverlayEntry> shown;
  static base::Timer expiry;
  if (shown && shown->mounted()) shown->remove();
  shown = std::make_shared<ui::OverlayEntry>([](ui::Context&) { return KidsHeadsUpBanner(); });
  root->insertOverlay(shown);
  expiry = base::Timer::once(kKidsHeadsUpMs, [] {
    if (shown && shown->mounted()) shown->remove();
    shown.reset();
  });
}

void KidsDepthObserver::moved(int by) {
  _routes += by;
  // The first route is the base and adds no depth: 1 route gives 0, 3 give 2.
  const int depth = _routes >= 2 ? _routes - 1 : 0;
  if (depth == _depth.get()) return;
  if (!_frames) return _depth.set(depth);
  // The callback can run after the observer is gone. _alive then has no owner left, lock() gives
  // null, and the value is not touched.
  _frames->addPostFrameCallback([alive = std::weak_ptr<bool>(_alive), &value = _depth, depth] {
    if (alive.lock()) value.set(depth);
  });
}

}  // namespace bl
