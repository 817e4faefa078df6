// The games at 1920x1080 against the fake service, each frame's work against 4 ms:
// a Higher or Lower answer through the count-up and the next card's slide-in, the
// lobby opening with its poster wall and scrolled, and the favourites grid paged to
// 500 tiles by the wheel. The worst frame's stats say what it did.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "base/async/clock.h"
#include "bench/frame_work.h"
#include "bench/thread_cpu.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/games/games_screen.h"
#include "features/games/higher_lower/higher_lower_screen.h"
#include "features/games/rank/rank_screen.h"
#include "ui/idle_work.h"
#include "ui/image/png.h"
#include "ui/image/raster_image.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

using bench::threadCpuMs;

// Encodes a 300 by 450 picture whose bytes are all 0x60, so the answers carry a real PNG that has
// to be decoded. The size_t cast comes first so that the product, 540000 bytes, is computed in
// that type.
std::string poster() {
  std::vector<std::uint8_t> rgba(std::size_t(300) * 450 * 4, 0x60);
  std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(rgba, 300, 450));
  return std::string(png.begin(), png.end());
}

// One counted frame: what the action and the frame cost this thread.
struct Frames : bench::FrameTally {
  // What the stage did in the costliest frame so far; it keeps its defaults until a frame exceeds
  // worst.
  ui::FrameStats worstStats;

  // Runs the action and one 16 ms pump as a single measured frame. Input belongs in the action,
  // since anything done before the call is not charged to the frame.
  void frame(ui::Tester& t, const std::function<void()>& action = {}) {
    // Switched on before the first clock reading and off after the second, so neither call counts
    // in used.
    bench::profileFrames(true);
    const double c0 = threadCpuMs();
    if (action) action();
    t.pump(16);
    const double used = threadCpuMs() - c0;
    bench::profileFrames(false);
    // Compared before add() receives this frame, while worst still stands for the earlier ones.
    if (used > worst) worstStats = t.stage().lastFrame();
    add(used);
    // BL_BENCH_FRAMES=1 names each frame over budget with what it did.
    if (std::getenv("BL_BENCH_FRAMES") && used > 4) {
      const ui::FrameStats& st = t.stage().lastFrame();
      std::fprintf(stderr, "frame %d %.2f ms built %d laid %d painted %d rep %.0fx%.0f shifted %d lazy %d %.2f sem %.2f %d\n", frames, used,
                   st.built, st.laidOut, st.painted, st.repainted.width, st.repainted.height, int(st.shifted), st.lazyBuilt,
                   st.lazyBuildMs, st.semanticsMs, st.semanticsWalked);
    }
    // Workers (decoding) and idle turns run between frames, as on a real loop.
    base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - used)));
  }
  // Hides the base report and calls it first, then adds the worst frame's counters.
  void report(benchmark::State& state) const {
    FrameTally::report(state);
    state.counters["worst_built"] = worstStats.built;
    state.counters["worst_laid_out"] = worstStats.laidOut;
    state.counters["worst_painted"] = worstStats.painted;
    // An area: a full repaint at 1920 by 1080 gives 2073600.
    state.counters["worst_repainted_px"] = worstStats.repainted.width * worstStats.repainted.height;
  }
};

// The setting each benchmark here runs in. Members are destroyed in reverse order, the service
// first and the clock last.
struct Bed {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  Bed() {
    bl::useFakeService(folders.root / "home", svc);
    // One picture answers each path under /p/, so cards can have separate URLs without separate
    // routes.
    svc.on("GET", "/p/*").body(poster(), "image/png");
  }
  // The body runs before the members are destroyed, so both singletons are reset while the fake
  // service and the folders still exist.
  ~Bed() {
    bl::ApiClient::resetForTest();
    bl::AppStorage::resetForTest();
  }
  json card(int id) const {
    return {{"content_id", id}, {"title", "Title " + std::to_string(id)}, {"poster", svc.origin() + "/p/" + std::to_string(id) + ".png"},
            {"content_type", "MOVIE"}, {"release_date", "2019-04-02"}};
  }
};

