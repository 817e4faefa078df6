// The player on a local 1080p clip against `mpv --vo=null` on the same clip,
// side by side in one run:
//   BM_PlayerFirstFrame1080p  from opening the player to its first video frame
//                             painted in the view, against `mpv --vo=null --frames=1`
//                             (fork to exit); counters ms, mpv_ms and ratio (medians of rounds)
//   BM_PlayerPlayback1080p    CPU seconds per second of playback with the picture
//                             painted in a 1280x720 window, against `mpv --vo=null`
//                             playing the same stretch; counters cores, mpv_null_cores, ratio
//                             (medians of rounds; frames_painted in the last round)
// The window is the engine's stage composited into a window-sized surface on
// every frame it asks for, as the GTK view widget does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "mpv_reference.h"
#include "platform/video/mpv_library.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"
#include "testing/media/media.h"
#include "ui/image/texture_view.h"
#include "ui/stage.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPlaybackRounds = 3;
constexpr int kSeconds = 6;

// What the player screen puts on show: a player, its output drawing into the
// buffer of a texture view, and the view filling the window with black bars, the
// same objects openPlayer makes. When the player screen lands, open it here
// through openPlayer instead (on a route of the window's navigator) and keep
// the rest of the bench as it is.
struct PlayerOnShow {
  ui::PixelBufferRef frames = ui::PixelBuffer::make();
  platform::video::Player player{{.title = "Brisalune", .logLevel = "error", .bufferSize = 64 << 20}};
  std::unique_ptr<platform::video::VideoOutput> output;

  explicit PlayerOnShow(const std::string& clip) {
    base::runUntil(player.setProperty("ao", "null"));
    base::runUntil(player.setProperty("hwdec", "no"));
    output = std::make_unique<platform::video::VideoOutput>(
        player, platform::video::VideoOutputConfiguration{.enableHardwareAcceleration = false, .target = frames});
    base::runUntil(output->ready());
    base::runUntil(player.open(clip, {.play = true}));
  }
  ~PlayerOnShow() {
    output->dispose();
    player.dispose();
  }
  ui::Ref view() const { return ui::TextureView(frames, {.bars = ui::Color(0xFF000000)}); }
};

// A 1280x720 window: a frame runs on the loop whenever the stage wants one and
// is composited, within its damage, into the window's surface.
class Window {
 public:
  Window() {
    _stage.setWindow({1280, 720}, 1);
    _wanted = _stage.frameWanted().connect([this] { schedule(); });
  }
  ~Window() {
    _alive = nullptr;
    cairo_surface_destroy(_surface);
  }
  void show(ui::Ref view) {
    _stage.setRoot(std::move(view));
    schedule();
  }
  // Frames painted while the video had drawn at least one picture.
  int videoFramesPainted() const { return _videoFrames; }

  ui::PixelBufferRef watching;

 private:
  void schedule() {
    if (_scheduled) return;
    _scheduled = true;
    std::weak_ptr<bool> alive = _alive;
    base::postToLoop([this, alive] {
      if (alive.expired()) return;
      _scheduled = false;
      const bool hadPicture = watching && watching->frameCount() > 0;
      _stage.frame(base::clock().nowMs());
      cairo_t* cr = cairo_create(_surface);
      _stage.composite(cr, _stage.damage());
      cairo_destroy(cr);
      if (hadPicture && _stage.lastFrame().painted > 0) ++_videoFrames;
    });
  }

  ui::Stage _stage;
  cairo_surface_t* _surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
  base::Subscription _wanted;
  bool _scheduled = false;
  int _videoFrames = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// libmpv is loaded at the program's start, before anything is played.
void loadLibmpv() { base::runUntil(platform::video::loadMpv()); }

void BM_PlayerFirstFrame1080p(benchmark::State& state) {
  const std::string clip = testing_media::fullHdClip();
  loadLibmpv();
  std::vector<double> ours, reference;
  bool mpvOk = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Window window;
      const double start = bench::wallNow();
      PlayerOnShow shown(clip);
      window.watching = shown.frames;
      window.show(shown.view());
      base::runUntil([&] { return window.videoFramesPainted() > 0; }, 20000);
      ours.push_back(bench::wallNow() - start);

      const bench::MpvRun mpv = bench::runMpv({"--vo=null", "--frames=1"}, clip);
      mpvOk = mpvOk && mpv.ok;
      reference.push_back(mpv.wallSeconds);
    }
  }
  state.counters["ms"] = median(ours) * 1000;
  state.counters["mpv_ms"] = median(reference) * 1000;
  state.counters["ratio"] = median(ours) / median(reference);
  if (!mpvOk) state.SkipWithError(bench::kNoMpv);
}
BENCHMARK(BM_PlayerFirstFrame1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU seconds per second while the player plays kSeconds of the clip on show.
double playbackCores(const std::string& clip, int& painted) {
  Window window;
  PlayerOnShow shown(clip);
  window.watching = shown.frames;
  window.show(shown.view());
  const auto& s = shown.player.state();
  base::runUntil([&] { return s.position > 0 && window.videoFramesPainted() > 0; }, 20000);
  const double cpuStart = bench::selfCpuSeconds(), start = bench::wallNow();
  const int paintedStart = window.videoFramesPainted();
  base::runUntil([&] { return s.position >= kSeconds * 1000 || s.completed; }, (kSeconds + 10) * 1000);
  painted = window.videoFramesPainted() - paintedStart;
  return (bench::selfCpuSeconds() - cpuStart) / (bench::wallNow() - start);
}

void BM_PlayerPlayback1080p(benchmark::State& state) {
  const std::string clip = testing_media::fullHdClip();
  loadLibmpv();
  std::vector<double> ours, reference, ratios;
  int painted = 0;
  bool mpvOk = true;
  for (auto _ : state) {
    // Rounds in turn, so a busy spell of the machine weighs on both sides.
    for (int round = 0; round < kPlaybackRounds; ++round) {
      ours.push_back(playbackCores(clip, painted));
      const bench::MpvRun mpv = bench::runMpv({"--vo=null", "--length=" + std::to_string(kSeconds)}, clip);
      mpvOk = mpvOk && mpv.ok;
      reference.push_back(mpv.ok ? mpv.cpuSeconds / mpv.wallSeconds : 0);
      ratios.push_back(mpv.ok ? ours.back() / reference.back() : 0);
    }
  }
  state.counters["cores"] = median(ours);
  state.counters["mpv_null_cores"] = median(reference);
  state.counters["ratio"] = median(ratios);
  state.counters["frames_painted"] = painted;
  if (!mpvOk) state.SkipWithError(bench::kNoMpv);
}
BENCHMARK(BM_PlayerPlayback1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
