// The player's controls over a playing 1080p clip, 1920x1080: CPU while the
// controls show and their scrub bar moves with the position, against the bare
// picture in the same run (ratio, at most 1.25), and the CPU of one frame with
// the controls shown, hiding and scrubbing (each against 4 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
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

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Run {
  double cores = 0;
  double worstFrameMs = 0;  // CPU of the costliest frame after the first second
};

ui::PointerEvent mouse(ui::PointerEvent::Kind kind, double x, double y, unsigned buttons = 0) {
  return {.kind = kind, .x = x, .y = y, .button = kind == ui::PointerEvent::Kind::move ? 0 : 1, .buttons = buttons};
}

// Plays kSeconds of the clip, painting frames at 60 a second; `step` runs before each frame.
Run play(bool controls, const std::function<void(ui::Stage&, double t)>& step) {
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
          if (t > 1) run.worstFrameMs = std::max(run.worstFrameMs, threadCpuMs() - cpu0);
        }
        return t >= kSeconds;
      },
      std::int64_t((kSeconds + 10) * 1000));
  run.cores = (bench::selfCpuSeconds() - cpuStart) / (bench::wallNow() - start);
  player.dispose();
  output->dispose();
  return run;
}

void BM_ControlsOverVideo1080p(benchmark::State& state) {
  Run bare, shown, hiding, scrubbing;
  for (auto _ : state) {
    bare = play(false, [](ui::Stage&, double) {});
    // A mouse that keeps moving keeps the controls up; the scrub bar follows the position.
    shown = play(true, [](ui::Stage& s, double t) {
      s.dispatchPointer(mouse(ui::PointerEvent::Kind::move, 900 + 40 * std::sin(t), 500));
    });
    // Woken once, then left: the controls hide 3.2 s later and fade out.
    hiding = play(true, [](ui::Stage& s, double t) {
      if (t < 0.1) s.dispatchPointer(mouse(ui::PointerEvent::Kind::move, 900, 500));
    });
    // The scrub thumb dragged back and forth along the bar.
    scrubbing = play(true, [down = false](ui::Stage& s, double t) mutable {
      const double x = 400 + 600 * (0.5 + 0.5 * std::sin(t * 2));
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
  state.counters["frame_ms_bare"] = bare.worstFrameMs;
  state.counters["frame_ms_shown"] = shown.worstFrameMs;
  state.counters["frame_ms_hiding"] = hiding.worstFrameMs;
  state.counters["frame_ms_scrubbing"] = scrubbing.worstFrameMs;
}
BENCHMARK(BM_ControlsOverVideo1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