// Takes a factory rather than a built page, because the route's builder may call it later; moving
// it into the closure keeps it alive after this function returns.
void mount(ui::Tester& t, std::function<ui::Ref()> page) {
  auto route = ui::pageRoute({.builder = [page = std::move(page)](ui::Context&) { return page(); }});
  t.mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                               ui::NavigatorOptions{.initialRoutes = {route}}))));
}

// Pumps uncounted frames so that loads and first-time work finish before measuring. The predicate
// never holds, so each runUntil goes on to its limit and replies get a turn between frames.
void warm(ui::Tester& t, int frames = 200) {
  for (int i = 0; i < frames; ++i) {
    base::runUntil([] { return false; }, 2);
    t.pump(16);
  }
}

// Sends one scroll event at the window's centre and does not pump. Passed as a frame's action, its
// handling and the frame it causes are measured together.
void wheel(ui::Tester& t, double steps) {
  ui::PointerEvent e;
  e.kind = ui::PointerEvent::Kind::scroll;
  e.x = 960;
  e.y = 540;
  e.scrollY = steps;
  e.device = ui::PointerDevice::mouse;
  e.timeMs = t.now();
  t.stage().dispatchPointer(e, 0);
}

// Ratings alternate, so the right answer is known: higher after an even card.
void BM_HigherLowerAnswers(benchmark::State& state) {
  Bed bed;
  json items = json::array();
  // Card 0 is rated 5.0 and card 1 8.0, so press k = 0 must be Up and k = 1 Down. With 120 cards,
  // 30 answers stay well inside the deck.
  for (int i = 0; i < 120; ++i) items.push_back({{"card", bed.card(1000 + i)}, {"rating", i % 2 == 0 ? 5.0 : 8.0}});
  bed.svc.on("GET", "/svc/api/games/higher-lower/mix").json({{"count", 1240}});
  bed.svc.on("GET", "/svc/api/games/higher-lower/deck").json({{"items", items}});
  Frames frames;
  int answers = 0;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    mount(t, [] { return bl::HigherLowerScreen(); });
    // The start button has to be there before the tap; the longer warm after it gives the deck
    // time to arrive.
    warm(t, 60);
    t.tap(ui::find::byKey(ui::Key("hl-start")));
    warm(t);
    // Each answer takes 1 + 110 frames, or 1776 ms at 16 ms each. The count-up and the pause use
    // 1350 ms, leaving 426 ms for the slide-in before the next key.
    for (int k = 0; k < 30; ++k) {
      frames.frame(t, [&] { t.sendKey(k % 2 == 0 ? "Up" : "Down"); });
      // The count-up (650 ms), the pause (700 ms) and the next card's slide-in.
      for (int f = 0; f < 110; ++f) frames.frame(t);
      ++answers;
    }
    t.mount(ui::Nothing());
    t.pump();
  }
  state.counters["answers"] = answers;
  frames.report(state);
}
// One iteration is enough because the frames are measured one by one; the time printed for the
// iteration also includes the warm-up, so read the counters.
BENCHMARK(BM_HigherLowerAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LobbyOpensAndScrolls(benchmark::State& state) {
  Bed bed;
  json titles = json::array();
  for (int i = 0; i < 12; ++i) titles.push_back(bed.card(2000 + i));
  bed.svc.on("GET", "/svc/api/games/lobby").json({{"titles", titles}});
  const json frames = {{{"s", bed.svc.origin() + "/p/f.png"}, {"l", bed.svc.origin() + "/p/f.png"}}};
  for (const char* game : {"guess", "scene"})
    bed.svc.on("GET", std::string("/svc/api/games/") + game + "/today")
        .json({{"day", 21}, {"date", "28 December 2026"}, {"nextAt", base::clock().wallMs() + 7'200'000}, {"max", 6},
               {"frames", frames}, {"clip", "c.m3u8"}, {"seconds", 1}, {"guesses", json::array()}});
  // Unlike the two games above, this one has no frames or clip and allows 10 guesses. Its nextAt
  // also lies two hours ahead of base::clock().
  bed.svc.on("GET", "/svc/api/games/detective/today")
      .json({{"day", 14}, {"date", "27 December 2026"}, {"nextAt", base::clock().wallMs() + 7'200'000}, {"max", 10},
             {"guesses", json::array()}});
  Frames counted;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    // Fonts and glyphs first, on a lobby of its own.
    mount(t, [] { return bl::GamesScreen(); });
    warm(t);
    t.mount(ui::Nothing());
    t.pump(16);
    // Mounting is the action here, so building the lobby is charged to the first counted frame.
    counted.frame(t, [&] { mount(t, [] { return bl::GamesScreen(); }); });
    for (int f = 0; f < 120; ++f) counted.frame(t);
    // Sixty frames of +2 and sixty of -2 cancel out, covering both directions.
    for (int f = 0; f < 120; ++f) counted.frame(t, [&] { wheel(t, f < 60 ? 2 : -2); });
    t.mount(ui::Nothing());
    t.pump();
  }
  counted.report(state);
}
BENCHMARK(BM_LobbyOpensAndScrolls)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kFavourites = 500;

