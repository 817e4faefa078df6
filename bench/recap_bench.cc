// The party's recap at 1920x1080: paging the deck of the party card and 12 moments by its
// arrows, each frame's work against 4 ms; and saving the party card, as the time of its
// off-screen paint and encoding over the time of encoding the same pixels alone.
#include <benchmark/benchmark.h>

#include "bench/thread_cpu.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/watch_party/recap/party_card_message.h"
#include "features/watch_party/recap/party_recap_screen.h"
#include "ui/image/capture.h"
#include "ui/image/png.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace {

using nlohmann::json;

using bench::threadCpuMs;

// Both benchmarks run on this answer: the deck gets it from the fake service under "recap", the
// saved card through PartyRecap::fromJson. The twelve moments fix the number of taps and the
// "cards" counter in BM_RecapDeckPaging, which are written by hand there, so the three change
// together.
json recap() {
  json people = json::array();
  for (int i = 0; i < 8; ++i) {
    // Watch time falls by one second a person, from 5 000 000 ms for u0 to 4 993 000 for u7, so no
    // two people tie on it. The ids matter too: u0 is the viewer signed in below, and the moments
    // refer to u1 and u2.
    people.push_back({{"id", "u" + std::to_string(i)}, {"name", "Person " + std::to_string(i)},
                      {"watchMs", 5'000'000 - i * 1000}, {"reactions", i}, {"messages", i * 2}, {"talkMs", 9000 * i}});
  }
  json moments = json::array();
  for (int m = 0; m < 12; ++m) {
    json chat = json::array();
    for (int l = 0; l < 8; ++l) chat.push_back({{"name", "Person 1"}, {"body", "A line of the chat"}, {"userId", "u1"}});
    moments.push_back({{"pos", 60 * m}, {"cue", "What a moment that was"},
                       {"reactors", json::array({{{"userId", "u1"}, {"name", "Person 1"}, {"emoji", "😂"}, {"n", 3}},
                                                 {{"userId", "u2"}, {"name", "Person 2"}, {"emoji", "🔥"}, {"n", 3}}})},
                       {"chat", chat}});
  }
  return {{"code", "BENCH1"}, {"item", {{"contentId", 1}, {"title", "A Film to Page Through"}}}, {"runtimeMin", 100},
          {"film", {{"to", 3000}}}, {"people", people}, {"totals", {{"reactions", 40}, {"messages", 60}}},
          {"topEmojis", json::array({{{"emoji", "🔥"}, {"n", 9}}, {{"emoji", "😂"}, {"n", 5}}})}, {"moments", moments}};
}

// The condition never holds, so each turn gives the loop its 2 ms for answers and other waiting
// work, then pumps one frame of 16 ms. Nothing here is measured.
void settle(ui::Tester& t, int frames) {
  for (int i = 0; i < frames; ++i) {
    base::runUntil([] { return false; }, 2);
    t.pump(16);
  }
}

void BM_RecapDeckPaging(benchmark::State& state) {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  bl::useFakeService(folders.root / "home", svc);
  bl::AppStorage::resetForTest();
  bl::test::signInViewer("u0");
  svc.on("GET", "/svc/api/watch-party/BENCH1/recap").json({{"recap", recap()}});
  double worst = 0, sum = 0;
  int frames = 0;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<bl::party::PartyRecapScreen>("BENCH1"); }});
    t.mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                 ui::NavigatorOptions{.initialRoutes = {route}}))));
    // The button's text tells that the recap has arrived and the deck is built. Loading and the 60
    // frames after it stay out of the figures.
    t.pumpUntil([&] { return t.exists(ui::find::text("Save image")); }, 0);
    settle(t, 60);
    // The "Next card" arrow, 8 inside the right edge of the 560-wide column.
    const ui::Offset next{1920.0 / 2 + 280 - 28, (48 + 1080.0 - 68) / 2};
    // The tap point is x = 960 + 280 - 28 = 1212 and y = (48 + 1012) / 2 = 530, which holds for
    // this window size alone. Twelve taps lead from the first of the thirteen cards to the last,
    // each followed by 24 frames, or 384 ms of frame time.
    for (int card = 0; card < 12; ++card) {
      t.tapAt(next);
      for (int f = 0; f < 24; ++f) {
        // This is the thread's CPU time, so waiting does not count. The tap comes before the first
        // reading and is not in the figure; the frames that follow it are.
        const double c0 = threadCpuMs();
        t.pump(16);
        const double used = threadCpuMs() - c0;
        worst = std::max(worst, used);
        sum += used;
        ++frames;
        // The loop gets what is left of the 16 ms, outside the measured part: a frame of 3.5 ms
        // leaves 12, as the fraction is cut off, and one of 20 ms leaves 0.
        base::runUntil([] { return false; }, std::int64_t(std::max(0.0, 16 - used)));
      }
    }
    // Taking the screen down needs a frame of its own, while the tester and the service still
    // exist.
    t.mount(ui::Nothing());
    t.pump();
  }
  state.counters["cards"] = 13;
  state.counters["max_frame_cpu_ms"] = worst;
  state.counters["mean_frame_cpu_ms"] = frames ? sum / frames : 0;
  state.counters["frame_budget_ms"] = 4;
  bl::test::signOutViewer();
  bl::AppStorage::resetForTest();
}
BENCHMARK(BM_RecapDeckPaging)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RecapSaveOverEncode(benchmark::State& state) {
  auto r = std::make_shared<const bl::party::PartyRecap>(bl::party::PartyRecap::fromJson(recap()));
  // The window is half the card's 1080x1620 in each direction. FittedBox scales the card for the
  // window, while the boundary inside it keeps the full size for the capture.
  ui::Tester t({.size = {540, 810}});
  ui::GlobalKey key;
  t.mount(ui::FittedBox({}, ui::CaptureBoundary(key, ui::Sized({.width = 1080, .height = 1620},
                                                               ui::make<bl::party::PartyCard>(r, nullptr, nullptr,
                                                                                               std::nullopt)))));
  t.pump();
  double saving = 0, encoding = 0;
  for (auto _ : state) {
    // From a to b is the paint and one encoding, from b to c the encoding of the same image again.
    // The difference is therefore the cost of the paint, and a ratio of 1.25 means that it takes a
    // quarter of an encoding. This is wall time, unlike the paging figures.
    auto a = std::chrono::steady_clock::now();
    ui::ImageRef shot = ui::renderOffscreen(key, 1);
    benchmark::DoNotOptimize(ui::encodePng(*shot));
    auto b = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ui::encodePng(*shot));
    auto c = std::chrono::steady_clock::now();
    saving += std::chrono::duration<double, std::milli>(b - a).count();
    encoding += std::chrono::duration<double, std::milli>(c - b).count();
  }
  state.counters["save_ms"] = saving / double(state.iterations());
  state.counters["encode_ms"] = encoding / double(state.iterations());
  state.counters["ratio"] = encoding > 0 ? saving / encoding : 0;
}
BENCHMARK(BM_RecapSaveOverEncode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
