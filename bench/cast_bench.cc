// Playing on a TV at 1920x1080: the cast bar over a page, rebuilt by its 1 s tick, and the TV
// remote, rebuilt every 500 ms, each frame's work against 4 ms, over the fake service with a
// TV that plays.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/cast/cast_bar.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/data/cast_controller.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace {

using base::Json;

// The service with one TV that plays a film, reported just now.
void serve(bl::fake::FakeService& svc, std::int64_t wallMs) {
  svc.on("GET", "/svc/api/premium/stream/markers").json({{"status", "none"}});
  svc.on("GET", "/svc/api/content/*").json({{"id", 42}});
  svc.on("GET", "/svc/api/cast/devices/*/events").events();
  svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 4}});
  const Json state = {{"contentId", 42}, {"title", "Salt and Cedar"}, {"label", "S1 E2"}, {"position", 300},
                      {"duration", 3600}, {"seq", 3}, {"paused", false}, {"at", wallMs}};
  svc.on("GET", "/svc/api/cast/devices")
      .json({{"available", true},
             {"devices", Json::array({{{"id", "den"}, {"name", "Living room TV"}, {"online", true}, {"state", state}}})}});
}

ui::Ref page() {
  return ui::Builder([](ui::Context& cx) -> ui::Ref {
    const bl::AppColors& c = bl::AppColors::of(cx);
    return bl::CastBarOver(ui::ColoredBox(c.background, ui::Center(ui::Text("Home"))), 24);
  });
}

// range(0): 0 the bar over the page, 1 the remote opened over it.
void BM_CastFrames(benchmark::State& state) {
  const bool remote = state.range(0) == 1;
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  bl::useFakeService(folders.root / "home", svc);
  bl::AppStorage::resetForTest();
  bl::AppLifecycle::resetForTest();
  serve(svc, clock.clock.wallMs());
  bench::FrameTally frames;
  int rebuilt = 0;
  bool drawn = false, waiting = false;  // a frame ran (heard after it)
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return page(); }});
    t.mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                 ui::NavigatorOptions{.initialRoutes = {route}}))));
    if (!base::runUntil(bl::cast().refresh(true))) state.SkipWithError("the TVs were not read");
    bl::cast().connect(bl::cast().devices().at(0));
    if (remote) base::spawn(bl::openCastRemote(t.one(ui::find::text("Home"))));
    for (int f = 0; f < 60; ++f) bench::frameWork(t, nullptr);
    if (!t.exists(ui::find::byKey(ui::Key("cast-bar")))) state.SkipWithError("no cast bar");
    if (remote && !t.exists(ui::find::byType<bl::CastRemoteScreen>())) state.SkipWithError("no remote");
    // Ten seconds of frames: the bar's ten ticks, or the remote's twenty rebuilds.
    for (int f = 0; f < 625; ++f) {
      drawn = false;
      if (!waiting) {
        waiting = true;
        t.stage().scheduler().addPostFrameCallback([&] { waiting = false, drawn = true; });
      }
      const double used = bench::frameWork(t, nullptr);
      if (drawn && t.stage().lastFrame().built > 0) ++rebuilt;
      frames.add(used);
    }
    bl::cast().disconnect();
    t.mount(ui::Nothing());
    t.pump();
  }
  bl::CastController::resetForTest();
  bl::AppLifecycle::resetForTest();
  bl::AppStorage::resetForTest();
  frames.report(state);
  state.counters["frames_built"] = rebuilt;
}
BENCHMARK(BM_CastFrames)->Arg(0)->Arg(1)->ArgName("remote")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
