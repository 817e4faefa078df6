// Search and browse at 1920x1080 against the fake service answering at once, each
// frame's work against 4 ms: from a query typed into the field through the typing
// delay to the frame that paints the first rows; the results view with 10 000 rows
// under the wheel; the browse grid with one answer of 10 000 titles under the wheel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/skeleton.h"
#include "features/browse/browse_screen.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/search/data/search_history.h"
#include "features/search/search_overlay.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

constexpr int kRows = 10'000;

json titles(int n) {
  json items = json::array();
  for (int i = 0; i < n; ++i)
    items.push_back({{"content_id", i + 1},
                     {"title", "Lantern " + std::to_string(i + 1)},
                     {"content_type", i % 3 ? "MOVIE" : "SERIES"},
                     {"release_date", std::to_string(1960 + i % 66) + "-05-01"},
                     {"mean_rating", 5.0 + (i % 50) / 10.0},
                     {"runtime_minutes", 80 + i % 90},
                     {"plot_summary", "A keeper of a coastal light finds letters that were never sent."}});
  return items;
}

struct Page {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  std::unique_ptr<ui::Tester> t;
  ui::Context* cx = nullptr;

  Page() {
    bl::AppStorage::resetForTest();
    bl::SearchHistory::resetForTest();
    bl::GenreVocabulary::resetForTest();
    bl::BrowseVocabulary::resetForTest();
    bl::resetRememberedBrowseFilterForTest();
    bl::useFakeService(folders.root / "home", svc);
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/home/genres").json({{"genres", {{{"id", 1}, {"title", "Drama"}}}}});
    svc.on("GET", "/svc/api/search/popular").json({{"terms", {"lantern", "cedar"}}});
  }
  ~Page() {
    t->mount(ui::Nothing());
    t->pump();
    t.reset();
    bl::ApiClient::resetForTest();
    bl::SearchHistory::resetForTest();
    bl::GenreVocabulary::resetForTest();
    bl::BrowseVocabulary::resetForTest();
    bl::resetRememberedBrowseFilterForTest();
    bl::AppStorage::resetForTest();
  }
  void mount(std::function<ui::Ref(ui::Context&)> page) {
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    t->stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    auto route = ui::pageRoute({.builder = [this, page](ui::Context& c) {
      cx = &c;
      return page(c);
    }});
    t->mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                  ui::NavigatorOptions{.initialRoutes = {route}}))));
    t->pump();
  }
  void idle(int frames) {
    for (int i = 0; i < frames; ++i) {
      base::runUntil([] { return false; }, 2);
      t->pump(16);
    }
  }
  double frame(const std::function<void()>& input) { return bench::frameWork(*t, input); }
  double wheel(int frames, double x, double& sum) { return bench::wheelFrames(*t, frames, {x, 700}, sum); }
  // The pointer comes into the window before it turns the wheel (a mouse is seen, cards hover).
  void pointerArrives(double x) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::move;
    e.x = x;
    e.y = 700;
    e.device = ui::PointerDevice::mouse;
    e.timeMs = t->now();
    t->stage().dispatchPointer(e, 0);
    idle(30);
  }
  void openSearch() {
    mount([](ui::Context& c) { return ui::Box({.decoration = {.color = bl::c(c).background}}); });
    base::spawn(bl::showSearchOverlay(*cx));
    idle(60);
  }
};

void BM_SearchQueryToFirstRows(benchmark::State& state) {
  double worst = 0, sum = 0;
  int frames = 0;
  bool painted = false;
  for (auto _ : state) {
    Page p;
    p.svc.on("GET", "/svc/api/search").json({{"results", titles(20)}});
    p.openSearch();
    // A key a frame, then the frames through the typing delay until the rows are painted.
    // The query as the field takes it (a tap and the text: two frames of work counted as one),
    // then every frame through the typing delay to the one that paints the first rows.
    const double typedMs = p.frame([&] { p.t->enterText(ui::find::byKey(ui::Key("search-field")), "lantern"); });
    worst = std::max(worst, typedMs);
    sum += typedMs;
    ++frames;
    for (int f = 0; f < 120 && !painted; ++f) {
      const double used = p.frame(nullptr);
      worst = std::max(worst, used);
      sum += used;
      ++frames;
      // The rows shown, not only built unseen under the placeholder.
      painted = p.t->exists(ui::find::text("Lantern 1")) && !p.t->exists(ui::find::byType<bl::Skeleton>());
    }
  }
  state.counters["max_frame_cpu_ms"] = worst;
  state.counters["mean_frame_cpu_ms"] = frames ? sum / frames : 0;
  state.counters["frames"] = frames;
  state.counters["rows_painted"] = painted;
  state.counters["frame_budget_ms"] = 4;
}
BENCHMARK(BM_SearchQueryToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// Sets a page up with its answer shown; then the wheel down it, 900 frames, each counted.
void wheelDown(benchmark::State& state, const std::function<void(Page&)>& show) {
  double worst = 0, sum = 0;
  for (auto _ : state) {
    Page p;
    show(p);
    // The answer and the first frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 240 && !p.t->exists(ui::find::text("Lantern 1")); ++i) p.idle(1);
    p.idle(60);
    p.pointerArrives(960);
    worst = p.wheel(900, 960, sum);
  }
  state.counters["rows"] = kRows;
  state.counters["max_frame_cpu_ms"] = worst;
  state.counters["mean_frame_cpu_ms"] = sum / 900;
  state.counters["frame_budget_ms"] = 4;
}

void BM_SearchResults10000Wheel(benchmark::State& state) {
  wheelDown(state, [](Page& p) {
    p.svc.on("GET", "/svc/api/search").json({{"results", titles(kRows)}});
    p.openSearch();
    p.t->enterText(ui::find::byKey(ui::Key("search-field")), "lantern");
  });
}
BENCHMARK(BM_SearchResults10000Wheel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BrowseGrid10000Wheel(benchmark::State& state) {
  wheelDown(state, [](Page& p) {
    p.svc.on("GET", "/svc/api/content/browse").json({{"items", titles(kRows)}, {"total", kRows}});
    p.svc.on("GET", "/svc/api/content/browse/*").json({{"items", json::array()}});
    p.mount([](ui::Context&) { return ui::make<bl::BrowseScreen>(); });
  });
}
BENCHMARK(BM_BrowseGrid10000Wheel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
