// The player on a local 1080p clip against `mpv --vo=null` on the same clip,
// side by side in one run:
//   BM_PlayerFirstFrame1080p  from opening the player to its first video frame
//                             painted in the view, against `mpv --vo=null --frames=1`
//                             (fork to exit); counters ms, mpv_ms and ratio (medians of rounds)
//   BM_PlayerPlayback1080p    CPU seconds per second of playback with the picture
//                             painted in a 1280x720 window, against `mpv --vo=null`
//                             playing the same stretch; counters cores, mpv_null_cores, ratio
//                             (medians of rounds; frames_painted in the last round)
// The screen is the full player screen, opened through openPlayer from a page of
// the window's navigator, as the program opens a file named at launch. The
// window is the engine's stage composited into a window-sized surface on every
// frame it asks for, as the GTK view widget does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "core/theme/app_theme.h"
#include "features/player/launch/open_player.h"
#include "features/player/screen/screen_state.h"
#include "mpv_reference.h"
#include "platform/video/mpv_library.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "ui/element.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPlaybackRounds = 3;
constexpr int kSeconds = 6;

// The page a launch starts from, in a window's navigator, as the shell is.
class LaunchPage : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class LaunchPageState : public ui::State<LaunchPage> {
 public:
  static inline LaunchPageState* shown = nullptr;
  void initState() override { shown = this; }
  void dispose() override { shown = nullptr; }
  ui::Ref build(ui::Context&) override { return ui::Nothing(); }
  bl::LaunchView view() { return bl::LaunchView(&context(), _alive.guard()); }

 private:
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> LaunchPage::createState() const { return std::make_unique<LaunchPageState>(); }

ui::Ref appRoot() {
  auto page = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<LaunchPage>(); }});
  return bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                              ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {page}})));
}

bl::PlayerScreenState* findScreen(ui::Element& e) {
  if (auto* element = dynamic_cast<ui::StatefulElement*>(&e)) {
    if (auto* s = dynamic_cast<bl::PlayerScreenState*>(element->state())) return s;
  }
  bl::PlayerScreenState* found = nullptr;
  e.visitChildren([&](ui::Element& child) {
    if (!found) found = findScreen(child);
  });
  return found;
}

// The full player screen on the clip, opened through openPlayer from the launch page
// and closed again (its player released) when this goes.
struct PlayerOnShow {
  base::Task<> opening;
  bl::PlayerScreenState* screen = nullptr;

  PlayerOnShow(ui::Stage& stage, const std::string& clip)
      : opening(bl::openPlayer(LaunchPageState::shown->view(), {.title = "Bench", .localPath = clip})) {
    base::runUntil([&] { return (screen = findScreen(*stage.rootElement())) != nullptr; }, 20000);
  }
  ~PlayerOnShow() {
    if (screen) ui::Navigator::of(LaunchPageState::shown->context()).pop();
    base::runUntil([&] { return opening.done() && platform::video::Player::liveCores() == 0; }, 20000);
  }
  ui::PixelBufferRef frames() const { return screen ? screen->frames() : nullptr; }
  const platform::video::PlayerState& state() const { return screen->player().state(); }
};

// A 1280x720 window: a frame runs on the loop whenever the stage wants one and
// is composited, within its damage, into the window's surface.
class Window {
 public:
  Window() {
    _stage.setWindow({1280, 720}, 1);
    _wanted = _stage.frameWanted().connect([this] { schedule(); });
    _stage.setRoot(appRoot());
    schedule();
    base::runUntil([] { return LaunchPageState::shown != nullptr; }, 5000);
  }
  ~Window() {
    _alive = nullptr;
    cairo_surface_destroy(_surface);
  }
  ui::Stage& stage() { return _stage; }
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
      // A new picture laid under the unchanged controls paints no box.
      const ui::FrameStats& f = _stage.lastFrame();
      if (hadPicture && (f.painted > 0 || f.planeComposed)) ++_videoFrames;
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
      PlayerOnShow shown(window.stage(), clip);
      window.watching = shown.frames();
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
  PlayerOnShow shown(window.stage(), clip);
  window.watching = shown.frames();
  const auto& s = shown.state();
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
