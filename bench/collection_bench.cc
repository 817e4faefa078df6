// A list page of 3 100 titles (the first page of 100 and 30 more) at 1920x1080
// from the fake service: each frame's work against 4 ms after a tap on the Filter or
// Sort button, a filter chip or a sort, the layout toggle (grid to rows and back), and under the
// wheel down the grid and down the rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/collection/data/structure_choice.h"
#include "features/collection/list_screen.h"
#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

constexpr int kTitles = 3'100;
constexpr int kPage = 100;

json page(int offset) {
  static const char* genres[] = {"Drama", "Thriller", "Comedy", "Family", "Crime"};
  json items = json::array();
  for (int i = offset; i < std::min(kTitles, offset + kPage); ++i)
    items.push_back({{"content_id", i + 1},
                     {"title", "Title " + std::to_string((i * 7919) % kTitles)},
                     {"content_type", i % 3 ? "MOVIE" : "SERIES"},
                     {"release_date", std::to_string(1960 + i % 66) + "-05-01"},
                     {"mean_rating", 5.0 + (i % 50) / 10.0},
                     {"total_number_of_votes", 1000 + i * 37},
                     {"runtime_minutes", 80 + i % 90},
                     {"genres", {genres[i % 5], genres[(i + 2) % 5]}}});
  return {{"id", 9},
          {"name", "Everything"},
          {"itemCount", kTitles},
          {"content", items},
          {"hasMore", offset + kPage < kTitles}};
}

struct ListPage {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  std::unique_ptr<ui::Tester> t;

  ListPage() {
    bl::AppStorage::resetForTest();
    bl::StructureChoice::resetForTest();
    bl::useFakeService(folders.root / "home", svc);
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/lists/9").handle([](const bl::fake::RecordedRequest& r) {
      return bl::fake::jsonAnswer(page(std::stoi(r.param("offset").value_or("0"))));
    });
    svc.on("GET", "/svc/api/home/genres")
        .json({{"genres",
                {{{"id", 1}, {"title", "Drama"}},
                 {{"id", 2}, {"title", "Thriller"}},
                 {{"id", 3}, {"title", "Comedy"}},
                 {{"id", 4}, {"title", "Family"}},
                 {{"id", 5}, {"title", "Crime"}}}}});
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    t->stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    auto route = ui::pageRoute({.builder = [](ui::Context&) {
      return ui::make<bl::ListScreen>(bl::ListPageInputs{.id = 9, .name = "Everything", .itemCount = kTitles});
    }});
    t->mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                  ui::NavigatorOptions{.initialRoutes = {route}}))));
    // The 31 pages, the first frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 240 && !t->exists(ui::find::text("3,100")); ++i) idle();
    for (int i = 0; i < 60; ++i) idle();
  }
  ~ListPage() {
    t->mount(ui::Nothing());
    t->pump();
    t.reset();
    bl::ApiClient::resetForTest();
    bl::StructureChoice::resetForTest();
    bl::AppStorage::resetForTest();
  }
  void idle() {
    base::runUntil([] { return false; }, 2);
    t->pump(16);
  }
  // A tap as the viewer makes it, then the frames its change animates in. Answers the worst.
  double tap(const std::string& key) { return bench::tapFrames(*t, t->center(ui::find::byKey(ui::Key(key))), 30); }
  double wheel(int frames, double& sum) { return bench::wheelFrames(*t, frames, {960, 700}, sum); }
  // The pointer comes into the window before it taps or turns the wheel (a mouse is seen: the
  // cards' quick actions hide, a card hovers). Answers the worst of its frames.
  double pointerArrives(ui::Offset at = {960, 700}) {
    double worst = bench::frameWork(*t, [&] { t->stage().dispatchPointer(bench::moveEvent(*t, at), 0); });
    for (int i = 0; i < 30; ++i) worst = std::max(worst, bench::frameWork(*t, nullptr));
    return worst;
  }
};

void BM_ListPage3100ChipAndSortTaps(benchmark::State& state) {
  double worstChip = 0, worstSort = 0, worstFilterButton = 0, worstSortButton = 0, worstMouseSeen = 0;
  for (auto _ : state) {
    ListPage p;
    // As a viewer's mouse comes to the Filter button before it presses it.
    worstMouseSeen = std::max(worstMouseSeen, p.pointerArrives(p.t->center(ui::find::byKey(ui::Key("filter-button")))));
    worstFilterButton = std::max(worstFilterButton, p.tap("filter-button"));
    for (const char* genre : {"genre-Drama", "genre-Crime", "genre-Drama", "genre-Crime"})
      worstChip = std::max(worstChip, p.tap(genre));
    worstFilterButton = std::max(worstFilterButton, p.tap("filter-button"));
    worstSortButton = std::max(worstSortButton, p.tap("sort-button"));
    for (const char* sort : {"sort-Title", "sort-Year", "sort-Rating", "sort-Votes", "sort-Runtime", "sort-Default"})
      worstSort = std::max(worstSort, p.tap(sort));
  }
  state.counters["titles"] = kTitles;
  state.counters["max_chip_frame_cpu_ms"] = worstChip;
  state.counters["max_sort_frame_cpu_ms"] = worstSort;
  // The panels' buttons: opening and closing the filter panel, opening the sort panel.
  state.counters["max_filter_button_frame_cpu_ms"] = worstFilterButton;
  state.counters["max_sort_button_frame_cpu_ms"] = worstSortButton;
  // Once a session: the mouse first seen over the page.
  state.counters["max_mouse_seen_frame_cpu_ms"] = worstMouseSeen;
  state.counters["frame_budget_ms"] = 4;
}
BENCHMARK(BM_ListPage3100ChipAndSortTaps)->Unit(benchmark::kMillisecond)->Iterations(1);

// The toggle between the grid and the rows, each way, the pointer seen first.
void BM_ListPage3100StructureToggle(benchmark::State& state) {
  double worstToRows = 0, worstToGrid = 0;
  for (auto _ : state) {
    ListPage p;
    p.pointerArrives(p.t->center(ui::find::byKey(ui::Key("list-view"))));
    for (int round = 0; round < 3; ++round) {
      worstToRows = std::max(worstToRows, p.tap("list-view"));
      worstToGrid = std::max(worstToGrid, p.tap("grid-view"));
    }
  }
  state.counters["titles"] = kTitles;
  state.counters["max_to_rows_frame_cpu_ms"] = worstToRows;
  state.counters["max_to_grid_frame_cpu_ms"] = worstToGrid;
  state.counters["frame_budget_ms"] = 4;
}
BENCHMARK(BM_ListPage3100StructureToggle)->Unit(benchmark::kMillisecond)->Iterations(1);

void wheelDown(benchmark::State& state, bool rows) {
  double worst = 0, sum = 0;
  int frames = 0;
  for (auto _ : state) {
    ListPage p;
    if (rows) p.tap("list-view");
    p.pointerArrives();
    worst = std::max(worst, p.wheel(1500, sum));
    frames += 1500;
  }
  state.counters["titles"] = kTitles;
  state.counters["max_frame_cpu_ms"] = worst;
  state.counters["mean_frame_cpu_ms"] = frames ? sum / frames : 0;
  state.counters["frame_budget_ms"] = 4;
}
void BM_ListPage3100GridWheel(benchmark::State& state) { wheelDown(state, false); }
void BM_ListPage3100RowsWheel(benchmark::State& state) { wheelDown(state, true); }
BENCHMARK(BM_ListPage3100GridWheel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListPage3100RowsWheel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
