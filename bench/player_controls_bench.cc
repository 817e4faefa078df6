// The player's controls over a playing 1080p clip, 1920x1080: CPU while the
// controls show and their scrub bar moves with the position, against the bare
// picture in the same run (ratio, at most 1.25), and the CPU of one frame with
// the controls shown, hiding and scrubbing (each against 4 ms).
//
// A frame is measured the same way in every phase: the thread's CPU for the
// stage's frame and its composite, within the damage, into a window-sized
// surface (as the GTK view widget shows it), counted for each frame that showed
// something (a new picture or a repaint) after the first second; for hiding,
// the frames of the fade. Counters per phase: <phase>_median_ms, <phase>_worst_ms,
// <phase>_show_ms, the median part of a frame spent in the composite, and <phase>_deferred_share,
// the share of frames whose picture was laid straight into the window, and <phase>_layer_share,
// the share whose fading controls were laid with their opacity by that composite.
// BL_BENCH_FRAMES=1 prints each measured frame and what it did.
#include <benchmark/benchmark.h>

#include "bench/thread_cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "features/player/controls/controls_chrome.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/controls/player_controls.h"
#include "features/player/screen/screen_state.h"
#include "mpv_reference.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace {

constexpr double kSeconds = 6;
constexpr std::int64_t kFrameMs = 16;

using bench::threadCpuMs;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
  double cores = 0;
  std::vector<double> frameMs;  // CPU of each measured frame (paint and composite)
  std::vector<double> showMs;   // the composite's part of it
  int deferred = 0;             // measured frames whose picture went straight into the window
  int layered = 0;              // measured frames whose fading layer the plane laid itself
  double medianMs() const { return median(frameMs); }
  double worstMs() const { return frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end()); }
};

// The frames a phase is judged by: from `from` seconds to `to`.
struct Window {
  double from = 1, to = 1e9;
};

ui::PointerEvent mouse(ui::PointerEvent::Kind kind, double x, double y, unsigned buttons = 0) {
  return {.kind = kind, .x = x, .y = y, .button = kind == ui::PointerEvent::Kind::move ? 0 : 1, .buttons = buttons};
}

// One measured frame and what it did, for BL_BENCH_FRAMES.
void printFrame(const char* phase, double t, double ms, double showMs, const ui::FrameStats& f) {
  std::fprintf(stderr,
               "%s t=%.3f %.2f ms (show %.2f) painted=%d picture=%d deferred=%d layer=%d fromOverlay=%d kept=%d "
               "partly=%d repainted=%.0fx%.0f@%.0f,%.0f\n",
               phase, t, ms, showMs, f.painted, int(f.planeComposed), int(f.planeDeferred), int(f.layerOverPlane),
               int(f.layerFromOverlay), f.layersKept, f.layersPartlyRepainted, f.repainted.width, f.repainted.height,
               f.repainted.x, f.repainted.y);
}

