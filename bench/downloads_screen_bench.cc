// The Downloads screen with 500 downloads (finished films, series of ten
// episodes, paused and failed ones) as a table at 1920x1080: 60 rounds of its
// 900 ms live refresh while 50 paused ".part" files grow, so every round
// re-reads the engine and rebuilds. Each frame's work against 4 ms; the
// refresh's own work on the loop (reading the list, merging and grouping the
// records) is reported beside it.
#include <benchmark/benchmark.h>

#include "bench/frame_work.h"
#include "bench/thread_cpu.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/json/json.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/download_queue.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/engine/desktop_download_engine.h"
#include "features/download/screen/downloads_screen.h"
#include "features/shell/desktop_shell.h"
#include "platform/prefs/prefs.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using Clock = std::chrono::steady_clock;

using bench::threadCpuMs;

// Every tenth of 500 is exactly 50, so the kGrowing limit is reached at i = 490 and cuts nothing
// off. Raising kDownloads alone would leave the number of growing files at 50.
constexpr int kDownloads = 500;
constexpr int kGrowing = 50;

// Stored tasks and records; every tenth a paused one with a ".part" on disk.
void seed(const fs::path& dir) {
  fs::create_directories(dir);
  Json tasks = Json::array();
  Json meta = Json::object();
  int paused = 0;
  for (int i = 0; i < kDownloads; ++i) {
    const std::string id = "dt_" + std::to_string(i);
    // Every third download is an episode, and 30 consecutive numbers share a show. Show 0 takes i
    // = 0, 3, ... 27, which are ten episodes numbered 1, 4, ... 28; the last show, from i = 480,
    // gets seven.
    const bool series = i % 3 == 0;
    const std::string name = series ? "Show." + std::to_string(i / 30) + ".S01E" + std::to_string(i % 30 + 1) + ".mkv"
                                    : "Film." + std::to_string(i) + ".2020.1080p.mkv";
    bl::TransferStatus status = bl::TransferStatus::complete;
    // Paused is tested before failed, so a number that fits both, such as 170, is paused. That
    // leaves 50 paused, 27 failed and 423 complete. A failed download gets no file on disk, while
    // a complete one gets a single byte under its final name.
    if (i % 10 == 0 && paused < kGrowing) {
      status = bl::TransferStatus::paused;
      ++paused;
      std::ofstream(dir / (name + ".part")).put('x');
    } else if (i % 17 == 0) {
      status = bl::TransferStatus::failed;
    } else {
      std::ofstream(dir / name).put('x');
    }
    tasks.push_back({{"id", id},
                     {"url", "http://127.0.0.1:9/f"},
                     {"dir", dir.string()},
                     {"name", name},
                     {"status", bl::transferStatusCode(status)},
                     {"progress", status == bl::TransferStatus::complete ? 100 : 10},
                     {"t", 1000 + i}});
    // Episodes of one show share a contentId, which is what lets them be grouped, while each film
    // has its own. The ranges do not meet: shows run from 1000 to 1016 and films start at 5001.
    // The label pads the episode to two digits, so i = 3 is S01E04 here but S01E4 in the file
    // name.
    bl::DownloadMeta m{.contentId = series ? 1000 + i / 30 : 5000 + i,
                       .title = series ? "Show " + std::to_string(i / 30) : "Film " + std::to_string(i),
                       .isSeries = series,
                       .episodeLabel = series ? std::optional("S01E" + std::string(i % 30 + 1 < 10 ? "0" : "") +
                                                              std::to_string(i % 30 + 1))
                                              : std::nullopt,
                       .sizeBytes = 1'500'000'000,
                       .channelId = 7,
                       .messageId = i};
    // Keyed by the task's id, so that a record can be matched to its transfer.
    meta[id] = m.toJson();
  }
  auto prefs = bl::AppStorage::prefs();
  prefs->setString(bl::DesktopDownloadEngine::kPrefsKey, tasks.dump());
  prefs->setString(bl::DownloadMetaStore::kKey, meta.dump());
}

void BM_DownloadsScreenLiveRefresh500(benchmark::State& state) {
  bl::test::TestFolders folders;
  base::ScopedFakeClock clock;
  bl::AppStorage::resetForTest();
  const fs::path dir = folders.root / "Downloads" / "Brisalune";
  seed(dir);
  // Comes after seed, so that the manager starts with the stored tasks and records already in
  // place.
  base::runUntil(bl::DownloadManager::ensureReady());
  base::drainLoop();

  bench::FrameTally frames;
  double worstLoop = 0;
  for (auto _ : state) {
    ui::Stage stage;
    stage.setWindow({1920, 1080});
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<bl::DownloadsScreen>(); }});
    stage.setRoot(bl::Themed(bl::AppTheme::dark(),
                             ui::make<bl::DesktopShell>(true, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                                  ui::NavigatorOptions{.initialRoutes = {route}})))));
    // The first load and its frames (fonts and glyphs) are not counted.
    for (int i = 0; i < 120; ++i) {
      // Answers that are ready are delivered first, then the time moves on, then the frame shows
      // the result. The measured loop below keeps the same order.
      base::drainLoop();
      clock->advance(16);
      stage.frame(clock->nowMs());
    }
    // The files start at one byte, as seed wrote them. Each round adds 1,000,000, so the first
    // gives 1,000,001 and the last 60,000,001. resize_file extends a file without writing its
    // contents, and this happens outside the timed spans.
    std::uintmax_t grown = 1;
    for (int round = 0; round < 60; ++round) {
      grown += 1'000'000;
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".part") fs::resize_file(entry.path(), grown);
      // 57 frames of 16 ms are 912 ms, just over the 900 ms period; 56 would be 896 and could
      // leave a round without a refresh.
      for (int f = 0; f < 57; ++f) {  // one poll period in 16 ms frames
        // The loop's work and the frame's are timed apart. The clock's step belongs to this first
        // span, so whatever it sets off counts as loop work and not against the frame.
        const double l0 = threadCpuMs();
        base::drainLoop();
        clock->advance(16);
        worstLoop = std::max(worstLoop, threadCpuMs() - l0);
        const double c0 = threadCpuMs();
        stage.frame(clock->nowMs());
        const double used = threadCpuMs() - c0;
        frames.add(used);
        // Tells of frames from half the 4 ms budget upwards, to show which point of a refresh
        // costs most.
        if (getenv("BL_BENCH_FRAMES") && used > 2) fprintf(stderr, "round %d frame %d %.2f ms\n", round, f, used);
      }
    }
    // Takes the screen down and lets the loop settle while the stage, the fake clock and the
    // download singletons are all still there.
    stage.setRoot(ui::Nothing());
    stage.frame(clock->nowMs());
    base::drainLoop();
  }
  state.counters["downloads"] = kDownloads;
  frames.report(state);
  state.counters["max_loop_work_cpu_ms"] = worstLoop;
  // The engine goes first and the loop is drained, so that what it still had queued runs before
  // the manager and the queue are reset.
  bl::DesktopDownloadEngine::resetForTest();
  base::drainLoop();
  bl::DownloadManager::resetForTest();
  bl::DownloadQueue::resetForTest();
  bl::DownloadLocation::resetForTest();
  bl::AppStorage::resetForTest();
}
// One iteration is already 60 x 57 = 3,420 measured frames.
BENCHMARK(BM_DownloadsScreenLiveRefresh500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
