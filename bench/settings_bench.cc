// The settings tab at 1920x1080 on the desktop layout: walking the seven
// categories with the keyboard, then changing the look back and forth in the
// Appearance pane. Each frame's work against 4 ms, the frames after each
// step's too. The service is not reachable: the cards show what they show
// without their answers.
#include <benchmark/benchmark.h>

#include "bench/frame_work.h"
#include "bench/thread_cpu.h"

#include <algorithm>
#include <ctime>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "core/theme/appearance_prefs.h"
#include "features/auth/auth_service.h"
#include "features/auth/test_viewer.h"
#include "features/me/widgets/me_settings.h"
#include "features/shell/desktop_shell.h"
#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using bench::threadCpuMs;

// Each measured step is one frame: its input and the frame that follows. The loop then runs
// between frames (answers, idle work).
struct Frames : bench::FrameTally {
  ui::Tester* t = nullptr;
  template <typename F>
  double measure(F&& frame) {
    bench::profileFrames(true);
    const double c0 = threadCpuMs();
    frame();
    const double used = threadCpuMs() - c0;
    bench::profileFrames(false);
    if (used > 4) bench::tellOverBudget(*t, used);
    add(used);
    base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - used)));
    return used;
  }
};

void settleFor(ui::Tester& t, int frames, Frames* counted = nullptr) {
  for (int i = 0; i < frames; ++i) {
    base::runUntil([] { return false; }, 2);
    if (counted) {
      counted->measure([&] { t.pump(16); });
    } else {
      t.pump(16);
    }
  }
}

void BM_SettingsCategoriesAndLooks(benchmark::State& state) {
  bl::test::TestFolders folders;
  base::ScopedFakeClock clock;
  bl::AppStorage::resetForTest();
  bl::AppearancePrefs::resetForTest();
  bl::test::signInViewer("bench");
  const bl::AuthUser user = *bl::AuthService::instance().user();

  Frames walk, looks, walkAfter, looksAfter;
  double revisitWorst = 0;  // steps to a pane shown before
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [user](ui::Context&) {
      return ui::ScrollView({.padding = ui::Insets::all(24)}, ui::make<bl::MeSettingsTab>(user));
    }});
    t.mount(bl::Themed(bl::AppTheme::dark(),
                       ui::make<bl::DesktopShell>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                            ui::NavigatorOptions{.initialRoutes = {route}})))));
    for (Frames* f : {&walk, &looks, &walkAfter, &looksAfter}) f->t = &t;
    settleFor(t, 120);
    t.tap(ui::find::byKey("settings-category-Account"));
    settleFor(t, 30);
    // Down through the seven categories and back up, ten times; each step builds a fresh pane.
    for (int round = 0; round < 10; ++round)
      for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Down", "Up", "Up", "Up", "Up", "Up", "Up"}) {
        // The press's frame, then the release's and those after: a pane may finish building in them.
        const double used = walk.measure([&] { t.sendKeyDown(key); });
        if (round > 0) revisitWorst = std::max(revisitWorst, used);
        settleFor(t, 1, &walkAfter);
        walkAfter.measure([&] { t.sendKeyUp(key); });
        settleFor(t, 4, &walkAfter);
      }
    t.tap(ui::find::byKey("settings-category-Appearance"));
    settleFor(t, 30);
    for (int i = 0; i < 40; ++i) {
      const char* tile = i % 2 ? "look-dark" : "look-midnight";
      // The press's frame, then the release's, which picks the look, and those after.
      const ui::Offset at = t.rect(ui::find::byKey(tile)).center();
      looksAfter.measure([&] { t.pointerDown(at); });
      settleFor(t, 1, &looksAfter);
      looks.measure([&] { t.pointerUp(); });
      settleFor(t, 14, &looksAfter);
    }
    t.mount(ui::Nothing());
    t.pump();
  }
  // Worst of every frame; the mean of the steps' own frames.
  state.counters["category_max_frame_cpu_ms"] = std::max(walk.worst, walkAfter.worst);
  state.counters["category_after_max_frame_cpu_ms"] = walkAfter.worst;
  state.counters["category_revisit_max_frame_cpu_ms"] = revisitWorst;
  state.counters["category_mean_frame_cpu_ms"] = walk.mean();
  state.counters["look_max_frame_cpu_ms"] = std::max(looks.worst, looksAfter.worst);
  state.counters["look_after_max_frame_cpu_ms"] = looksAfter.worst;
  state.counters["look_mean_frame_cpu_ms"] = looks.mean();
  state.counters["frame_budget_ms"] = 4;
  bl::test::signOutViewer();
  bl::AppearancePrefs::resetForTest();
  bl::AppStorage::resetForTest();
}
BENCHMARK(BM_SettingsCategoriesAndLooks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
