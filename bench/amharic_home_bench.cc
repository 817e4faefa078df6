// The edition's Home tab with 10 000 rows of six titles at 1920x1080 from the fake
// service, the edition switch set: the skeleton's shimmer while the feed is held, the frames
// from its answer to the first with the rows and the second after it, then each frame's work
// against 4 ms under the wheel down the page, after a type chip's tap, and under the wheel with
// the mouse resting over the page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/edition.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "core/widgets/content_card.h"
#include "features/amharic/data/am_catalog.h"
#include "features/amharic/data/am_stats.h"
#include "features/amharic/screen/am_screens.h"
#include "features/amharic/widgets/am_views.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

constexpr int kRows = 10'000;
constexpr int kPerRow = 6;
// A sweep of the shimmer and more, while the feed is held.
constexpr int kSkeletonFrames = 120;

json titles(int from, const char* type) {
  json out = json::array();
  for (int i = from; i < from + kPerRow; ++i)
    out.push_back({{"content_id", i},
                   {"title", "ርዕስ " + std::to_string(i)},
                   {"content_type", type},
                   {"release_date", std::to_string(2000 + i % 25) + "-05-01"},
                   {"mean_rating", 6.0 + (i % 30) / 10.0}});
  return out;
}

json rows(const char* prefix, const char* type) {
  static const char* styles[] = {"poster", "poster", "top10", "poster", "backdrop"};
  json out = json::array();
  for (int r = 0; r < kRows; ++r)
    out.push_back({{"id", prefix + std::to_string(r)},
                   {"title", "ረድፍ " + std::to_string(r)},
                   {"style", styles[r % 5]},
                   {"items", titles(1 + r * kPerRow, type)}});
  return out;
}

struct AmHome {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  base::Subscription tag;
  std::unique_ptr<ui::Tester> t;
  double firstFrame = 0;
  bench::FrameTally skeleton, swap, settle;

  AmHome() {
    bl::AppStorage::resetForTest();
    bl::AppEdition::amharic = true;
    bl::AmCatalog::resetForTest();
    bl::AmStats::resetForTest();
    bl::useFakeService(folders.root / "home", svc);
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    json states = json::array();
    for (int i = 1; i <= kRows * kPerRow; i += 7) states.push_back({{"id", i}, {"state", i % 2 ? "full" : "partial"}});
    svc.on("GET", "/svc/api/am/catalog").json({{"titles", states}});
    base::runUntil(bl::AmCatalog::instance().refresh());
    auto& feed = svc.on("GET", "/svc/api/am/home").hold();
    feed.json({{"tabs",
                {{"all", {{"hero", titles(900'000, "MOVIE")}, {"rows", rows("a", "MOVIE")}}},
                 {"movie", {{"rows", rows("m", "MOVIE")}}}}}});
    tag = bl::PosterHooks::cornerTag.fill([](std::int64_t id) { return ui::Ref(ui::make<bl::AmCornerTag>(id)); });
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    t->stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    auto route = ui::pageRoute(
        {.builder = [](ui::Context&) { return ui::make<bl::DesktopShell>(true, ui::make<bl::AmHomeScreen>()); }});
    t->mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                  ui::NavigatorOptions{.initialRoutes = {route}}))));
    // The skeleton while the feed is held, after the mount's own frame.
    frame(nullptr);
    for (int i = 0; i < kSkeletonFrames; ++i) skeleton.add(frame(nullptr));
    feed.release();
    // The frames from the feed's answer to the one in which the rows first show (the page built
    // unseen under the skeleton, then put in its place), then a second of the frames after it (the
    // rows' cards coming in).
    for (int i = 0; i < 600; ++i) {
      const double used = frame(nullptr);
      swap.add(used);
      if (rowsShow()) {
        firstFrame = used;
        break;
      }
    }
    for (int i = 0; i < 60; ++i) settle.add(frame(nullptr));
  }
  ~AmHome() {
    t->mount(ui::Nothing());
    t->pump();
    t.reset();
    tag = {};
    bl::ApiClient::resetForTest();
    bl::AmStats::resetForTest();
    bl::AmCatalog::resetForTest();
    bl::AppStorage::resetForTest();
    bl::AppEdition::amharic = false;
  }
  double frame(const std::function<void()>& input) {
    const double used = bench::frameWork(*t, input);
    // BL_BENCH_FRAMES=1 prints the loading frames over budget, to tell building from painting.
    static const bool print = std::getenv("BL_BENCH_FRAMES") != nullptr;
    if (print && used > 4) {
      const ui::FrameStats& s = t->stage().lastFrame();
      std::fprintf(stderr, "[bench] %.2f ms built %d laid_out %d painted %d repainted_rows %d\n", used, s.built,
                   s.laidOut, s.painted, int(s.repainted.height));
    }
    return used;
  }
  // The first row is built and the skeleton gone (a page may be built unseen under it).
  bool rowsShow() const {
    return t->exists(ui::find::byKey(ui::Key("am-row-a0"))) && !t->exists(ui::find::byKey(ui::Key("home-skeleton")));
  }
  double tap(const std::string& key) { return bench::tapFrames(*t, t->center(ui::find::byKey(ui::Key(key))), 30); }
  // The mouse moved to `at` and left there, in one frame.
  void restPointer(ui::Offset at) {
    frame([&] { t->stage().dispatchPointer(bench::moveEvent(*t, at), 0); });
  }
};

void BM_AmHome10000Rows(benchmark::State& state) {
  double first = 0, worstChip = 0, firstWheel = 0;
  bench::FrameTally wheel, underPointer, skeleton, swap, settle;
  bool shown = false;
  for (auto _ : state) {
    AmHome p;
    first = p.firstFrame;
    skeleton = p.skeleton;
    swap = p.swap;
    settle = p.settle;
    shown = p.rowsShow();
    // The first turn of the wheel is the first the page sees of a mouse.
    bench::wheelFrames(*p.t, 1, {960, 700}, wheel);
    firstWheel = wheel.worst;
    bench::wheelFrames(*p.t, 1499, {960, 700}, wheel);
    for (const char* chip : {"chip-movie", "chip-all", "chip-movie", "chip-all"})
      worstChip = std::max(worstChip, p.tap(chip));
    // The wheel again with the mouse resting over the page: rows slide under it, their cards and
    // rails hovered and left in turn.
    p.restPointer({960, 700});
    bench::wheelFrames(*p.t, 1500, {960, 700}, underPointer);
  }
  if (!shown) state.SkipWithError("the rows never showed");
  state.counters["rows"] = kRows;
  state.counters["first_rows_frame_cpu_ms"] = first;
  skeleton.report(state, "skeleton_");
  swap.report(state, "skeleton_to_rows_");
  settle.report(state, "after_rows_");
  wheel.report(state, "wheel_");
  state.counters["first_wheel_frame_cpu_ms"] = firstWheel;
  underPointer.report(state, "wheel_under_pointer_");
  state.counters["max_chip_frame_cpu_ms"] = worstChip;
}
BENCHMARK(BM_AmHome10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
