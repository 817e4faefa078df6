// A lazy list of 10 000 rows of poster cards scrolled by the mouse wheel, one wheel event per
// frame for one second of frames (60): each frame's build, layout and paint, in a 1280x800 window.
#include <benchmark/benchmark.h>

#include "bench/thread_cpu.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "base/async/clock.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace {

// This thread's CPU time: frames measured without the time other processes took the core.
using bench::threadCpuMs;

ui::Ref poster(int row, int col) {
  // A number of its own for each card: row 2, column 3 is 17. It also picks the fill: the product
  // wraps at 32 bits, the shift keeps its upper 24 as RGB, and the OR makes it opaque. So n = 1
  // gives 0xff9e3779 and n = 2 gives 0xff3c6ef3, quite different colours for neighbours.
  const int n = row * 7 + col;
  return ui::GestureDetector(
      {.onTap = [] {}},
      ui::Box(
          {.width = 160,
           .margin = ui::Insets::all(6),
           .decoration = {.color = ui::Color(0xff1c1b19),
                          .radius = 12,
                          .shadows = {{.color = ui::Color(0x40000000), .offset = {0, 4}, .blur = 10}}}},
          ui::Column({
              ui::Expanded(ui::Box({.decoration = {.color = ui::Color(0xff000000u | unsigned(n * 2654435761u >> 8)),
                                                   .radius = ui::Radius::top(12)}})),
              ui::Padding({.all = 8}, ui::Text("Title " + std::to_string(n),
                                               {.style = {.size = 13, .weight = 600, .color = ui::Color(0xfff5f2ea)},
                                                .maxLines = 1,
                                                .overflow = ui::TextOverflow::ellipsis})),
          })));
}

// Called by the list's builder for the rows it needs, so making these seven cards is part of a
// frame's cost when a new row scrolls in.
ui::Ref posterRow(int row) {
  ui::Refs cards;
  for (int c = 0; c < 7; ++c) cards.push_back(poster(row, c));
  return ui::Row(cards);
}

void BM_WheelScrollPosterRows(benchmark::State& state) {
  base::ScopedFakeClock clock;
  ui::Stage stage;
  ui::ScrollController controller;
  stage.setBackground(ui::Color(0xff0f0e0c));
  stage.setWindow({1280, 800});
  // A fixed itemExtent places any row by multiplication: row 100 starts at 28,000. The 800 high
  // window touches at most four rows at once, out of 2,800,000 of content.
  stage.setRoot(ui::LazyList(
      {.controller = &controller, .itemCount = 10000, .itemExtent = 280, .builder = [](ui::Context&, int i) {
         return posterRow(i);
       }}));
  // The first build and paint happen here, before anything is timed.
  stage.frame(clock->nowMs());
  double worst = 0, total = 0, worstCpu = 0;
  long frames = 0;
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      ui::PointerEvent wheel;
      wheel.kind = ui::PointerEvent::Kind::scroll;
      wheel.x = 640;
      wheel.y = 400;
      wheel.scrollY = 1;
      wheel.device = ui::PointerDevice::mouse;
      // The time moves on before the clocks are read, so the measured span holds just the wheel
      // event and its frame.
      clock->advance(16);
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = threadCpuMs();
      stage.dispatchPointer(wheel);
      stage.frame(clock->nowMs());
      // Wall time includes waiting for the core, while threadCpuMs leaves it out. A high
      // max_frame_ms beside a low max_frame_cpu_ms therefore points to a busy machine rather than
      // a slow frame.
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      worstCpu = std::max(worstCpu, threadCpuMs() - c0);
      total += ms;
      ++frames;
    }
    // At the end of the list a wheel event would move nothing and the frames would look cheap, so
    // the next iteration starts from the top again.
    if (controller.offset() >= controller.maxExtent()) controller.jumpTo(0);
  }
  state.counters["max_frame_ms"] = worst;
  state.counters["max_frame_cpu_ms"] = worstCpu;
  state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
  // Reported for comparison; going over it does not fail the run.
  state.counters["budget_ms"] = 4;
}
// Ten iterations make 600 frames, and the time the library prints is for 60 frames, not one.
BENCHMARK(BM_WheelScrollPosterRows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
