// The title page of a series with 40 episodes and 20 reviews, its answers in the
// service client's memory (the detail, similar titles, reviews, and what the service
// streams of it: the episode guide's seasons, episodes and titles): from the route push
// to the first frame that shows the detail (build, layout and paint, at most two frames
// within 16 ms), then the mouse wheel down the page's length, each frame's work against
// 4 ms. 1920x1080.
#include <benchmark/benchmark.h>

#include "bench/thread_cpu.h"
#include <glib.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "core/api/catalogue_cache.h"
#include "core/api/cookie_jar.h"
#include "core/api/premium_stream_api.h"
#include "core/theme/app_theme.h"
#include "core/widgets/smooth_wheel.h"
#include "features/content/content_detail_screen.h"
#include "features/player/data/episode_meta.h"
#include "features/shell/desktop_shell.h"
#include "testing/fake_service/fake_service.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// This thread's CPU time: frames measured without the time other processes took the core.
using bench::threadCpuMs;

struct Figures {
  double push = 0, pushCpu = 0, wheel = 0, wheelCpu = 0, wheelCpuSum = 0;
  int wheelFrames = 0;
  int frames = 0;
};

Json seriesAnswer() {
  return {{"content_id", 42},
          {"title", "Night Rails"},
          {"content_type", "SERIES"},
          {"release_date", "2021"},
          {"mean_rating", 7.8},
          {"runtime_minutes", 48},
          {"genres", {"Drama", "Mystery", "Thriller"}},
          {"plot_summary", "A night train that never stops, and the people who cannot get off it."},
          {"season_number", 2},
          {"episode_count", 40}};
}

Json reviewsAnswer() {
  Json items = Json::array();
  for (int i = 1; i <= 20; ++i) {
    items.push_back({{"id", i},
                     {"name", "Viewer " + std::to_string(i)},
                     {"body", "A carriage of secrets; episode after episode it keeps its promise."},
                     {"rating", 6 + i % 5},
                     {"createdAt", "2024-03-0" + std::to_string(1 + i % 9) + "T10:00:00Z"}});
  }
  return {{"items", items}, {"hasMore", false}, {"summary", {{"histogram", {1, 2, 3, 6, 8}}, {"reviewCount", 20}}}};
}

// What the service streams of it: two seasons of 20 episodes, with their titles.
Json streamCatalogue() {
  Json seasons = Json::array();
  for (int s = 1; s <= 2; ++s)
    seasons.push_back({{"key", "s" + std::to_string(s)},
                       {"label", "Season " + std::to_string(s)},
                       {"season", s},
                       {"episodeCount", 20}});
  return {{"kind", "episodic"}, {"seasons", seasons}, {"defaultSeasonKey", "s1"}};
}