void BM_FavouritesGrid500(benchmark::State& state) {
  Bed bed;
  bl::InteractionsStore::resetForTest();
  bl::AuthUser user;
  user.id = "u1";
  // The signed-in user lives in a singleton that Bed does not reset, hence the clean-up at the end
  // of this function.
  bl::AuthService::instance().setUser(std::make_shared<const bl::AuthUser>(user));
  bed.svc.on("GET", "/svc/api/taste/status").json({{"eligible", false}});
  bed.svc.on("GET", "/svc/api/interactions").json({{"watched", json::array()}, {"liked", json::array()}, {"watchlist", json::array()}});
  bed.svc.on("GET", "/svc/api/taste/overview")
      .json({{"ready", false}, {"reason", "need_watched"}, {"watched", 2}, {"watchedNeeded", 6}, {"ranked", 0}, {"themes", json::array()}});
  // Serves pages of 24. Offset 456 still reports more, as 480 < 500; offset 480 returns the last
  // 20 titles and hasMore false, so the grid needs 21 pages. A missing offset counts as 0.
  bed.svc.on("GET", "/svc/api/me/onboarding-titles").handle([&bed](const bl::fake::RecordedRequest& r) {
    const int offset = std::atoi(r.param("offset").value_or("0").c_str());
    json items = json::array();
    for (int i = offset; i < std::min(kFavourites, offset + 24); ++i) items.push_back(bed.card(3000 + i));
    return bl::fake::jsonAnswer({{"items", items}, {"hasMore", offset + 24 < kFavourites}});
  });
  Frames frames;
  int tiles = 0;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    t.stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
    mount(t, [] { return bl::RankScreen(); });
    warm(t, 60);
    t.tap(ui::find::byKey(ui::Key("rank-pick-favourites")));
    warm(t);
    // Ids start at 3000 as in the handler above, so the last key is favourite-3499.
    const auto last = ui::find::byKey(ui::Key("favourite-" + std::to_string(3000 + kFavourites - 1)));
    // Looking for the last tile is the bench's own work, not the frame's.
    for (int f = 0; f < 1500 && !t.exists(last); ++f) frames.frame(t, [&] { wheel(t, 3); });
    // Stays 0 if 1500 wheel frames did not reach the last tile, so the counter shows whether the
    // whole grid was paged in.
    if (t.exists(last)) tiles = kFavourites;
    // Back up over tiles that have already been loaded.
    for (int f = 0; f < 120; ++f) frames.frame(t, [&] { wheel(t, -3); });
    t.mount(ui::Nothing());
    t.pump();
  }
  state.counters["tiles"] = tiles;
  frames.report(state);
  bl::AuthService::instance().setUser(nullptr);
  bl::InteractionsStore::resetForTest();
}
BENCHMARK(BM_FavouritesGrid500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