// Plays kSeconds of the clip, painting frames at 60 a second; `step` runs before each frame.
Run play(const char* name, bool controls, const std::function<void(ui::Stage&, double t)>& step, Window judged = {}) {
  platform::video::Player player;
  base::runUntil(player.setProperty("ao", "null"));
  base::runUntil(player.setProperty("hwdec", "no"));
  ui::PixelBufferRef frames = ui::PixelBuffer::make();
  auto output = bl::makeScreenOutput(player, true, frames);
  base::runUntil(output->ready());
  bl::DesktopControlsLink link;
  ui::Stage stage;
  stage.setWindow({1920, 1080});
  ui::Refs layers{ui::PositionedFill(ui::TextureView(frames, {.bars = ui::Color::black}))};
  if (controls) {
    layers.push_back(ui::PositionedFill(bl::PlayerControlsView({.player = &player,
                                                                .title = "Bars",
                                                                .onBack = [] {},
                                                                .onPlayPause = [] {},
                                                                .fitLabel = "Best Fit",
                                                                .isFullscreen = [] { return true; },
                                                                .link = &link})));
  }
  stage.setRoot(bl::Themed(bl::AppTheme::dark(), ui::Stack(std::move(layers))));
  base::runUntil(player.open(testing_media::fullHdClip(), {.play = true}));
  base::runUntil([&] { return player.state().position > 0; });

  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, 1080);
  Run run;
  const double cpuStart = bench::selfCpuSeconds(), start = bench::wallNow();
  double lastFrame = 0;
  base::runUntil(
      [&] {
        const double t = bench::wallNow() - start;
        if (t - lastFrame >= kFrameMs / 1000.0) {
          lastFrame = t;
          step(stage, t);
          const double cpu0 = threadCpuMs();
          stage.frame(base::clock().nowMs());
          const double cpu1 = threadCpuMs();
          cairo_t* cr = cairo_create(window);
          stage.composite(cr, stage.damage());
          cairo_destroy(cr);
          const double cpu2 = threadCpuMs();
          const ui::FrameStats& f = stage.lastFrame();
          if (t >= judged.from && t <= judged.to && (f.painted > 0 || f.planeComposed)) {
            if (std::getenv("BL_BENCH_FRAMES")) printFrame(name, t, cpu2 - cpu0, cpu2 - cpu1, f);
            run.frameMs.push_back(cpu2 - cpu0);
            run.showMs.push_back(cpu2 - cpu1);
            run.deferred += f.planeDeferred ? 1 : 0;
            run.layered += f.layerOverPlane ? 1 : 0;
          }
        }
        return t >= kSeconds;
      },
      std::int64_t((kSeconds + 10) * 1000));
  run.cores = (bench::selfCpuSeconds() - cpuStart) / (bench::wallNow() - start);
  player.dispose();
  output->dispose();
  cairo_surface_destroy(window);
  return run;
}

void BM_ControlsOverVideo1080p(benchmark::State& state) {
  Run bare, shown, hiding, scrubbing;
  for (auto _ : state) {
    bare = play("bare", false, [](ui::Stage&, double) {});
    // A mouse that keeps moving keeps the controls up; the scrub bar follows the position.
    shown = play("shown", true, [](ui::Stage& s, double t) {
      s.dispatchPointer(mouse(ui::PointerEvent::Kind::move, 900 + 40 * std::sin(t), 500));
    });
    // Woken once, then left: the controls hide 3.2 s later and fade out; judged by the fade's frames.
    constexpr double hideAt = bl::ControlsChrome::kHideMs / 1000.0;
    hiding = play("hiding", true,
                  [](ui::Stage& s, double t) {
                    if (t < 0.1) s.dispatchPointer(mouse(ui::PointerEvent::Kind::move, 900, 500));
                  },
                  {hideAt, hideAt + 0.4});
    // The scrub thumb dragged back and forth along the bar, pressed once the controls are laid out.
    scrubbing = play("scrubbing", true, [down = false, steps = 0](ui::Stage& s, double t) mutable {
      const double x = 400 + 600 * (0.5 + 0.5 * std::sin(t * 2));
      if (steps++ == 0) return;
      if (!down) {
        s.dispatchPointer(mouse(ui::PointerEvent::Kind::down, 400, 1002, 1));
        down = true;
      }
      s.dispatchPointer(mouse(ui::PointerEvent::Kind::move, x, 1002, 1));
    });
  }
  state.counters["bare_cores"] = bare.cores;
  state.counters["controls_cores"] = shown.cores;
  state.counters["ratio"] = bare.cores > 0 ? shown.cores / bare.cores : 0;
  for (const auto& [name, run] : {std::pair<const char*, const Run*>{"bare", &bare},
                                  {"shown", &shown},
                                  {"hiding", &hiding},
                                  {"scrubbing", &scrubbing}}) {
    state.counters[std::string(name) + "_median_ms"] = run->medianMs();
    state.counters[std::string(name) + "_worst_ms"] = run->worstMs();
    state.counters[std::string(name) + "_show_ms"] = median(run->showMs);
    const double frames = std::max<double>(1, double(run->frameMs.size()));
    state.counters[std::string(name) + "_deferred_share"] = double(run->deferred) / frames;
    state.counters[std::string(name) + "_layer_share"] = double(run->layered) / frames;
  }
}
BENCHMARK(BM_ControlsOverVideo1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
