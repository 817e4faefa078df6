// A circle chat at 1920x1080 against the loopback fake service: 2 000 messages
// (the newest 1 000, then the earlier 1 000 prepended by "Earlier messages")
// scrolled by the wheel from the foot to the head, each frame's work against
// 4 ms; and the 5 s poll answered with an unchanged page, its loop work against
// 1 ms and the frames it asks for (none). For the poll the service runs in a process
// of its own, so its work building and sending pages is not counted as the app's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/async/clock.h"
#include "bench/frame_work.h"
#include "bench/thread_cpu.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/data/circle_cache.h"
#include "features/shell/desktop_shell.h"
#include "testing/fake_service/circle_routes.h"
#include "testing/fake_service/standalone.h"
#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

using bench::threadCpuMs;

constexpr int kMessages = 2'000;

std::string body(int id) {
  return "Message " + std::to_string(id) + ": see you at eight, bring the snacks and a blanket";
}

// Runs of authors, a day row every 100 messages, replies, reactions and a poll now and then.
json chat(int pageSize) {
  static const char* people[] = {"ana", "bruno", "bench", "dara"};
  json items = json::array();
  for (int i = 0; i < kMessages; ++i) {
    const std::string who = people[(i / 3) % 4];
    const int day = 1 + i / 100;
    char at[32];
    std::snprintf(at, sizeof at, "2025-05-%02dT%02d:%02d:00Z", std::min(day, 28), 8 + (i % 100) / 10, (i % 10) * 5);
    json m = {{"id", i + 1},
              {"userId", who},
              {"author", {{"id", who}, {"name", who}}},
              {"body", body(i + 1)},
              {"createdAt", at}};
    if (i % 7 == 3) m["replyTo"] = {{"id", i}, {"author", "ana"}, {"excerpt", "What did everyone think?"}};
    if (i % 5 == 1) m["reactions"] = json::array({{{"emoji", "🔥"}, {"count", 2}, {"mine", false}}});
    if (i % 50 == 25)
      m["poll"] = {{"question", "Which night?"},
                   {"options", json::array({{{"label", "Friday"}, {"votes", 1}}, {{"label", "Saturday"}, {"votes", 2}}})},
                   {"myVote", nullptr},
                   {"totalVotes", 3}};
    items.push_back(std::move(m));
  }
  return {{"pageSize", pageSize},
          {"inbox", json::array({{{"id", 7}, {"name", "Film club"}, {"memberCount", 4}}})},
          {"details", {{"7", {{"id", 7}, {"name", "Film club"}, {"members", json::array()}}}}},
          {"messages", {{"7", items}}}};
}

struct ChatBench {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  ui::Tester t{{.size = {1920, 1080}}};

  std::unique_ptr<bl::fake::StandaloneFakeService> apart;

  enum class Service { here, apart };
  explicit ChatBench(int pageSize, Service where = Service::here) {
    if (where == Service::apart) {
      const auto served = folders.root / "served";
      std::filesystem::create_directories(served);
      std::ofstream(served / "state.json") << json{{"circles", chat(pageSize)}}.dump();
      apart = std::make_unique<bl::fake::StandaloneFakeService>(BL_FAKE_SERVICE_BIN, served.string());
      bl::useServiceAt(folders.root / "home", apart->origin());
    } else {
      bl::useFakeService(folders.root / "home", svc);
      bl::fake::installCircleRoutes(svc, chat(pageSize), {{"id", "bench"}, {"name", "Bench"}},
                                    [](const bl::fake::RecordedRequest&) { return true; });
    }
    bl::AppStorage::resetForTest();
    bl::CircleCache::resetForTest();
    bl::AppLifecycle::resetForTest();
    bl::test::signInViewer("bench");
    auto route = ui::pageRoute({.builder = [](ui::Context&) {
      return ui::make<bl::CircleChatScreen>(bl::CircleChatArgs{.circleId = 7, .name = "Film club"});
    }});
    t.mount(bl::Themed(bl::AppTheme::dark(),
                       ui::make<bl::DesktopShell>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                            ui::NavigatorOptions{.initialRoutes = {route}})))));
    until([&] { return t.exists(ui::find::text(body(kMessages))); });
  }
  ~ChatBench() {
    t.mount(ui::Nothing());
    t.pump();
    bl::ApiClient::resetForTest();
    bl::test::signOutViewer();
    bl::CircleCache::resetForTest();
    bl::AppStorage::resetForTest();
  }
  // Frames and the loop, the clock standing, until done (or 2 000 turns).
  void until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
  }
  ui::Offset listCentre() { return t.center(ui::find::byKey(ui::Key("messages"))); }
};

