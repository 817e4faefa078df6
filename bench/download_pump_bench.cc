// One tick of the download pump with 500 queued downloads: reading the lanes,
// the season filter, walking the queue and arming the retry timer (nothing is
// claimed: every item waits for its retry or is held).
// Goal: under 1 ms per tick.
#include <benchmark/benchmark.h>

#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/json/json.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/download/data/download_queue.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/engine/desktop_download_engine.h"
#include "platform/prefs/prefs.h"

namespace {

// Builds the JSON text the queue is stored as. Nothing in it can be claimed: even items are held,
// and all of them have notBefore an hour (3,600,000 ms) after now. i % 5 spreads them over five
// shows, so 500 items make 100 for each.
std::string queueOf(int n, std::int64_t now) {
  base::Json list = base::Json::array();
  for (int i = 0; i < n; ++i) {
    bl::QueuedDownload q{.id = "q_" + std::to_string(now) + "_" + std::to_string(i),
                         .channelId = 7,
                         .messageId = i,
                         .fileName = "Show.S01E" + std::to_string(i) + ".1080p.mkv",
                         .sizeBytes = 1'500'000'000,
                         .contentId = 42 + i % 5,
                         .title = "Show " + std::to_string(i % 5),
                         .isSeries = true,
                         .queuedAt = now + i,
                         .attempts = 1,
                         .notBefore = now + 3'600'000,
                         .held = i % 2 == 0};
    list.push_back(q.toJson());
  }
  return list.dump();
}

void BM_PumpTickWith500Queued(benchmark::State& state) {
  bl::test::TestFolders folders;
  base::ScopedFakeClock clock;
  bl::AppStorage::resetForTest();
  // Stored before ensureReady, so that the queue is there when the manager starts. The times come
  // from the fake clock, which the timed loop does not advance, so the hour never runs out.
  bl::AppStorage::prefs()->setString(bl::DownloadQueue::kPendingKey, queueOf(500, clock->wallMs()));
  base::runUntil(bl::DownloadManager::ensureReady());
  // Lets work left over from the start finish, so the first tick does not pay for it.
  base::drainLoop();
  for (auto _ : state) {
    auto tick = bl::DownloadManager::pump();
    base::runUntil(tick);
  }
  // Read before the resets below. It should still say 500, which shows that the ticks claimed
  // nothing.
  state.counters["queued"] = static_cast<double>(bl::DownloadQueue::instance().pending().size());
  bl::DesktopDownloadEngine::resetForTest();
  base::drainLoop();
  bl::DownloadManager::resetForTest();
  bl::DownloadQueue::resetForTest();
  bl::DownloadLocation::resetForTest();
  bl::AppStorage::resetForTest();
}
BENCHMARK(BM_PumpTickWith500Queued)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
