// The Home tab with a hero and 30 rails of 20 posters, its pictures from a fake CDN on
// loopback, in a 1280x800 window on the desktop layout: the CPU time of the first frame with
// content once the answers are in, the slowest frame while the wheel glides down the page and
// along a rail once the pictures are decoded, and the resident memory after every rail was scrolled.
#include <benchmark/benchmark.h>

#include <glib.h>
#include "bench/thread_cpu.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_main.h"
#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/app_image_cache.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "core/widgets/smooth_wheel.h"
#include "features/auth/auth_service.h"
#include "features/home/data/home_plan.h"
#include "features/home/screen/home_doors.h"
#include "features/home/screen/home_screen.h"
#include "features/premium/widgets/country_premium_card.h"
#include "features/premium/widgets/plan_expiry_bar.h"
#include "features/premium/widgets/welcome_back_card.h"
#include "features/shell/desktop_shell.h"
#include "testing/fake_service/fake_service.h"
#include "ui/idle_work.h"
#include "ui/image/image_cache.h"
#include "ui/image/image_provider.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

constexpr int kRails = 30;
constexpr int kPosters = 20;

using bench::threadCpuMs;

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

json titles(const std::string& origin, int first, int n) {
  json list = json::array();
  for (int i = first; i < first + n; ++i)
    list.push_back({{"content_id", i},
                    {"title", "Title " + std::to_string(i)},
                    {"poster", origin + "/img/p" + std::to_string(i) + ".png"},
                    {"backdrop", origin + "/img/b" + std::to_string(i) + ".png"},
                    {"mean_rating", 7.5},
                    {"release_date", "2020-01-01"}});
  return list;
}

std::string lineUp() {
  json rows = json::array();
  // Mostly poster rails, with a ranked top ten and a rail of wide cards now and then, as the
  // service's own line-up has them.
  for (int r = 0; r < kRails; ++r)
    rows.push_back({{"id", "r" + std::to_string(r)},
                    {"style", r % 5 == 2   ? "top10"
                              : r % 5 == 4 ? "backdrop"
                                           : "poster"},
                    {"title", "Rail " + std::to_string(r)},
                    {"rotate", "none"},
                    {"source", {{"kind", "watch_type"}, {"slug", "wt" + std::to_string(r)}}}});
  return json{{"hero", {{"source", {{"kind", "trending"}}}, {"count", 6}}}, {"tabs", {{"all", rows}}}}.dump();
}

void serve(bl::fake::FakeService& svc) {
  const std::string o = svc.origin();
  const std::string picture = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/poster.png";
  svc.on("GET", "/img/*").file(picture, "image/png");
  svc.on("GET", "/home-plan.json").body(lineUp(), "application/json");
  svc.on("GET", "/svc/api/home")
      .json({{"rows", {{{"key", "trending"}, {"byType", {{"all", titles(o, 100000, 10)}}}}}}});
  for (int r = 0; r < kRails; ++r)
    svc.on("GET", "/svc/api/watch-type/wt" + std::to_string(r))
        .json({{"content", titles(o, 1 + r * kPosters, kPosters)}});
  // A viewer in Ethiopia: the country card stands after the first row (signed out, the
  // welcome-back card and the expiry bar take no room).
  svc.on("GET", "/svc/api/geo").json({{"country", "ET"}});
  svc.on("GET", "/svc/api/payments/plans")
      .json({{"rails", {{"ethiopia", {{"available", true}}}}},
             {"plans", json::array({{{"code", "month"}, {"etbMinor", 15000}, {"durationDays", 30}}})}});
}

// The home's Premium places, filled as the program's wiring fills them.
base::Subscriptions premiumPlaces() {
  base::Subscriptions fills;
  fills += bl::HomeDoors::planExpiryBar.fill([] { return bl::PlanExpiryBar(); });
  fills += bl::HomeDoors::welcomeBackCard.fill([] { return ui::make<bl::WelcomeBackCard>(); });
  fills += bl::HomeDoors::countryPremiumCard.fill([] { return ui::make<bl::CountryPremiumCard>(); });
  return fills;
}

// Pumps frames and the loop until done holds; gives the CPU time of the frame in which it first held.
double pumpUntil(ui::Tester& t, const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    base::runUntil([] { return false; }, 2);
    const double c0 = threadCpuMs();
    t.pump(16);
    const double cpu = threadCpuMs() - c0;
    if (done()) return cpu;
  }
  return -1;
}

