// The continue-watching store: recording rules, resume places, merging and
// its stored list.
#include "features/home/data/continue_watching.h"

#include "features/home/data/continue_item.h"
#include "features/home/data/watch_progress_test_fixture.h"

namespace bl {
namespace {

using base::Json;

// The index counts from 0 and the label from 1, so index 2 gives "S01E03" with file key "10:2".
// Each index gets its own file key, which lets a lookup by file alone tell episodes apart.
RecordArgs episode(std::int64_t id, std::int64_t index, std::int64_t position, std::int64_t duration,
                   std::string key = "s1") {
  return {.contentId = id,
          .title = "Show",
          .seasonKey = key,
          .episodeIndex = index,
          .episodeLabel = "S01E0" + std::to_string(index + 1),
          .position = position,
          .duration = duration,
          .fileKey = "10:" + std::to_string(index)};
}

// Leaves season key, index and label unset, the three things isFilm() checks, so these records get
// the film tail.
RecordArgs film(std::int64_t id, std::int64_t position, std::int64_t duration) {
  return {.contentId = id, .title = "Film " + std::to_string(id), .position = position, .duration = duration};
}

// A missing key parses to JSON null, which keeps "nothing stored" distinct from a stored empty
// array.
Json storedList(WatchProgressTest&) {
  return Json::parse(AppStorage::prefs()->getString(ContinueWatching::kKey).value_or("null"));
}

using ContinueWatchingTest = WatchProgressTest;

TEST(ContinueRules, TailsAndRemainingLabels) {
  struct Tail {
    std::int64_t duration, plain, film;
  };
  // The film tails for 2700 and 6000 are 8% of the duration (216 and 480). At 9000 that share
  // would be 720 but the tail stops at 600, and at 600 it would be 48 but the tail is 60.
  for (const Tail& t : {Tail{600, 60, 60}, Tail{2700, 90, 216}, Tail{6000, 90, 480}, Tail{9000, 90, 600}}) {
    EXPECT_EQ(ContinueWatching::tailFor(t.duration), t.plain) << t.duration;
    EXPECT_EQ(ContinueWatching::tailFor(t.duration, true), t.film) << t.duration;
  }
  struct Label {
    std::int64_t left;
    std::string text;
  };
  // Minutes round up: 30 s shows as 1m, and 5430 s, which is 90.5 minutes, as 1h 31m. Whole hours
  // drop the minutes part.
  for (const Label& l : {Label{30, "1m left"}, Label{3600, "1h left"}, Label{5430, "1h 31m left"}, Label{0, ""}}) {
    ContinueEntry e;
    e.duration = 6000;
    e.position = 6000 - l.left;
    EXPECT_EQ(e.remainingLabel(), l.text) << l.left;
  }
  // Position and duration stay 0, so with a season key and index set this is an up-next entry. Its
  // label must win over the empty text that 0 s left gives above.
  ContinueEntry up;
  up.seasonKey = "s1";
  up.episodeIndex = 4;
  EXPECT_EQ(up.remainingLabel(), "Up next");
  // Artwork text made only of spaces counts as absent, so the second choice is used.
  EXPECT_EQ(continueArtwork(std::string("  "), std::string("/p.jpg")), "/p.jpg");
  EXPECT_EQ(continueArtwork(std::nullopt, std::nullopt), "");
}

TEST_F(ContinueWatchingTest, FinishedTitlesLeaveTheListAndFilmsUseTheLongerTail) {
  std::vector<ContinueEntry> reported;
  cw().onReport = [&](const ContinueEntry& e) { reported.push_back(e); };
  record(episode(1, 0, 300, 600));
  record(episode(1, 0, 590, 600));  // 10 s left of a 60 s tail
  EXPECT_FALSE(cw().entryFor(1));
  // The emptied list is written as [], so the key itself stays in storage.
  EXPECT_EQ(storedList(*this), Json::array());
  // The finishing record is reported too, although it takes the entry off the list.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].position, 590);
  EXPECT_TRUE(reported[1].episodes.empty());
  ASSERT_TRUE(base::runUntil([&] { return watched().isWatched(1, "s1", 0, "S01E01"); }, 5000));

  // Both titles have 400 s left of 6000. That is inside the film tail of 480 but well outside the
  // episode tail of 90, so only the film leaves the list.
  record(film(2, 5600, 6000));  // 400 s left of a 480 s film tail
  record(episode(3, 0, 5600, 6000));
  EXPECT_FALSE(cw().entryFor(2));
  ASSERT_TRUE(cw().entryFor(3));
  EXPECT_EQ(cw().entryFor(3)->position, 5600);
}

TEST_F(ContinueWatchingTest, ATickNearTheStartKeepsTheResumePointUnlessTheViewerSought) {
  record(episode(1, 0, 1800, 2700));
  int notes = 0;
  auto sub = cw().listen([&] { ++notes; });
  record(episode(1, 0, 10, 2700));
  record(episode(1, 0, 14, 2700));
  EXPECT_EQ(cw().entryFor(1)->position, 1800);
  // The same place twice writes once.
  record(episode(1, 0, 1800, 2700));
  // Covers all three records since listening began: the two early ticks and the repeat of 1800
  // must neither change the list nor notify.
  EXPECT_EQ(notes, 0);
  auto seek = episode(1, 0, 20, 2700);
  seek.deliberate = true;
  record(seek);
  EXPECT_EQ(cw().entryFor(1)->position, 20);
  EXPECT_EQ(storedList(*this)[0]["position"], 20);
  // Half the duration bounds the guard for short titles.
  record(film(2, 100, 150));
  // Half of 150 is 75, so 30 still falls in the guarded stretch and the saved 100 stays.
  record(film(2, 30, 150));
  EXPECT_EQ(cw().entryFor(2)->position, 100);
  // Texts that need escaping keep their form in the stored list.
  record({.contentId = 4, .title = "Say \"hi\"\n\\ \x01 Ã©", .position = 100, .duration = 6000, .fileKey = "a\"b"});
  // The stored text comes from a separate writer than toJson, so the two are compared after
  // parsing. Index 0 is title 4 because the latest record goes to the front.
  EXPECT_EQ(storedList(*this)[0], cw().entryFor(4)->toJson());
  // A position of 14 s or less is never stored.
  record(film(3, 14, 6000));
  EXPECT_FALSE(cw().entryFor(3));
}

TEST_F(ContinueWatchingTest, AnotherEpisodeMovesTheOldPlaceIntoAMarkAndBack) {
  record(episode(1, 2, 600, 2700));
  // A different episode may start at 20 s without a deliberate seek; the guard on 1800 above
  // concerned a single episode.
  record(episode(1, 3, 20, 2700));
  auto e = cw().entryFor(1);
  EXPECT_EQ(e->episodeIndex, 3);
  ASSERT_TRUE(e->markAt("2@s1"));
  EXPECT_EQ(*e->markAt("2@s1"), (EpisodeMark{600, 2700, "10:2"}));
  EXPECT_EQ(storedList(*this)[0]["episodes"], Json({{"2@s1", {600, 2700, "10:2"}}}));
  EXPECT_EQ(storedList(*this)[0], cw().entryFor(1)->toJson());

  EXPECT_EQ(cw().positionFor(1, 2, "s1"), 600);
  EXPECT_EQ(cw().positionFor(1, 5, "s1"), 0);  // no mark for that episode
  // With no index or season given, the file key alone finds episode 2's mark, even though the
  // entry now stands at episode 3.
  EXPECT_EQ(cw().positionFor(1, std::nullopt, std::nullopt, "10:2"), 600);
  EXPECT_EQ(*cw().markFor(1, 2, "s1"), (EpisodeMark{600, 2700, "10:2"}));

  record(episode(1, 2, 700, 2700));
  e = cw().entryFor(1);
  EXPECT_EQ(e->episodeIndex, 2);
  // An episode's place lives either in the entry or in a mark. Returning to episode 2 takes its
  // mark away and turns episode 3's place into one.
  EXPECT_FALSE(e->markAt("2@s1"));
  EXPECT_TRUE(e->markAt("3@s1"));
}

TEST_F(ContinueWatchingTest, ResumePlacesHonourTheFileAndTheHandOver) {
  // 89 s left (of an 80 s tail): the file starts from the beginning; 90 s left resumes.
  record(episode(1, 0, 711, 800));
  // With 89 s left the title is not finished, since its tail is 80, so the entry stays listed.
  // Resuming asks for at least 90 s left, hence 0 here and 710 below.
  EXPECT_EQ(cw().positionFor(1, std::nullopt, std::nullopt, "10:0"), 0);
  auto back = episode(1, 0, 710, 800);
  back.deliberate = true;
  record(back);
  EXPECT_EQ(cw().positionFor(1, std::nullopt, std::nullopt, "10:0"), 710);
  // The saved place belongs to another file.
  EXPECT_EQ(cw().positionFor(1, std::nullopt, std::nullopt, "2:2"), 0);

  // The saved place is in season s1, so a 300 returned for s2 can come only from the hand-over.
  cw().handOver(1, 4, "s2", 300);
  clock->advance(60'000);
  EXPECT_EQ(cw().positionFor(1, 5, "s2"), 0);    // another episode leaves it in place
  EXPECT_EQ(cw().positionFor(1, 4, "s2"), 300);  // and this one takes it
  // A hand-over is used once. With it gone and nothing saved for this episode, the answer is 0.
  EXPECT_EQ(cw().positionFor(1, 4, "s2"), 0);
  cw().handOver(1, 4, "s2", 300);
  clock->advance(121'000);
  EXPECT_EQ(cw().positionFor(1, 4, "s2"), 0);
}

TEST_F(ContinueWatchingTest, TheListKeepsTwentyTitlesNewestFirst) {
  for (int id = 1; id <= 21; ++id) {
    record(film(id, 100, 6000));
    // Moves time on so that no two titles are recorded at the same moment and the newest-first
    // order has no ties.
    clock->advance(1);
  }
  ASSERT_EQ(cw().entries()->size(), 20u);
  EXPECT_EQ(cw().entries()->front().contentId, 21);
  EXPECT_FALSE(cw().entryFor(1));
  EXPECT_EQ(storedList(*this).size(), 20u);
}

TEST_F(ContinueWatchingTest, MergeKeepsAStartedUpNextEpisodeAndTakesStaleAnswers) {
  record(episode(1, 5, 900, 2700));
  record(film(2, 1000, 6000));
  const std::int64_t old = cw().entryFor(2)->updatedAt - 60'000;
  ContinueEntry upNext;
  upNext.contentId = 1;
  upNext.title = "Show";
  upNext.seasonKey = "s1";
  upNext.episodeIndex = 5;
  // Puts the up-next entry more than 33 hours after the older one, so it is also newer than the
  // local place. It still must not replace 900 with 0, because it names the same episode.
  upNext.updatedAt = old + 120'000'000;
  ContinueEntry older;
  older.contentId = 2;
  older.title = "Film 2";
  older.position = 300;
  older.duration = 6000;
  older.updatedAt = old;

  base::runUntil(cw().mergeRemote({upNext, older}, {}, {}));
  EXPECT_EQ(cw().entryFor(1)->position, 900);
  EXPECT_EQ(cw().entryFor(2)->position, 1000);

  // The same older entry that just lost now wins, because its id is in the stale set.
  base::runUntil(cw().mergeRemote({older}, {2}, {}));
  EXPECT_EQ(cw().entryFor(2)->position, 300);
  base::runUntil(cw().mergeRemote({}, {}, {1}));
  EXPECT_FALSE(cw().entryFor(1));
}

TEST_F(ContinueWatchingTest, ClearLocalRemovesOnlyContinueKeys) {
  record(film(1, 100, 6000));
  prefs()->setString("bl:continue:A:v1", "[]");
  // Lacks the colon that ends the "bl:continue:" prefix, so it must survive the clear.
  prefs()->setString("bl:continued", "kept");
  prefs()->setString("other", "kept");
  base::runUntil(ContinueWatching::clearLocal());
  EXPECT_TRUE(cw().entries()->empty());
  EXPECT_FALSE(prefs()->containsKey("bl:continue:v1"));
  EXPECT_FALSE(prefs()->containsKey("bl:continue:A:v1"));
  EXPECT_TRUE(prefs()->containsKey("bl:continued"));
  EXPECT_TRUE(prefs()->containsKey("other"));
}

TEST_F(ContinueWatchingTest, OneBadStoredEntryCostsOnlyItself) {
  const std::int64_t t = wallNow();
  // The fractional position is cut to 100, while the number given as a title is the wrong kind and
  // drops entry 2 alone.
  Json list = Json::array({
      {{"contentId", 1}, {"title", "A"}, {"position", 100.7}, {"duration", 6000}, {"updatedAt", t}},
      {{"contentId", 2}, {"title", 5}, {"position", 100}, {"duration", 6000}, {"updatedAt", t}},
      {{"contentId", 3}, {"title", "C"}, {"position", 100}, {"duration", 6000}, {"updatedAt", t - 1}},
  });
  prefs()->setString(ContinueWatching::kKey, list.dump());
  base::runUntil(cw().load());
  ASSERT_EQ(cw().entries()->size(), 2u);
  EXPECT_EQ(cw().entryFor(1)->position, 100);
  EXPECT_TRUE(cw().entryFor(3));

  record(film(4, 200, 6000));
  Json stored = storedList(*this);
  // Two loaded entries plus the new film: the next write leaves the bad entry out of storage for
  // good.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0]["contentId"], 4);
  EXPECT_EQ(stored[2]["contentId"], 3);
}

// A stored list this large is parsed on a worker, so the load is in flight for a while.
Json bigList(std::int64_t now) {
  Json list = Json::array();
  for (int id = 1; id <= 20; ++id) {
    Json marks = Json::object();
    // Fills every title to the 200-mark limit with indexes 0 to 199. The entry's own index of 300
    // lies outside them, so no mark doubles its place.
    for (int i = 0; i < 200; ++i) marks[std::to_string(i) + "@season-" + std::to_string(id)] = {100, 2000, "1:1"};
    list.push_back({{"contentId", id},
                    {"title", "T"},
                    {"seasonKey", "season-" + std::to_string(id)},
                    {"episodeIndex", 300},
                    {"position", 100},
                    {"duration", 2000},
                    {"updatedAt", now - id},
                    {"episodes", marks}});
  }
  return list;
}

TEST_F(ContinueWatchingTest, APositionRecordedWhileTheListLoadsSurvivesTheLoad) {
  prefs()->setString(ContinueWatching::kKey, bigList(wallNow() - 1000).dump());
  auto loading = cw().load();
  // The load must still be running here, or the record below would not overlap it.
  ASSERT_FALSE(loading.done());
  record(film(99, 500, 6000));
  base::runUntil(loading);
  EXPECT_EQ(cw().entries()->front().contentId, 99);
  EXPECT_TRUE(cw().entryFor(1));
  Json stored = storedList(*this);
  // Twenty stored titles plus the new one make 21, so the merged list is trimmed back to the limit
  // before it is written.
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored[0]["contentId"], 99);
}

TEST_F(ContinueWatchingTest, ASignOutWhileTheListLoadsKeepsTheLeavingViewersList) {
  prefs()->setString(ContinueWatching::kKey, bigList(wallNow()).dump());
  auto loading = cw().load();
  ASSERT_FALSE(loading.done());
  base::runUntil(ContinueWatching::clearLocal());
  // The overtaken load still has to complete. Clearing raised the generation, so what it read is
  // dropped and the list is not filled again.
  base::runUntil(loading);
  EXPECT_TRUE(cw().entries()->empty());
  EXPECT_FALSE(prefs()->containsKey(ContinueWatching::kKey));
}

}  // namespace
}  // namespace bl
