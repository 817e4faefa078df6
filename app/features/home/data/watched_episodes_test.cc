// The watched-episode marks: label numbers, marks across season variants,
// limits and the service's rows.
#include "features/home/data/watched_episodes.h"

#include "features/home/data/watch_progress_test_fixture.h"

namespace bl {
namespace {

using base::Json;
using WatchedEpisodesTest = WatchProgressTest;

// Pins the label grammar. "S2 Ep5" fails at the p, where a digit is due, and "S2024E01" fails
// because a season takes at most three digits.
TEST(WatchedRules, LabelNumbers) {
  struct Case {
    std::optional<std::string> label;
    std::optional<EpisodeNumbers> numbers;
  };
  const Case cases[] = {
      {"S02E05", EpisodeNumbers{2, 5}}, {" s2 e5 ", EpisodeNumbers{2, 5}}, {"s02e005", EpisodeNumbers{2, 5}},
      {"2x05", std::nullopt},           {"S2 Ep5", std::nullopt},          {std::nullopt, std::nullopt},
      {"S2024E01", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(episodeNumbersOf(c.label), c.numbers) << c.label.value_or("(none)");
}

TEST_F(WatchedEpisodesTest, AMarkShowsOnAnotherVariantAndUnmarkClearsEveryVariant) {
  EXPECT_TRUE(base::runUntil(watched().mark(1, 2, "S01E03", "s1-1080")));
  EXPECT_TRUE(watched().isWatched(1, "s1-720", 7, "S01E03"));
  // The index is that of the marked row, but neither the season key nor the label agrees.
  EXPECT_FALSE(watched().isWatched(1, "s1-720", 2, "S01E04"));
  // Already a row there: nothing written.
  EXPECT_FALSE(base::runUntil(watched().mark(1, 2, "S01E03", "s1-1080")));
  // Watched by numbers only: another variant still gets its own row.
  EXPECT_TRUE(base::runUntil(watched().mark(1, 7, "S01E03", "s1-720")));
  EXPECT_EQ(watched().rows(1).size(), 2u);
  // A title id of 0 and an index of -1 are refused before memory is touched.
  EXPECT_FALSE(base::runUntil(watched().mark(0, 1, std::nullopt, "s1")));
  EXPECT_FALSE(base::runUntil(watched().mark(1, -1, std::nullopt, "s1")));

  // No row has the key "other" or the index 9, so both rows go by their numbers alone.
  EXPECT_TRUE(base::runUntil(watched().unmark(1, 9, "S01E03", "other")));
  EXPECT_TRUE(watched().rows(1).empty());
  // The title stays in the stored text with an empty episode list.
  EXPECT_EQ(Json::parse(*prefs()->getString(WatchedEpisodes::kKey)),
            Json::array({{{"contentId", 1}, {"episodes", Json::array()}}}));

  EXPECT_EQ(watched().progressOrWatched(0.4, 1, "s1", 0, std::nullopt), 0.4);
  base::runUntil(watched().mark(1, 0, std::nullopt, "s1"));
  EXPECT_EQ(watched().progressOrWatched(std::nullopt, 1, "s1", 0, std::nullopt), 1.0);
  EXPECT_EQ(watched().progressOrWatched(std::nullopt, 1, "s1", 1, std::nullopt), std::nullopt);
  EXPECT_FALSE(watched().isSeasonWatched(1, "s1", {}));
}

// One of the three episodes is marked beforehand, so setSeason adds two. Repeating it changes
// nothing and gives none, and the undo leaves just the row that was there at the start.
TEST_F(WatchedEpisodesTest, SeasonsChangeTogetherAndUndo) {
  const std::vector<GuideEpisode> season = {{0, "S01E01"}, {1, "S01E02"}, {2, "S01E03"}};
  base::runUntil(watched().mark(1, 1, "S01E02", "s1"));
  auto change = base::runUntil(watched().setSeason(1, season, "s1", true));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->added.size(), 2u);
  EXPECT_TRUE(watched().isSeasonWatched(1, "s1", season));
  EXPECT_FALSE(base::runUntil(watched().setSeason(1, season, "s1", true)));
  base::runUntil(watched().undoSeason(1, *change));
  EXPECT_EQ(watched().rows(1), (WatchedRows{WatchedEpisode::finished("s1", 1, "S01E02")}));
}

TEST_F(WatchedEpisodesTest, LimitsKeepTheNewestTitlesAndRows) {
  // With 61 titles against a limit of 60, title 1 is dropped and title 2 becomes the oldest.
  for (int id = 1; id <= 61; ++id) base::runUntil(watched().mark(id, 0, std::nullopt, "s1"));
  EXPECT_EQ(watched().titles().size(), 60u);
  EXPECT_EQ(watched().titles().front(), 2);

  WatchedRows many;
  for (int i = 0; i < 2000; ++i) many.push_back({"s1", i, std::nullopt, std::nullopt});
  base::runUntil(watched().replaceRemote(5, many));
  // The title is already full with indexes 0 to 1999, so the added s2 row pushes out index 0 and
  // index 1 moves to the front.
  base::runUntil(watched().mergeRemote(5, {{"s2", 0, std::nullopt, std::nullopt}}));
  ASSERT_EQ(watched().rows(5).size(), 2000u);
  EXPECT_EQ(watched().rows(5).front().episodeIndex, 1);
  EXPECT_EQ(watched().rows(5).back().seasonKey, "s2");
}

TEST_F(WatchedEpisodesTest, ServiceRowsReplaceOnlyWhenTheyDiffer) {
  base::runUntil(watched().mark(1, 0, std::nullopt, "s1"));
  base::runUntil(watched().mark(1, 1, std::nullopt, "s1"));
  int notes = 0;
  auto sub = watched().listen([&] { ++notes; });
  base::runUntil(
      watched().replaceRemote(1, {{"s1", 1, std::nullopt, std::nullopt}, {"s1", 0, std::nullopt, std::nullopt}}));
  // The same two places in another order are no change, so listeners hear nothing.
  EXPECT_EQ(notes, 0);
  base::runUntil(watched().replaceRemote(1, {{"s1", 1, std::nullopt, std::nullopt}}));
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(watched().rows(1).size(), 1u);
}

// The 4000 stored rows take over 40 bytes each, well past the 65,536 at which parseStored turns to
// a worker. That keeps load() pending long enough for a mark to be made in between.
TEST_F(WatchedEpisodesTest, MarksMadeWhileTheStoredOnesLoadAreKept) {
  Json list = Json::array();
  for (int id = 1; id <= 40; ++id) {
    Json rows = Json::array();
    for (int i = 0; i < 100; ++i) rows.push_back({{"seasonKey", "season-key"}, {"episodeIndex", i}});
    list.push_back({{"contentId", id}, {"episodes", rows}});
  }
  // This id is no integer, so the item is skipped and 40 titles remain of 41 items.
  list.push_back({{"contentId", "x"}, {"episodes", Json::array()}});
  prefs()->setString(WatchedEpisodes::kKey, list.dump());
  auto loading = watched().load();
  ASSERT_FALSE(loading.done());
  auto marking = watched().mark(3, 500, std::nullopt, "season-key");
  base::runUntil(loading);
  EXPECT_TRUE(base::runUntil(marking));
  // Index 500 is not among the stored 0 to 99, so the merge gives 101 rows. Being put last also
  // makes title 3 the newest.
  EXPECT_EQ(watched().rows(3).size(), 101u);
  EXPECT_EQ(watched().titles().size(), 40u);
  EXPECT_EQ(watched().titles().back(), 3);
}

}  // namespace
}  // namespace bl
