// The Me screen at 1920x1080 on the desktop layout, from the fake service: the
// Stats tab opened with a full answer and wheeled down, and My Lists with 10 000
// lists paged in by the wheel. Each frame's work against 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/api/premium_status.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/content/data/interactions_store.h"
#include "features/me/data/me_test_fixture.h"
#include "features/me/me_library.h"
#include "features/me/me_screen.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace {

using base::Json;

constexpr int kLists = 10'000;

// Answers one page of the lists and clamps it at kLists: offset 9990 with limit 24 gives the ten
// items with ids 9991 to 10000, and hasMore is false as 10014 is past the end. An offset at or
// beyond kLists gives an empty array.
Json listsPage(int offset, int limit) {
  Json items = Json::array();
  for (int i = offset; i < std::min(kLists, offset + limit); ++i)
    items.push_back({{"id", i + 1}, {"name", "List " + std::to_string(i + 1)}, {"itemCount", i % 40},
                     {"visibility", i % 2 ? "public" : "private"}, {"updatedAt", "2026-03-05T23:30:00Z"},
                     {"owner", "bench"}, {"ownerName", "Viewer bench"}});
  return {{"items", items}, {"total", kLists}, {"hasMore", offset + limit < kLists}};
}

struct MePage {
  // Members go in reverse order, so the clock and the folders outlive the service. The tester is
  // held by pointer because it is made late in the constructor, after the stores, routes and
  // sign-in, and dropped early in the destructor.
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  std::unique_ptr<ui::Tester> t;

  explicit MePage(ui::Ref page) {
    // These stores are reached through static calls and so are shared by both benchmarks in this
    // process; without the resets one run's state could reach the next.
    bl::AppStorage::resetForTest();
    bl::PremiumStatus::resetForTest();
    bl::InteractionsStore::resetForTest();
    bl::MeScreen::requestedTab().set(std::nullopt);
    bl::useFakeService(folders.root / "home", svc);
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/me/stats").json(bl::fullStatsAnswer());
    // Offset and limit come from the query, 0 and 24 when absent, so the wheel gets a different
    // slice for each page it asks for. At 24 a page, all the lists take 417 requests.
    svc.on("GET", "/svc/api/lists").handle([](const bl::fake::RecordedRequest& r) {
      return bl::fake::jsonAnswer(
          listsPage(std::stoi(r.param("offset").value_or("0")), std::stoi(r.param("limit").value_or("24"))));
    });
    Json ms = Json::array();
    // With a total of 10, pct is watched times ten: i = 7 gives 7 and 70. The modulus runs through
    // 0 to 10, so untouched and complete milestones both appear, then i = 11 and 12 start again at
    // 0 and 1.
    for (int i = 0; i < 13; ++i)
      ms.push_back({{"key", "k" + std::to_string(i)}, {"title", "Canon " + std::to_string(i)}, {"total", 10},
                    {"watched", i % 11}, {"pct", (i % 11) * 10}, {"subtitle", "Ten to see"}});
    svc.on("GET", "/svc/api/me/milestones").json({{"milestones", ms}});
    svc.on("GET", "/svc/api/me/taste").json(Json::object());
    svc.on("GET", "/svc/api/interactions/watched").json({{"items", Json::array()}});
    svc.on("GET", "/svc/api/premium/download/status").json({{"premium", false}});
    bl::test::signInViewer("bench");
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [page](ui::Context&) { return page; }});
    t->mount(bl::Themed(bl::AppTheme::dark(),
                        ui::make<bl::DesktopShell>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                             ui::NavigatorOptions{.initialRoutes = {route}})))));
    // The answers and the first frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 120; ++i) idle();
  }
  // The order matters: the page is replaced by nothing and a frame pumped while the service and
  // stores still stand, then the tester goes, and only after that are the viewer signed out and
  // the shared stores reset.
  ~MePage() {
    t->mount(ui::Nothing());
    t->pump();
    svc.releaseAll();
    t.reset();
    bl::test::signOutViewer();
    bl::MeScreen::requestedTab().set(std::nullopt);
    bl::InteractionsStore::resetForTest();
    bl::PremiumStatus::resetForTest();
    bl::ApiClient::resetForTest();
    bl::AppStorage::resetForTest();
  }
  // The condition is never true, so the loop runs for its full 2 ms limit, which lets pending
  // answers arrive before the next frame is pumped.
  void idle() {
    base::runUntil([] { return false; }, 2);
    t->pump(16);
  }
  void wheel(int frames, bench::FrameTally& tally) { bench::wheelFrames(*t, frames, {1100, 700}, tally); }
};

void BM_MeStatsTabFull(benchmark::State& state) {
  double open = 0;
  bench::FrameTally wheel;
  for (auto _ : state) {
    // Building and tearing down the page falls inside the timed loop, so the benchmark's own time
    // includes them; the frame costs are in the counters.
    MePage p(ui::make<bl::MeScreen>());
    // The tap on the tab, then the frames its content fades and loads in.
    open = std::max(open, bench::tapFrames(*p.t, p.t->center(ui::find::byKey("me-tab-Stats")), 40));
    p.wheel(300, wheel);
  }
  state.counters["open_max_frame_cpu_ms"] = open;
  state.counters["wheel_max_frame_cpu_ms"] = wheel.worst;
  state.counters["wheel_mean_frame_cpu_ms"] = wheel.mean();
  // A constant set beside the measured values for comparison; it does not decide whether the run
  // passes.
  state.counters["frame_budget_ms"] = 4;
}
BENCHMARK(BM_MeStatsTabFull)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MyLists10000Wheel(benchmark::State& state) {
  bench::FrameTally wheel;
  for (auto _ : state) {
    MePage p(ui::make<bl::MyListsScreen>());
    p.wheel(3000, wheel);
  }
  state.counters["lists"] = kLists;
  wheel.report(state);
}
BENCHMARK(BM_MyLists10000Wheel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
