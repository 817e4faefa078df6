// The guessing screen at 1920x1080 with a 10 000-day archive, scrolled by the
// wheel from the puzzle to the bottom while more days are shown, a page each
// time the bottom is near: each frame's work against 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "base/async/clock.h"
#include "bench/thread_cpu.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/games/guess/guess_screen.h"
#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using bench::threadCpuMs;

constexpr int kDays = 10'000;

void BM_GuessScreenArchiveWheel10000(benchmark::State& state) {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  bl::useFakeService(folders.root / "home", svc);
  nlohmann::json days = nlohmann::json::array();
  for (int d = kDays; d >= 1; --d)
    days.push_back({{"day", d}, {"date", "28 December 2026"}, {"finished", d % 3 == 0}, {"solved", d % 6 == 0},
                    {"attempts", d % 5}});
  svc.on("GET", "/svc/api/games/guess/archive").json({{"days", days}});
  svc.on("GET", "/svc/api/games/guess/today")
      .json({{"day", kDays}, {"date", "28 December 2026"}, {"nextAt", 1}, {"max", 6},
             {"frames", {{{"s", svc.origin() + "/f.png"}, {"l", svc.origin() + "/f.png"}}}}, {"guesses", nlohmann::json::array()}});

  double worstFrame = 0, frameSum = 0, worstMore = 0, worstScroll = 0;
  int frames = 0;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return bl::GuessScreen(bl::GuessingGame::film); }});
    t.mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                 ui::NavigatorOptions{.initialRoutes = {route}}))));
    // The loads and the first frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 200; ++i) {
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
    for (int f = 0; f < 900; ++f) {
      ui::PointerEvent e;
      e.kind = ui::PointerEvent::Kind::scroll;
      e.x = 960;
      e.y = 540;
      e.scrollY = 3;
      e.device = ui::PointerDevice::mouse;
      e.timeMs = t.now();
      // Finding the link is the bench's own work, not the frame's.
      const bool more = f % 60 == 59 && t.exists(ui::find::text("Show more days"));
      const ui::Offset link = more ? t.center(ui::find::text("Show more days")) : ui::Offset{};
      if (more) {
        // The press is a frame of its own; the release comes with the next.
        const double p0 = threadCpuMs();
        t.pointerDown(link);
        t.pump(16);
        const double pressed = threadCpuMs() - p0;
        worstFrame = std::max(worstFrame, pressed);
        worstMore = std::max(worstMore, pressed);
      }
      const double c0 = threadCpuMs();
      if (more) t.pointerUp();
      t.stage().dispatchPointer(e, 0);
      t.pump(16);
      const double used = threadCpuMs() - c0;
      worstFrame = std::max(worstFrame, used);
      if (more) worstMore = std::max(worstMore, used); else worstScroll = std::max(worstScroll, used);
      frameSum += used;
      ++frames;
      base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - used)));
    }
    t.mount(ui::Nothing());
    t.pump();
  }
  state.counters["days"] = kDays;
  state.counters["max_frame_cpu_ms"] = worstFrame;
  state.counters["mean_frame_cpu_ms"] = frames ? frameSum / frames : 0;
  state.counters["frame_budget_ms"] = 4;
  state.counters["max_more_ms"] = worstMore;
  state.counters["max_scroll_ms"] = worstScroll;
  bl::ApiClient::resetForTest();
  bl::AppStorage::resetForTest();
}
BENCHMARK(BM_GuessScreenArchiveWheel10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
