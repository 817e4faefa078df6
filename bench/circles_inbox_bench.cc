// The circles inbox with 10 000 circles and chats at 1920x1080, in two panes,
// scrolled by the wheel from top to bottom: each frame's work against 4 ms.
// The inbox comes from the device's cache; the service is not reachable.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "base/async/clock.h"
#include "bench/frame_work.h"
#include "bench/thread_cpu.h"
#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/circle/circles_screen.h"
#include "features/circle/data/circle_cache.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/idle_work.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace {

using bench::threadCpuMs;

constexpr int kCircles = 10'000;

std::vector<bl::CircleListItem> inbox() {
  std::vector<bl::CircleListItem> rows;
  for (int i = 0; i < kCircles; ++i) {
    bl::CircleListItem c;
    c.id = i + 1;
    // Three shapes of row take turns: i = 0 is a dm, i = 1 a circle with films, i = 2 a circle
    // without. Unread runs from 0 to 6, so one row in seven has none.
    c.kind = i % 3 == 0 ? "dm" : "circle";
    c.name = (i % 3 == 0 ? "Friend " : "Circle ") + std::to_string(i);
    c.unread = i % 7;
    c.lastAuthor = "Ana";
    c.lastPreview = "See you at eight, bring snacks " + std::to_string(i);
    c.lastAt = "2026-12-27T19:45:00Z";
    if (i % 3 == 1)
      for (int f = 0; f < 3; ++f) c.films.push_back({.id = f + 1, .title = "Film " + std::to_string(f)});
    // More than the three films listed above, so the count and the list differ in these rows.
    c.filmCount = i % 3 == 1 ? 5 : 0;
    rows.push_back(std::move(c));
  }
  return rows;
}

void BM_CirclesInboxWheel10000(benchmark::State& state) {
  bl::test::TestFolders folders;
  base::ScopedFakeClock clock;
  bl::AppStorage::resetForTest();
  bl::CircleCache::resetForTest();
  bl::test::signInViewer("bench");
  // The load is run to its end before the rows are saved, so the two do not overlap.
  base::runUntil(bl::CircleCache::instance().load());
  bl::CircleCache::instance().saveInbox(inbox());

  bench::FrameTally frames;
  for (auto _ : state) {
    ui::Tester t({.size = {1920, 1080}});
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<bl::CirclesScreen>(); }});
    t.mount(bl::Themed(bl::AppTheme::dark(),
                       ui::make<bl::DesktopShell>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                            ui::NavigatorOptions{.initialRoutes = {route}})))));
    // The cached inbox, the failed read and the first frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 120; ++i) {
      // The condition is never true, so the loop gets its full 2 ms before each frame.
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
    for (int f = 0; f < 900; ++f) {
      const ui::PointerEvent e = bench::wheelEvent(t, {160, 540}, 3);
      // The event is already built; the timed span holds its dispatch and the frame that follows.
      const double c0 = threadCpuMs();
      t.stage().dispatchPointer(e, 0);
      t.pump(16);
      const double used = threadCpuMs() - c0;
      frames.add(used);
      // Idle work gets what is left of a 16 ms frame, outside the timed span: 5 ms used leaves 11,
      // and 20 ms used leaves 0, as max keeps the wait from going negative.
      base::runUntil([] { return !ui::IdleWork::pending(); }, std::int64_t(std::max(0.0, 16 - used)));
    }
    // The page is taken down while the cache and storage it was built on still stand; they are
    // reset only after the loop.
    t.mount(ui::Nothing());
    t.pump();
  }
  state.counters["circles"] = kCircles;
  frames.report(state);
  bl::test::signOutViewer();
  bl::CircleCache::resetForTest();
  bl::AppStorage::resetForTest();
}
// The library's own time also spans mounting, the 120 uncounted frames and the idle turns; the
// tally holds only the 900 wheel frames.
BENCHMARK(BM_CirclesInboxWheel10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
