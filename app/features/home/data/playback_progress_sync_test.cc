// The progress sync against the fake service on the fake clock: the outbox,
// its back-off and drop rules, the account tag and the refresh.
#include <limits>
#include <set>

#include "features/home/data/playback_progress_sync.h"

#include "features/home/data/watch_progress_test_fixture.h"

namespace bl {
namespace {

using base::Json;

// Runs the sync against a fake service, fake preferences and a fake clock. A test first stores an
// outbox and scripts the service's answers, because startAs signs in, starts the sync and lets its
// first refresh and drain finish before it returns. After that the test records positions or moves
// the clock, and checks the requests that went out against the titles still pending.
class ProgressSyncTest : public WatchProgressTest {
 protected:
  // Signs "A" in and starts the sync; its first refresh reads an empty list.
  void startAs(const std::string& id = "A") {
    signIn(id);
    // The sign-in comes first so that the refresh made at start has an account; without one it
    // would complete at once and send nothing.
    sync().start();
    settle();
  }
  std::size_t writes() const { return progress->writes().size(); }
  // The next attempt comes exactly `seconds` after now.
  void expectAttemptAfter(std::int64_t seconds) {
    const std::size_t before = writes();
    // Stopping one millisecond short pins the wait from below, and the last millisecond pins it
    // from above. A failed ASSERT leaves only this helper, so a calling loop carries on with its
    // next wait.
    clock->advance(seconds * 1000 - 1);
    base::drainLoop();
    ASSERT_EQ(writes(), before) << "early, before " << seconds << " s";
    clock->advance(1);
    ASSERT_TRUE(reached("POST", fake::ProgressRoutes::kList, before + 1)) << "none after " << seconds << " s";
    // The answer must be handled before returning, since the next wait is armed only once this
    // attempt has failed.
    settle();
  }
  // An outbox the previous run left, made `ageMs` ago.
  void storeOutbox(const std::string& account, Json ops, std::int64_t synced = 0) {
    // Writes the stored form directly, so it has to run before startAs. The empty known list means
    // that no title counts as already seen on the service.
    prefs()->setString(PlaybackProgressSync::kOutboxKey,
                       Json({{"account", account}, {"ops", ops}, {"known", Json::array()}, {"synced", synced}}).dump());
  }
  Json writeOp(std::int64_t id, std::int64_t ageMs) {
    return {{"k", "p"}, {"b", {{"contentId", id}, {"position", 100}, {"duration", 6000}}}, {"t", wallNow() - ageMs}};
  }
  Json removalOp(std::int64_t ageMs) { return {{"k", "d"}, {"t", wallNow() - ageMs}}; }
};

TEST_F(ProgressSyncTest, AFinishedEpisodeLeavesTheListGainsItsMarkAndPostsOnce) {
  startAs();
  RecordArgs ep{.contentId = 7,
                .title = "Show",
                .seasonKey = "s1",
                .episodeIndex = 2,
                .episodeLabel = "S01E03",
                .position = 300,
                .duration = 600};
  // Position 300 of 600 must be sent before 590 is recorded. The outbox holds one operation per
  // title, so without the settle in between the second position could replace the first and only
  // one post would go out.
  record(ep);
  settle();
  ep.position = 590;
  record(ep);
  settle();
  EXPECT_FALSE(cw().entryFor(7));
  // The entry has to be gone from the stored list too, or it would come back at the next start.
  EXPECT_EQ(Json::parse(*prefs()->getString(ContinueWatching::kKey)), Json::array());
  EXPECT_TRUE(watched().isWatched(7, "s1", 2, "S01E03"));
  auto posts = progress->writes();
  ASSERT_EQ(posts.size(), 2u);
  // The whole body is compared, so it also shows that a fresh operation carries no ageMs and that
  // absent artwork is sent as null.
  EXPECT_EQ(posts[1].json(),
            Json({{"contentId", 7},
                  {"position", 590},
                  {"duration", 600},
                  {"seasonKey", "s1"},
                  {"episodeIndex", 2},
                  {"episodeLabel", "S01E03"},
                  {"payload", {{"title", "Show"}, {"poster", nullptr}, {"backdrop", nullptr}, {"fileKey", nullptr}}}}));
  EXPECT_TRUE(sync().pendingTitles().empty());
}

TEST_F(ProgressSyncTest, FailuresBackOffFrom20sTo600sAndASuccessStartsAgainAt20s) {
  // Seven refusals cover the first attempt and six retries; the seventh retry succeeds, which
  // makes the 8 writes counted below. The waits double from 20 to 320, and the next would be 640
  // but is capped at 600.
  progress->writesAnswer({503, 503, 503, 503, 503, 503, 503});
  startAs();
  record({.contentId = 1, .title = "F", .position = 100, .duration = 6000});
  ASSERT_TRUE(reached("POST", fake::ProgressRoutes::kList, 1));
  settle();
  for (std::int64_t seconds : {20, 40, 80, 160, 320, 600, 600}) expectAttemptAfter(seconds);
  EXPECT_TRUE(sync().pendingTitles().empty());
  EXPECT_EQ(writes(), 8u);

  // One more failure after the success must wait 20 s again, not 600, which shows that the failure
  // count was reset.
  progress->writesAnswer({503});
  record({.contentId = 1, .title = "F", .position = 200, .duration = 6000});
  ASSERT_TRUE(reached("POST", fake::ProgressRoutes::kList, 9));
  settle();
  expectAttemptAfter(20);
  EXPECT_EQ(progress->writes().back().json()["position"], 200);
}

TEST_F(ProgressSyncTest, OfflinePositionsLeaveOnlyTheLatestForATitle) {
  startAs();
  svc.on("POST", fake::ProgressRoutes::kList).status(503);
  for (int p = 100; p <= 150; p += 10) {
    record({.contentId = 1, .title = "F", .position = p, .duration = 6000});
    settle();
  }
  EXPECT_EQ(sync().pendingTitles(), std::vector<std::int64_t>{1});
  progress->writesAnswer({});
  const std::size_t before = writes();
  // 600 s is the longest back-off, so this advance reaches the next retry however many failures
  // came before it.
  clock->advance(600'000);
  ASSERT_TRUE(reached("POST", fake::ProgressRoutes::kList, before + 1));
  settle();
  // Six positions were recorded offline, yet a single write with the last one, 150, empties the
  // outbox.
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(progress->writes().back().json()["position"], 150);
}

TEST_F(ProgressSyncTest, A404DropsOneOperationAndTheNextGoesAtOnce) {
  storeOutbox("A", {{"1", writeOp(1, 1000)}, {"2", writeOp(2, 1000)}});
  progress->writesAnswer({404});
  startAs();
  auto posts = progress->writes();
  // The second title goes out though the test never advances the clock: a 404 concerns one title
  // and starts no back-off.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].json()["contentId"], 1);
  EXPECT_EQ(posts[1].json()["contentId"], 2);
  EXPECT_TRUE(sync().pendingTitles().empty());
}

TEST_F(ProgressSyncTest, A429StopsTheDrainAndKeepsTheOperations) {
  storeOutbox("A", {{"1", writeOp(1, 1000)}, {"2", writeOp(2, 1000)}});
  progress->writesAnswer({429});
  startAs();
  EXPECT_EQ(writes(), 1u);
  EXPECT_EQ(sync().pendingTitles(), (std::vector<std::int64_t>{1, 2}));
  // The retry begins with title 1 again and, now that it succeeds, goes on to title 2: one refused
  // write plus two accepted ones gives 3.
  expectAttemptAfter(20);
  settle();
  EXPECT_EQ(writes(), 3u);
}

TEST_F(ProgressSyncTest, OldOperationsTellTheirAgeAndOperationsPast30DaysAreDropped) {
  const std::int64_t thirtyDays = PlaybackProgressSync::kMaxAgeMs;
  // The ages sit on both sides of each limit: 45 s is past the 30 s age note and 10 s is not,
  // while exactly 30 days is still sent and one millisecond more is dropped. A removal gives its
  // age in the query, a write in its body. For the smallest 64-bit time, a plain now minus time
  // would overflow and could pass for a fresh operation.
  storeOutbox("A", {{"5", removalOp(45'000)},
                    {"6", removalOp(10'000)},
                    {"7", writeOp(7, 45'000)},
                    {"8", writeOp(8, thirtyDays + 1)},
                    {"9", writeOp(9, thirtyDays)},
                    // A time no clock gives: older than any limit, not a fresh write.
                    {"10",
                     {{"k", "p"},
                      {"b", {{"contentId", 10}, {"position", 100}, {"duration", 6000}}},
                      {"t", std::numeric_limits<std::int64_t>::min()}}}});
  startAs();
  auto removals = progress->removals();
  ASSERT_EQ(removals.size(), 2u);
  EXPECT_EQ(removals[0].path, "/svc/api/watch-progress/5");
  EXPECT_EQ(removals[0].query, "ageMs=45000");
  EXPECT_EQ(removals[1].path, "/svc/api/watch-progress/6");
  EXPECT_EQ(removals[1].query, "");
  auto posts = progress->writes();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].json()["contentId"], 7);
  EXPECT_EQ(posts[0].json()["ageMs"], 45'000);
  EXPECT_EQ(posts[1].json()["contentId"], 9);
  EXPECT_TRUE(sync().pendingTitles().empty());
}

TEST_F(ProgressSyncTest, AnotherAccountsQueueIsNeverSent) {
  // What A left on disk is not read for B.
  storeOutbox("A", {{"1", writeOp(1, 1000)}});
  // This refusal is meant for B's own write below; it keeps that operation pending until C signs
  // in.
  progress->writesAnswer({503});
  startAs("B");
  EXPECT_EQ(writes(), 0u);
  // B queues while offline, then C signs in on this device.
  record({.contentId = 2, .title = "F", .position = 100, .duration = 6000});
  settle();
  ASSERT_EQ(writes(), 1u);
  ASSERT_EQ(sync().pendingTitles(), std::vector<std::int64_t>{2});
  signIn("C");
  settle();
  EXPECT_TRUE(sync().pendingTitles().empty());
  progress->writesAnswer({});
  // Well past B's 20 s retry, so an unchanged count shows that the retry went away together with
  // the queue.
  clock->advance(600'000);
  settle();
  EXPECT_EQ(writes(), 1u);
  EXPECT_EQ(sync().account(), "C");
}

TEST_F(ProgressSyncTest, SignOutDiscardsTheOutboxAndNothingIsQueuedUntilTheNextViewer) {
  // The refusal keeps the operation in the outbox, so there is a stored key for the sign-out to
  // remove.
  progress->writesAnswer({503});
  startAs();
  record({.contentId = 2, .title = "F", .position = 100, .duration = 6000});
  settle();
  ASSERT_TRUE(prefs()->containsKey(PlaybackProgressSync::kOutboxKey));
  base::runUntil(ContinueWatching::clearLocal());
  EXPECT_FALSE(sync().account());
  EXPECT_FALSE(prefs()->containsKey(PlaybackProgressSync::kOutboxKey));
  record({.contentId = 3, .title = "F", .position = 100, .duration = 6000});
  EXPECT_TRUE(sync().pendingTitles().empty());
}

TEST_F(ProgressSyncTest, RefreshPushesNewerLocalPlacesAndMergesTheServiceList) {
  // The last sync was 5 s ago; since then two titles were watched here.
  storeOutbox("A", Json::object(), wallNow() - 5000);
  // Both titles are recorded before the sync starts, so they are not queued as they happen and can
  // reach the service only through the comparison made by the refresh.
  record({.contentId = 1, .title = "F1", .position = 100, .duration = 6000});
  clock->advance(1000);
  record({.contentId = 2, .title = "F2", .position = 200, .duration = 6000});
  auto item = [](Json id, std::int64_t position, const char* at) {
    return Json{{"contentId", id}, {"position", position}, {"duration", 6000}, {"updatedAt", at}};
  };
  Json upNext = {{"contentId", 3},
                 {"position", 0},
                 {"duration", 0},
                 {"seasonKey", "s1"},
                 {"episodeIndex", "4"},
                 {"updatedAt", "2099-01-01T00:00:00Z"},
                 {"payload", {{"seriesTitle", "Show"}}}};
  // Title 1 is absent here, but its local time is later than the last sync, so it is pushed rather
  // than taken as removed elsewhere. Title 2 is listed with a time from 2020 and loses to the
  // local place. Its id is a string, as is the episode index of title 3, so both forms must be
  // read.
  Json first = {item("2", 50, "2020-01-01T00:00:00Z"), upNext};
  Json second = {item(1, 100, "2099-01-01T00:00:00Z"), item(2, 200, "2099-01-01T00:00:00Z"), upNext};
  svc.on("GET", fake::ProgressRoutes::kList).json({{"items", first}}).then().json({{"items", second}});
  startAs();
  // Title 2's place on the service is older; title 1 is newer than the last sync.
  std::set<std::int64_t> pushed;
  for (const auto& p : progress->writes()) pushed.insert(p.json()["contentId"].get<std::int64_t>());
  EXPECT_EQ(pushed, (std::set<std::int64_t>{1, 2}));
  // The list is read a second time after the push, and that second answer is the one merged in.
  EXPECT_EQ(progress->reads().size(), 2u);
  ASSERT_TRUE(cw().entryFor(3));
  EXPECT_TRUE(cw().entryFor(3)->isUpNext());
  EXPECT_EQ(cw().entryFor(3)->title, "Show");
  EXPECT_EQ(cw().entryFor(1)->position, 100);
  EXPECT_EQ(cw().entryFor(2)->position, 200);
}

TEST_F(ProgressSyncTest, ATitleMissingFromAShortListWasRemovedElsewhere) {
  Json items = Json::array();
  auto item = [](std::int64_t id) {
    return Json{{"contentId", id}, {"position", 100}, {"duration", 6000}, {"updatedAt", "2020-01-01T00:00:00Z"}};
  };
  for (int id = 1; id <= 20; ++id) items.push_back(item(id));
  progress->list(items);
  startAs();
  ASSERT_TRUE(cw().entryFor(20));
  // A full list of 20 that lacks a known title proves nothing.
  items.erase(items.end() - 1);
  items.push_back(item(21));
  progress->list(items);
  base::runUntil(sync().refresh());
  EXPECT_TRUE(cw().entryFor(20));
  // A list of 19 does.
  items.erase(items.end() - 1);
  progress->list(items);
  base::runUntil(sync().refresh());
  EXPECT_FALSE(cw().entryFor(20));
  EXPECT_TRUE(cw().entryFor(19));
}

TEST_F(ProgressSyncTest, AStaleAnswerLetsTheServicesPlaceWin) {
  progress->writesAnswer({}, "stale");
  progress->list({{{"contentId", 1}, {"position", 40}, {"duration", 6000}, {"updatedAt", "2020-01-01T00:00:00Z"}}});
  startAs();
  record({.contentId = 1, .title = "F", .position = 900, .duration = 6000});
  settle();
  // The service's 40 wins although its time is far older than the local 900, so the stale answer
  // overrides the usual comparison by time.
  ASSERT_TRUE(base::runUntil([&] { return cw().entryFor(1) && cw().entryFor(1)->position == 40; }, 5000));
}

TEST_F(ProgressSyncTest, ARefusedWatchedMarkIsUndone) {
  progress->watchedWritesAnswer(500);
  startAs();
  // The task is kept rather than awaited, so the next line sees the mark before the service has
  // answered.
  auto marking = sync().setWatched(4, 1, "S01E02", "s1", true);
  EXPECT_TRUE(watched().isWatched(4, "s1", 1, "S01E02"));
  EXPECT_FALSE(base::runUntil(marking));
  EXPECT_FALSE(watched().isWatched(4, "s1", 1, "S01E02"));

  progress->watchedWritesAnswer(200);
  EXPECT_TRUE(base::runUntil(sync().setWatched(4, 1, "S01E02", "s1", true)));
  auto put = svc.requests("PUT", "/svc/api/watch-progress/episodes/4").back();
  EXPECT_EQ(put.json(),
            Json({{"seasonKey", "s1"}, {"episodeIndex", 1}, {"episodeLabel", "S01E02"}, {"watched", true}}));
  // The service's rows replace the title's.
  progress->watched(4, {{{"seasonKey", "s1"}, {"episodeIndex", 0}}});
  base::runUntil(sync().refreshWatched(4));
  // Episode 1, marked just above, is gone because the service's rows replace the local ones
  // instead of being added to them.
  EXPECT_EQ(watched().rows(4), (WatchedRows{{"s1", 0, std::nullopt, std::nullopt}}));
}

TEST_F(ProgressSyncTest, AWatchedReadOverlappingAMarkOfTheTitleIsNotApplied) {
  startAs();
  auto& held = svc.on("GET", "/svc/api/watch-progress/episodes/4")
                   .json({{"items", {{{"seasonKey", "s1"}, {"episodeIndex", 0}}}}})
                   .hold();
  auto reading = sync().refreshWatched(4);
  // The read must already be at the service before the mark is made; otherwise the two would not
  // overlap.
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  EXPECT_TRUE(base::runUntil(sync().setWatched(4, 1, "S01E02", "s1", true)));
  // The mark has finished by the time this answer arrives, so looking only for writes still
  // running would miss the overlap. Applying the answer would put episode 0 in place of the new
  // mark on episode 1.
  held.release();
  base::runUntil(reading);
  EXPECT_EQ(watched().rows(4), (WatchedRows{WatchedEpisode::finished("s1", 1, "S01E02")}));
}

}  // namespace
}  // namespace bl