void BM_CircleChatWheel2000(benchmark::State& state) {
  bench::FrameTally frames;
  for (auto _ : state) {
    ChatBench b(1000);
    // The earlier page: from the head of the list, where its button stands.
    for (int i = 0; i < 4000 && !b.t.exists(ui::find::text("Earlier messages")); ++i) {
      b.t.scroll(b.listCentre(), {0, -40});
      b.t.pump(16);
    }
    for (int i = 0; i < 20; ++i) {  // built ahead is not yet in view: on to the very head
      b.t.scroll(b.listCentre(), {0, -40});
      b.t.pump(16);
    }
    b.t.tap(ui::find::text("Earlier messages"));
    b.until([&] { return b.t.exists(ui::find::text(body(1000))) &&
                         !b.t.exists(ui::find::byKey(ui::Key("chat-earlier"))); });
    // The first frames (fonts, glyphs) are not counted; then the wheel runs foot to head.
    for (int i = 0; i < 4000 && !b.t.exists(ui::find::text(body(kMessages))); ++i) {
      b.t.scroll(b.listCentre(), {0, 40});
      b.t.pump(16);
    }
    b.frames(60);
    // What the fast passes left for idle turns (rows built ahead, rows let go) ends first.
    base::runUntil([] { return !ui::IdleWork::pending(); }, 10'000);
    const ui::Offset at = b.listCentre();
    for (int f = 0; f < 3000 && !b.t.exists(ui::find::text(body(1))); ++f) {
      const ui::PointerEvent e = bench::wheelEvent(b.t, at, -3);
      const double c0 = threadCpuMs();
      b.t.stage().dispatchPointer(e, 0);
      b.t.pump(16);
      const double used = threadCpuMs() - c0;
      if (getenv("BL_BENCH_FRAMES") && used > 4) {
        const ui::FrameStats& st = b.t.stage().lastFrame();
        fprintf(stderr, "frame %d %.2f ms: built %d, laid out %d, painted %d, repainted %.0fx%.0f, shifted %d\n", f,
                used, st.built, st.laidOut, st.painted, st.repainted.width, st.repainted.height, st.shifted);
      }
      frames.add(used);
      base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - used)));
    }
  }
  state.counters["messages"] = kMessages;
  state.counters["frames"] = frames.frames;
  frames.report(state);
}
BENCHMARK(BM_CircleChatWheel2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CircleChatUnchangedPoll(benchmark::State& state) {
  // The service's usual page of the newest 40, built by the service's own process.
  ChatBench b(40, ChatBench::Service::apart);
  b.frames(120);
  b.clock->advance(5000);
  b.frames(60);
  double worst = 0, sum = 0;
  int ticks = 0, asked = 0;
  for (auto _ : state) {
    const double c0 = threadCpuMs();
    b.clock->advance(5000);
    // The poll's exchange starts in the timer's turn and ends turns later, on the answer.
    base::runUntil([] { return bl::ApiClient::exchangesUnderWay() > 0; }, 5000);
    base::runUntil([] { return bl::ApiClient::exchangesUnderWay() == 0; }, 5000);
    const double used = threadCpuMs() - c0;
    if (b.t.stage().needsFrame()) ++asked;
    worst = std::max(worst, used);
    sum += used;
    ++ticks;
    b.t.pump(0);
  }
  state.counters["ticks"] = ticks;
  state.counters["max_tick_cpu_ms"] = worst;
  state.counters["mean_tick_cpu_ms"] = ticks ? sum / ticks : 0;
  state.counters["frames_asked"] = asked;
  state.counters["tick_budget_ms"] = 1;
}
BENCHMARK(BM_CircleChatUnchangedPoll)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
