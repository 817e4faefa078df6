#pragma once
// What the page benches measure: one frame's work on the thread's CPU clock, given
// what the frame is to do, and the wheel turned a frame at a time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/async/run_until.h"
#include "bench/thread_cpu.h"
#include "ui/idle_work.h"
#include "ui/input/pointer.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace bench {

// Frames' work, told as their worst and mean against the 4 ms budget.
struct FrameTally {
  double worst = 0, sum = 0;
  int frames = 0;

  void add(double ms) {
    worst = std::max(worst, ms);
    sum += ms;
    ++frames;
  }
  double mean() const { return frames ? sum / frames : 0; }
  // "max_<what>frame_cpu_ms" and "mean_<what>frame_cpu_ms", and "frame_budget_ms"; what is "" or
  // ends in "_" ("wheel_").
  void report(benchmark::State& state, const std::string& what = "") const {
    state.counters["max_" + what + "frame_cpu_ms"] = worst;
    state.counters["mean_" + what + "frame_cpu_ms"] = mean();
    state.counters["frame_budget_ms"] = 4;
  }
};

// A mouse wheel turned by lines at (x, y) (positive: down the page).
inline ui::PointerEvent wheelEvent(ui::Tester& t, ui::Offset at, double lines) {
  ui::PointerEvent e;
  e.kind = ui::PointerEvent::Kind::scroll;
  e.x = at.x;
  e.y = at.y;
  e.scrollY = lines;
  e.device = ui::PointerDevice::mouse;
  e.timeMs = t.now();
  return e;
}

// The mouse moved to (x, y) with no button held.
inline ui::PointerEvent moveEvent(ui::Tester& t, ui::Offset at) {
  ui::PointerEvent e;
  e.kind = ui::PointerEvent::Kind::move;
  e.x = at.x;
  e.y = at.y;
  e.device = ui::PointerDevice::mouse;
  e.timeMs = t.now();
  return e;
}

// With BL_BENCH_FRAMES set, a frame over its 4 ms is told with what it did.
inline void tellOverBudget(ui::Tester& t, double used) {
  if (!std::getenv("BL_BENCH_FRAMES")) return;
  const ui::FrameStats& s = t.stage().lastFrame();
  std::fprintf(stderr, "frame %.1f ms: built %d, laid out %d, painted %d, repainted %.0fx%.0f%s\n", used, s.built,
               s.laidOut, s.painted, s.repainted.width, s.repainted.height, s.shifted ? ", shifted" : "");
}

// With BL_PERF_CTL and BL_PERF_ACK naming the fifos of `perf record -D -1
// --control=fifo:<ctl>,<ack>`, the profiler samples the measured frames alone, not the set-up or
// the turns between frames; each switch waits for the profiler's answer, so none is late.
inline void profileFrames(bool on) {
  static const std::pair<int, int> fds = [] {
    const char* ctl = std::getenv("BL_PERF_CTL");
    const char* ack = std::getenv("BL_PERF_ACK");
    if (!ctl || !ack) return std::pair{-1, -1};
    const int c = ::open(ctl, O_WRONLY | O_CLOEXEC);
    return std::pair{c, c < 0 ? -1 : ::open(ack, O_RDONLY | O_CLOEXEC)};
  }();
  if (fds.second < 0) return;
  const char* command = on ? "enable\n" : "disable\n";
  char answer[8];
  if (::write(fds.first, command, std::strlen(command)) < 0 || ::read(fds.second, answer, sizeof answer) <= 0)
    std::perror("BL_PERF_CTL");
}

// The work of one 16 ms frame with its input. The loop then runs between frames
// (answers, idle work), even after a frame over its 16 ms.
inline double frameWork(ui::Tester& t, const std::function<void()>& input) {
  profileFrames(true);
  const double c0 = threadCpuMs();
  if (input) input();
  t.pump(16);
  const double used = threadCpuMs() - c0;
  profileFrames(false);
  if (used > 4) tellOverBudget(t, used);
  base::runUntil([] { return false; }, 2);
  base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 14 - used)));
  return used;
}

// Three lines of the wheel a frame at (x, y), each frame told to the tally.
inline void wheelFrames(ui::Tester& t, int frames, ui::Offset at, FrameTally& tally) {
  for (int f = 0; f < frames; ++f)
    tally.add(frameWork(t, [&] { t.stage().dispatchPointer(wheelEvent(t, at, 3), 0); }));
}

// The same, answering the worst frame and adding each to sum.
inline double wheelFrames(ui::Tester& t, int frames, ui::Offset at, double& sum) {
  FrameTally tally;
  wheelFrames(t, frames, at, tally);
  sum += tally.sum;
  return tally.worst;
}

// A tap at (x, y) as a viewer makes it: the press in one frame, the release in the next, then
// `follow` frames for what it starts. Answers the worst frame.
inline double tapFrames(ui::Tester& t, ui::Offset at, int follow) {
  auto press = [&](ui::PointerEvent::Kind kind) {
    ui::PointerEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.button = 1;
    e.buttons = kind == ui::PointerEvent::Kind::down ? 1 : 0;
    e.device = ui::PointerDevice::mouse;
    e.timeMs = t.now();
    t.stage().dispatchPointer(e, 0);
  };
  double worst = frameWork(t, [&] { press(ui::PointerEvent::Kind::down); });
  worst = std::max(worst, frameWork(t, [&] { press(ui::PointerEvent::Kind::up); }));
  for (int i = 0; i < follow; ++i) worst = std::max(worst, frameWork(t, nullptr));
  return worst;
}

}  // namespace bench
