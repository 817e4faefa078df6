/*
 * Jumps after a frame's layout, then tries again on the next frame, until the offset holds or the
 * tries run out.
 */
#include "core/widgets/keep_at_end.h"

#include "ui/stage.h"

namespace bl {

void keepAtEnd(ui::Context& cx, ui::ScrollController& scroll, base::AliveGuard alive, int tries) {
  if (!alive || tries <= 0) return;
  cx.stage().scheduler().addPostFrameCallback([&cx, &scroll, alive, tries] {
    if (!alive) return;
    if (scroll.hasClients()) {
      // Within 0.5 counts as the end, so rounding costs no tries.
      if (scroll.offset() >= scroll.maxExtent() - 0.5) return;
      scroll.jumpTo(scroll.maxExtent());
    }
    cx.stage().scheduler().scheduleFrameCallback([&cx, &scroll, alive, tries](std::int64_t) {
      if (alive) keepAtEnd(cx, scroll, alive, tries - 1);
    });
  });
}

}  // namespace bl