Json seasonEpisodes(int season) {
  Json list = Json::array();
  for (int i = 1; i <= 20; ++i) {
    const std::string label = "S0" + std::to_string(season) + "E" + (i < 10 ? "0" : "") + std::to_string(i);
    list.push_back({{"channelId", 1},
                    {"messageId", season * 100 + i},
                    {"name", "Night.Rails." + label + ".1080p.mkv"},
                    {"label", label},
                    {"sizeBytes", 1'400'000'000},
                    {"durationMs", 48 * 60'000},
                    {"showEpisode", i}});
  }
  return {{"episodes", list}};
}

Json episodeGuide(int season) {
  Json list = Json::array();
  for (int i = 1; i <= 20; ++i) {
    list.push_back({{"season_number", season},
                    {"episode_number", i},
                    {"title", "Carriage " + std::to_string((season - 1) * 20 + i)},
                    {"overview", "The train takes on a passenger who knows where it is going."},
                    {"duration_seconds", 48 * 60}});
  }
  return {{"episodes", list}};
}

struct Service {
  Service() {
    home = std::filesystem::temp_directory_path() / ("bl-bench-detail-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    g_setenv("XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
    g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);
    g_setenv("BL_TVMAZE_ORIGIN", svc.origin().c_str(), TRUE);
    bl::ApiClient::resetForTest();
    bl::CookieJar::resetForTest();
    bl::CatalogueCache::resetForTest();
    svc.on("GET", "/svc/api/content/42").json(seriesAnswer());
    Json similar = Json::array();
    for (int i = 0; i < 12; ++i) similar.push_back({{"title", "Like " + std::to_string(i)}, {"content_id", 100 + i}});
    svc.on("GET", "/svc/api/content/42/similar").json({{"similar", similar}});
    svc.on("GET", "/svc/api/reviews/content/42").json(reviewsAnswer());
    svc.on("GET", "/svc/api/reviews/content/42/me").json(Json::object());
    svc.on("GET", "/svc/api/premium/stream/42").json(streamCatalogue());
    for (int season = 1; season <= 2; ++season)
      svc.on("GET", "/svc/api/premium/stream/42/season/s" + std::to_string(season)).json(seasonEpisodes(season));
    svc.on("GET", "/svc/api/content/42/episode-guide").handle([](const bl::fake::RecordedRequest& r) {
      return bl::fake::jsonAnswer(episodeGuide(r.param("season") == "2" ? 2 : 1));
    });
    // The page's answers, once, into the client's memory.
    base::runUntil(bl::fetchDetail(42));
    base::runUntil(bl::fetchSimilar(42));
    base::runUntil(bl::fetchReviews(42, bl::ReviewSort::top));
    base::runUntil(bl::fetchMyReview(42));
    base::runUntil(bl::PremiumStreamApi::catalogue(42));
    base::runUntil(bl::PremiumStreamApi::episodes(42, "s1"));
    base::runUntil(bl::EpisodeMetaResolver::resolve(42, 1, "Night Rails"));
  }
  ~Service() {
    bl::ApiClient::resetForTest();
    std::filesystem::remove_all(home);
  }
  bl::fake::FakeService svc;
  std::filesystem::path home;
};

// One push and one wheel run on a fresh stage; the worst figures go into f.
void pushAndWheel(base::FakeClock& clock, Figures& f) {
  ui::Stage stage;
  stage.setWindow({1920, 1080});
  ui::GlobalKey nav;
  auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::Nothing(); }});
  // As the program shows it at this width: the desktop layout, and the wheel gliding the innermost
  // scrollable that moves along it (a vertical wheel over the episode rail moves the page).
  stage.setRoot(
      bl::Themed(bl::AppTheme::dark(),
                 ui::make<bl::DesktopShell>(
                     true, ui::make<bl::SmoothWheel>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                               ui::NavigatorOptions{.initialRoutes = {home}}, nav))))));
  stage.frame(clock.nowMs());
  ui::GlobalKey screen;
  auto route = ui::pageRoute({.builder = [screen](ui::Context&) {
    return ui::make<bl::ContentDetailScreen>(bl::ContentDetailScreen::Args{.contentId = 42, .title = "Night Rails"},
                                             screen);
  }});
  auto pushing = nav.currentState<ui::NavigatorState>()->push(std::move(route));
  double work = 0, cpu = 0;
  int frames = 0;
  while (frames < 10) {
    base::drainLoop();
    clock.advance(16);
    const auto t0 = Clock::now();
    const double c0 = threadCpuMs();
    stage.frame(clock.nowMs());
    work += msSince(t0);
    cpu += threadCpuMs() - c0;
    ++frames;
    if (getenv("BL_BENCH_FRAMES")) {
      const ui::FrameStats& st = stage.lastFrame();
      fprintf(stderr, "push %d %.2f built=%d laidOut=%d painted=%d layersCleared=%d covered=%d\n", frames,
              threadCpuMs() - c0, st.built, st.laidOut, st.painted, st.layersCleared, int(st.covered));
    }
    auto* page = screen.currentState<bl::ContentDetailScreenState>();
    if (page && page->detail() && page->reviews() && page->similar()) break;
  }
  f.push = std::max(f.push, work);
  f.pushCpu = std::max(f.pushCpu, cpu);
  f.frames = std::max(f.frames, frames);
  // For profiling the push alone.
  if (std::getenv("BL_DETAIL_BENCH_PUSH_ONLY")) return;
  // The page's transition plays out on the frames the stage asks for, as the window's frame clock
  // would run them (not measured).
  for (int t = 0; t < 1000; t += 16) {
    base::drainLoop();
    clock.advance(16);
    if (stage.needsFrame()) stage.frame(clock.nowMs());
  }
  for (int i = 0; i < 240; ++i) {
    ui::PointerEvent wheel;
    wheel.kind = ui::PointerEvent::Kind::scroll;
    wheel.x = 960;
    wheel.y = 540;
    wheel.scrollY = 1;
    wheel.device = ui::PointerDevice::mouse;
    clock.advance(16);
    const auto t0 = Clock::now();
    const double c0 = threadCpuMs();
    stage.dispatchPointer(wheel);
    stage.frame(clock.nowMs());
    f.wheel = std::max(f.wheel, msSince(t0));
    const double used = threadCpuMs() - c0;
    f.wheelCpu = std::max(f.wheelCpu, used);
    f.wheelCpuSum += used;
    ++f.wheelFrames;
    if (getenv("BL_BENCH_FRAMES")) {
      const ui::FrameStats& st = stage.lastFrame();
      fprintf(stderr, "%d %.2f built=%d laidOut=%d painted=%d shifted=%d repainted=%.0fx%.0f@%.0f,%.0f\n", i, used,
              st.built, st.laidOut, st.painted, int(st.shifted), st.repainted.width, st.repainted.height,
              st.repainted.x, st.repainted.y);
    }
  }
}

void BM_DetailPagePushAndWheel(benchmark::State& state) {
  base::ScopedFakeClock clock;
  Service service;
  Figures warmUp, f;
  pushAndWheel(clock.clock, warmUp);  // fonts, glyphs and the images' failures, once per process
  for (auto _ : state) pushAndWheel(clock.clock, f);
  state.counters["push_to_content_ms"] = f.push;
  state.counters["push_to_content_cpu_ms"] = f.pushCpu;
  state.counters["push_frames"] = f.frames;
  state.counters["push_budget_ms"] = 16;
  state.counters["max_wheel_frame_ms"] = f.wheel;
  state.counters["max_wheel_frame_cpu_ms"] = f.wheelCpu;
  state.counters["mean_wheel_frame_cpu_ms"] = f.wheelFrames ? f.wheelCpuSum / f.wheelFrames : 0;
  state.counters["wheel_budget_ms"] = 4;
}
BENCHMARK(BM_DetailPagePushAndWheel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
