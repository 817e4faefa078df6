// The Premium screen at 1920x1080 on the desktop layout, from the demo's payments on the fake
// service: openPremium from the home to the dialog's first frame with the plans, and the
// cross-fades of the four modes over the poster wall. Each frame's work against 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/account_pause.h"
#include "core/api/api_test_fixture.h"
#include "core/api/catalogue_endpoints.h"
#include "core/api/premium_status.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_state.h"
#include "features/shell/desktop_shell.h"
#include "testing/fake_service/premium_routes.h"
#include "ui/image/png.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace {

using nlohmann::json;

// A poster of one colour (0xRRGGBB), 160x240.
std::string poster(unsigned rgb) {
  std::vector<std::uint8_t> rgba(std::size_t(160) * 240 * 4, 0xFF);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(rgb >> 16);
    rgba[i + 1] = std::uint8_t(rgb >> 8);
    rgba[i + 2] = std::uint8_t(rgb);
  }
  std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(rgba, 160, 240));
  return std::string(png.begin(), png.end());
}

struct PremiumPage {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  std::unique_ptr<ui::Tester> t;
  ui::Context* home = nullptr;

  PremiumPage() {
    bl::AppStorage::resetForTest();
    bl::PremiumStatus::resetForTest();
    bl::premium::resetForTest();
    bl::AccountPauses::resetForTest();
    bl::account_pause::resetForTest();
    bl::useFakeService(folders.root / "home", svc);
    svc.on("*", "/svc/*").status(404);
    bl::fake::installPremiumRoutes(
        svc, json::parse(
                 std::ifstream(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service/state.json"))["premium"]);
    // The wall: sixteen posters.
    const unsigned colours[] = {0x3B2A4A, 0x1F3B4D, 0x4A2F24, 0x24402E, 0x3A3A52, 0x4D3B1F, 0x2E2440, 0x1F4D47};
    json titles = json::array();
    for (int i = 0; i < 16; ++i) {
      const std::string path = "/media/wall/" + std::to_string(i) + ".png";
      svc.on("GET", path).body(poster(colours[i % 8]), "image/png");
      titles.push_back({{"id", 900 + i}, {"title", "Poster " + std::to_string(i)}, {"poster", svc.origin() + path}});
    }
    svc.on("GET", "/svc/api/home/trending").json({{"byType", {{"all", titles}}}});
    bl::test::signInViewer("demo");
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    t->stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    auto first = ui::pageRoute({.builder = [this](ui::Context&) {
      return ui::make<bl::DesktopShell>(true, ui::Builder([this](ui::Context& cx) {
                                          home = &cx;
                                          return ui::Text("home");
                                        }));
    }});
    t->mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                  ui::NavigatorOptions{.initialRoutes = {first}}))));
    // The home has read its trending rails, as the program's home does before anything opens
    // Premium: the client's connection, its catalogue cache and its storage are open.
    int homeReads = 0;
    for (const char* window : {"day", "week", "month"})
      base::spawn([](std::string w, int& done) -> base::Task<> {
        co_await bl::fetchTrending(w);
        ++done;
      }(window, homeReads));
    base::runUntil([&] { return homeReads == 3; }, 5000);
    for (int i = 0; i < 30; ++i) idle();
  }
  ~PremiumPage() {
    t->mount(ui::Nothing());
    t->pump();
    svc.releaseAll();
    base::runUntil([] { return bl::ApiClient::exchangesUnderWay() == 0; }, 2000);
    t.reset();
    bl::test::signOutViewer();
    bl::premium::resetForTest();
    bl::PremiumStatus::resetForTest();
    bl::ApiClient::resetForTest();
    bl::AppStorage::resetForTest();
  }
  void idle() {
    base::runUntil([] { return false; }, 2);
    t->pump(16);
  }
  bool shown() { return t->exists(ui::find::byType<bl::PremiumScreen>()); }
  bl::PremiumScreenState& screen() { return t->state<bl::PremiumScreenState>(ui::find::byType<bl::PremiumScreen>()); }
  // The plans are on the sales face once the offer landed.
  bool withPlans() { return shown() && screen().offer() && t->exists(ui::find::text("Continue with Telebirr")); }
};

void BM_OpenPremiumToContent(benchmark::State& state) {
  double worst = 0, toContent = 0;
  int frames = 0;
  bench::FrameTally after;
  for (auto _ : state) {
    PremiumPage p;
    // The call, then each frame until the first with the plans (the answers come between frames).
    double sum = 0;
    int n = 0;
    sum = bench::frameWork(*p.t, [&] { base::spawn(bl::openPremium(*p.home)); });
    worst = std::max(worst, sum);
    ++n;
    while (!p.withPlans() && n < 300) {
      const double used = bench::frameWork(*p.t, nullptr);
      worst = std::max(worst, used);
      sum += used;
      ++n;
    }
    // And the rest of the route's entrance, where the card grows to the plans' height.
    for (int i = 0; i < 30; ++i) {
      const double used = bench::frameWork(*p.t, nullptr);
      worst = std::max(worst, used);
      after.add(used);
    }
    toContent = std::max(toContent, sum);
    frames = std::max(frames, n);
  }
  state.counters["open_max_frame_cpu_ms"] = worst;
  state.counters["to_content_cpu_ms"] = toContent;
  state.counters["to_content_frames"] = frames;
  after.report(state, "after_plans_");
}
BENCHMARK(BM_OpenPremiumToContent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PremiumModeCrossFades(benchmark::State& state) {
  double worst = 0, sum = 0;
  int frames = 0;
  for (auto _ : state) {
    PremiumPage p;
    base::spawn(bl::openPremium(*p.home));
    for (int i = 0; i < 300 && !p.withPlans(); ++i) p.idle();
    for (int i = 0; i < 60; ++i) p.idle();
    const bl::PremiumMode order[] = {bl::PremiumMode::extend, bl::PremiumMode::gift, bl::PremiumMode::family,
                                     bl::PremiumMode::buy};
    for (int round = 0; round < 4; ++round)
      for (bl::PremiumMode m : order) {
        // The switch in one frame, then the 220 ms fade and the card's height following it.
        for (int f = 0; f < 30; ++f) {
          const double used = bench::frameWork(
              *p.t, f ? std::function<void()>() : [&] { p.screen().switchMode(m); });
          worst = std::max(worst, used);
          sum += used;
          ++frames;
        }
      }
  }
  state.counters["max_frame_cpu_ms"] = worst;
  state.counters["mean_frame_cpu_ms"] = frames ? sum / frames : 0;
  state.counters["frame_budget_ms"] = 4;
}
BENCHMARK(BM_PremiumModeCrossFades)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