// The slowest wheel frame: its CPU time (the event's handling and the frame after it) and what
// the frame did, to tell building from painting.
struct WorstFrame {
  double cpuMs = 0;
  ui::FrameStats stats;
  void take(double cpu, const ui::FrameStats& s) {
    if (cpu <= cpuMs) return;
    cpuMs = cpu;
    stats = s;
  }
  void report(benchmark::State& state, const std::string& phase) const {
    state.counters[phase + "_max_frame_cpu_ms"] = cpuMs;
    state.counters[phase + "_worst_built"] = stats.built;
    state.counters[phase + "_worst_lazy_built"] = stats.lazyBuilt;
    state.counters[phase + "_worst_lazy_build_ms"] = stats.lazyBuildMs;
    state.counters[phase + "_worst_laid_out"] = stats.laidOut;
    state.counters[phase + "_worst_painted"] = stats.painted;
    state.counters[phase + "_worst_repainted_rows"] = stats.repainted.height;
    state.counters[phase + "_worst_layers_cleared"] = stats.layersCleared;
    state.counters[phase + "_worst_semantics_ms"] = stats.semanticsMs;
  }
};

// BL_BENCH_FRAMES=1 prints every wheel frame to standard error, to see which frames are slow.
void printFrame(const char* phase, int frame, double cpu, const ui::FrameStats& s) {
  static const bool on = std::getenv("BL_BENCH_FRAMES") != nullptr;
  if (!on) return;
  std::fprintf(stderr,
               "[bench] %s frame %d: %.2f ms built %d lazy %d (%.2f ms) laid_out %d painted %d repainted_rows %d "
               "shifted %d layers_kept %d partly %d cleared %d ahead %d semantics %.2f ms (%d walked)\n",
               phase, frame, cpu, s.built, s.lazyBuilt, s.lazyBuildMs, s.laidOut, s.painted, int(s.repainted.height),
               int(s.shifted), s.layersKept, s.layersPartlyRepainted, s.layersCleared, s.layersPaintedAhead,
               s.semanticsMs, s.semanticsWalked);
}

// Wheel steps at a point, one per frame as the window's frame clock runs them.
WorstFrame wheel(ui::Tester& t, ui::Offset at, ui::Offset steps, int frames, const char* phase) {
  WorstFrame worst;
  for (int f = 0; f < frames; ++f) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::scroll;
    e.x = at.x;
    e.y = at.y;
    e.scrollX = steps.x;
    e.scrollY = steps.y;
    e.device = ui::PointerDevice::mouse;
    e.timeMs = t.now();
    const double c0 = threadCpuMs();
    t.stage().dispatchPointer(e, 0);
    t.pump(16);
    const double cpu = threadCpuMs() - c0;
    worst.take(cpu, t.stage().lastFrame());
    printFrame(phase, f, cpu, t.stage().lastFrame());
    // The rest of the 60 Hz frame's interval, as the window's loop has it: replies and idle work
    // (lazy lists building ahead) run until the next frame is due.
    base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - cpu)));
  }
  return worst;
}

// Scrolls the page until the rail keyed key lies near the window's top, going down from where
// the page is; false when the page ends first.
bool bringIntoView(ui::Tester& t, ui::ScrollController& page, const ui::Key& key) {
  for (int i = 0; i < 20; ++i) {
    if (t.exists(ui::find::byKey(key))) {
      page.jumpTo(std::clamp(page.offset() + t.rect(ui::find::byKey(key)).y - 120, 0.0, page.maxExtent()));
      t.pump(16);
      return t.exists(ui::find::byKey(key));
    }
    if (page.offset() >= page.maxExtent()) return false;
    page.jumpTo(std::min(page.maxExtent(), page.offset() + 300));
    t.pump(16);
  }
  return false;
}

ui::ScrollController& screen(ui::Tester& t) {
  return t.state<bl::HomeScreenState>(ui::find::byType<bl::HomeScreen>()).scroll();
}

void settlePictures(ui::Tester& t) {
  for (int i = 0; i < 40; ++i) {
    base::runUntil([] { return false; }, 5);
    t.pump(16);
  }
}

