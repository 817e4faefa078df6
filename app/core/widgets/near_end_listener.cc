/*
 * Forwards qualifying scroll updates to a callback and remembers no earlier call, so it repeats on
 * further updates near the end.
 */
#include "core/widgets/near_end_listener.h"

#include "ui/scroll/scrollable.h"

namespace bl {

ui::Ref NearEndListener::build(ui::Context&) const {
  // The closure copies callback and flag, so it does not refer back to this view.
  return ui::ScrollNotificationListener(
      [fn = onNearEnd, on = enabled](const ui::ScrollNotification& n) {
        if (on && fn && n.depth == 0 && n.axis == ui::ScrollAxis::vertical &&
            n.kind == ui::ScrollNotification::Kind::update && n.maxExtent - n.offset < n.viewportExtent) {
          fn();
        }
        return false;
      },
      child);
}

}  // namespace bl
