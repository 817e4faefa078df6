// Recording a playback position every 10 s into a full continue-watching list
// (20 titles with 200 episode marks each), the preference write included.
// Goal: under 1 ms per record.
#include <benchmark/benchmark.h>

#include <string>

#include "base/async/clock.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/home/data/continue_watching.h"
#include "platform/prefs/prefs.h"

namespace {

// Builds the list that the benchmark merges in before timing. Each entry is stamped one unit older
// than the one before it, so title 1 is the newest and the order matches the times.
std::vector<bl::ContinueEntry> fullList(std::int64_t now) {
  std::vector<bl::ContinueEntry> list;
  for (int id = 1; id <= 20; ++id) {
    bl::ContinueEntry e;
    e.contentId = id;
    e.title = "A series of some length " + std::to_string(id);
    e.poster = "/p/abcdefabcdef" + std::to_string(id) + ".jpg";
    e.seasonKey = "s1";
    e.episodeIndex = 250;
    e.episodeLabel = "S01E251";
    e.fileKey = "1001:" + std::to_string(id);
    e.position = 600;
    e.duration = 2700;
    e.updatedAt = now - id;
    // Marks cover episodes 0 to 199 while the entry stands at 250, so the episode being recorded
    // has no mark among them.
    for (int i = 0; i < 200; ++i)
      e.episodes.emplace_back(std::to_string(i) + "@s1", bl::EpisodeMark{1200, 2700, "1001:" + std::to_string(i)});
    list.push_back(std::move(e));
  }
  return list;
}

void BM_RecordIntoAFullList(benchmark::State& state) {
  bl::test::TestFolders folders;
  base::ScopedFakeClock clock;
  bl::AppStorage::resetForTest();
  bl::ContinueWatching::resetForTest();
  auto& cw = bl::ContinueWatching::instance();
  auto merging = cw.mergeRemote(fullList(clock->wallMs()), {}, {});
  // Drives the position: 600, 610 and so on up to 2390 of 2700, then back to 600 after 180
  // records.
  std::int64_t tick = 0;
  std::int64_t title = 0;
  for (auto _ : state) {
    // Stays short of the tail, so no title finishes and leaves the list.
    const std::int64_t position = 600 + (tick++ % 180) * 10;
    title = title % 20 + 1;  // each record moves another title to the front
    auto recording = cw.record({.contentId = title,
                                .title = "A series of some length " + std::to_string(title),
                                .poster = "/p/abcdefabcdef" + std::to_string(title) + ".jpg",
                                .seasonKey = "s1",
                                .episodeIndex = 250,
                                .episodeLabel = "S01E251",
                                .position = position,
                                .duration = 2700,
                                .fileKey = "1001:" + std::to_string(title)});
    // Moving the fake clock is kept out of the measured time; it sets each record 10 s after the
    // last.
    state.PauseTiming();
    clock->advance(10'000);
    state.ResumeTiming();
  }
  // Guards the result: had titles or episode marks dropped out, the time would be that of a
  // shorter list.
  if (cw.entries()->size() != 20 || cw.entries()->front().episodes.size() != 200 || cw.dirty())
    state.SkipWithError("the list did not stay full");
  // Only reported beside the time; a slower run doesn't fail here.
  state.counters["goal_ms"] = 1.0;
  bl::ContinueWatching::resetForTest();
}
BENCHMARK(BM_RecordIntoAFullList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