// range(0) = 1: an accessibility client listens to the semantics tree all along (as a screen
// reader on the bus does), and its updates are part of each wheel frame.
void BM_HomeFeed(benchmark::State& state) {
  const bool listening = state.range(0) == 1;
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  const auto home = folders.root / "home";
  bl::useFakeService(home, svc);
  bl::AppStorage::resetForTest();
  bl::resetHomePlanForTest();
  const auto assets = folders.root / "assets";
  std::filesystem::create_directories(assets);
  std::ofstream(assets / "home_plan.json") << lineUp();
  const std::string savedRoot = ui::assetRoot();
  ui::setAssetRoot(assets.string());
  serve(svc);
  const base::Subscriptions places = premiumPlaces();
  // The sign-in state is restored (signed out) as the program's start-up restores it.
  auto restoring = bl::AuthService::instance().restore();
  base::runUntil([&] { return restoring.done(); }, 5000);

  // The allocator's arenas and the picture cache's memory limit, as the program sets them.
  bl::limitAllocatorArenas();
  const std::size_t savedCacheBytes = ui::ImageCache::instance().maxBytes();
  ui::ImageCache::instance().setMaxBytes(bl::AppImageCache::kMemoryBytes);

  double firstFrame = 0, resident = 0;
  ui::FrameStats firstStats;
  int firstResolved = 0;
  // For profiling the first phase alone.
  const bool firstOnly = std::getenv("BL_HOME_BENCH_FIRST_ONLY") != nullptr;
  WorstFrame pageWorst, railWorst;
  for (auto _ : state) {
    ui::Tester t({.size = {1280, 800}});
    t.stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    // As the program's start-up does: the warm-up begun before the root view, ended beside it
    // while the home holds its content.
    auto warming = bl::warmUpFirstScreen(&t.stage());
    // As the program shows it at this width: the desktop layout, and the wheel gliding the
    // innermost scrollable that moves along it (a vertical wheel over a rail moves the page).
    t.mount(bl::Themed(
        bl::AppTheme::dark(),
        ui::make<bl::DesktopShell>(
            true, ui::make<bl::SmoothWheel>(true, ui::make<ui::SnackBarMessenger>(ui::make<bl::HomeScreen>())))));
    base::spawn(bl::endFirstScreenWarmUp(std::move(warming), bl::warmUpPixelRatio(&t.stage())));
    int updates = 0;
    double walkWorst = 0;  // the slowest walk between frames
    base::Subscription heard;
    if (listening) {
      heard = t.semantics().updated().connect([&](const ui::SemanticsUpdate&) {
        ++updates;
        walkWorst = std::max(walkWorst, t.semantics().lastWalkMs());
      });
      // As the bus bridge has it: rows out of sight wait, and the walk a frame owes runs in the
      // idle turn after it.
      t.semantics().deferOffscreen(true);
      t.semantics().walkAfterFrames(true);
    }
    firstFrame = pumpUntil(t, [&] { return t.exists(ui::find::byKey(ui::Key("hero-all"))); });
    if (!firstOnly && pumpUntil(t, [&] { return t.exists(ui::find::byKey(ui::Key("country-premium"))); }) < 0)
      state.SkipWithError("the country card did not show");
    firstStats = t.stage().lastFrame();
    firstResolved = t.state<bl::HomeScreenState>(ui::find::byType<bl::HomeScreen>()).resolvedInBuild();
    if (firstOnly) {
      t.mount(ui::Nothing());
      t.pump();
      continue;
    }
    settlePictures(t);
    walkWorst = 0;
    // Down the page once to decode every rail's first pictures, then measured.
    for (int pass = 0; pass < 2; ++pass) {
      const WorstFrame worst = wheel(t, {640, 400}, {0, 3}, 240, pass == 1 ? "page" : "page-first");
      settlePictures(t);
      if (pass == 1) pageWorst = worst;
      if (screen(t).offset() < screen(t).maxExtent()) state.SkipWithError("the wheel did not scroll down the page");
      screen(t).jumpTo(0);
      t.pump(16);
      // The loop's idle turns after the jump, as the window has them before the wheel turns again.
      settlePictures(t);
    }
    // Along every rail, scrolled into view in turn.
    int railsMeasured = 0;
    for (int r = 0; r < kRails; ++r) {
      const ui::Key key("row-plan-r" + std::to_string(r));
      if (!bringIntoView(t, screen(t), key)) continue;
      ++railsMeasured;
      const ui::Rect rail = t.rect(ui::find::byKey(key));
      const ui::Offset at{640, rail.y + rail.height / 2};
      wheel(t, at, {3, 0}, 30, "rail-out");
      settlePictures(t);
      const WorstFrame worst = wheel(t, at, {-3, 0}, 30, "rail");
      railWorst.take(worst.cpuMs, worst.stats);
    }
    if (railsMeasured < kRails) state.SkipWithError("not every rail came into view");
    resident = residentMiB();
    if (listening) {
      state.counters["semantics_updates"] = updates;
      state.counters["semantics_worst_walk_between_frames_ms"] = walkWorst;
      state.counters["semantics_nodes_walked_last"] = t.semantics().lastWalked();
    }
    t.mount(ui::Nothing());
    t.pump();
  }
  ui::setAssetRoot(savedRoot);
  ui::ImageCache::instance().setMaxBytes(savedCacheBytes);
  bl::resetHomePlanForTest();
  state.counters["first_content_frame_cpu_ms"] = firstFrame;
  state.counters["first_built"] = firstStats.built;
  state.counters["first_laid_out"] = firstStats.laidOut;
  state.counters["first_painted"] = firstStats.painted;
  state.counters["first_rows_resolved_in_frame"] = firstResolved;
  pageWorst.report(state, "page_wheel");
  railWorst.report(state, "rail_wheel");
  state.counters["resident_mib"] = resident;
  state.counters["budget_first_ms"] = 16;
  state.counters["budget_frame_ms"] = 4;
  state.counters["budget_resident_mib"] = 250;
}
BENCHMARK(BM_HomeFeed)->Arg(0)->Arg(1)->ArgName("reader")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
