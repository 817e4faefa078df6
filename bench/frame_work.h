#pragma once
// What the page benches measure: one frame's work on the thread's CPU clock, given
// what the frame is to do, and the wheel turned a frame at a time.

#include <algorithm>
#include <functional>

#include "base/async/run_until.h"
#include "bench/thread_cpu.h"
#include "ui/idle_work.h"
#include "ui/input/pointer.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace bench {

// The work of one 16 ms frame with its input. The loop then runs between frames
// (answers, idle work), even after a frame over its 16 ms.
inline double frameWork(ui::Tester& t, const std::function<void()>& input) {
  const double c0 = threadCpuMs();
  if (input) input();
  t.pump(16);
  const double used = threadCpuMs() - c0;
  base::runUntil([] { return false; }, 2);
  base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 14 - used)));
  return used;
}

// Three lines of the wheel a frame at (x, y); answers the worst frame and adds each to sum.
inline double wheelFrames(ui::Tester& t, int frames, ui::Offset at, double& sum) {
  double worst = 0;
  for (int f = 0; f < frames; ++f) {
    const double used = frameWork(t, [&] {
      ui::PointerEvent e;
      e.kind = ui::PointerEvent::Kind::scroll;
      e.x = at.x;
      e.y = at.y;
      e.scrollY = 3;
      e.device = ui::PointerDevice::mouse;
      e.timeMs = t.now();
      t.stage().dispatchPointer(e, 0);
    });
    worst = std::max(worst, used);
    sum += used;
  }
  return worst;
}

}  // namespace bench
