/*
 * Runs the two text parsers over tables of inputs, then checks the season choice and the episode
 * steps on small hand-made lists. The table loops print the input text on failure, so a broken row
 * can be found. The episode paths are plain strings and no file is opened.
 */
#include "features/player/data/episode_numbering.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(EpisodeLabels, SeasonAndEpisodeFromText) {
  // A match needs an "s" part with digits followed by an "e" part with digits, which is why
  // "Episode 4" and "2x03" give nothing.
  const std::pair<const char*, std::optional<SeasonEpisode>> cases[] = {
      {"S02E03", SeasonEpisode{2, 3}},
      {"s1e2", SeasonEpisode{1, 2}},
      {"Show.S01.E02.720p.mkv", SeasonEpisode{1, 2}},
      {"S01 - E02", SeasonEpisode{1, 2}},
      {"Season 2 Episode 10", SeasonEpisode{2, 10}},
      {"season_2_ep_10", SeasonEpisode{2, 10}},
      {"season 03 episode 0012", SeasonEpisode{3, 12}},
      {"S2E10", SeasonEpisode{2, 10}},
      {"S00E00", SeasonEpisode{0, 0}},
      {"Episode 4", std::nullopt},
      {"2x03", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseEpisodeLabel(text), want) << text;
  EXPECT_EQ(parseEpisodeLabel(std::nullopt), std::nullopt);
}

TEST(EpisodeLabels, FileRanges) {
  struct Case {
    const char* name;
    const char* label;
    std::optional<FileEpisodeRange> range;
  };
  // The first row has no numbers in its name, so the label decides; the last row finds none in
  // either.
  const Case cases[] = {
      {"Show.mkv", "S01E07", FileEpisodeRange{7, 7}},
      {"Show.S01E09E10.mkv", "", FileEpisodeRange{9, 10}},
      {"Show.S01E09-E14", "", FileEpisodeRange{9, 9}},
      {"Show.S01E01-E02.mkv", "", FileEpisodeRange{1, 2}},
      {"Show.S01E01-02.mkv", "", FileEpisodeRange{1, 2}},
      {"Show.S01E03-E06.mkv", "", FileEpisodeRange{3, 6}},
      {"Show.S01E05-E03.mkv", "", FileEpisodeRange{5, 5}},
      {"Show.S01E01-1080p.mkv", "", FileEpisodeRange{1, 1}},
      {"Show.mkv", "Episode 3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fileEpisodes(c.name, c.label), c.range) << c.name;
}

TEST(SeasonVariants, KeepTheEncodeAndFindNeighbours) {
  // Season 2 lists its 480p variant first, so simply taking the first candidate would fail the
  // checks below. Season 3 is left out on purpose for the missing-season case.
  std::vector<SeasonVariantView> variants = {
      {"s1-1080-hevc", "Season 1 1080p HEVC", 1}, {"s2-480-h264", "Season 2 480p x264", 2},
      {"s2-720-hevc", "Season 2 720p HEVC", 2},   {"s2-1080-hevc", "Season 2 1080p HEVC", 2},
      {"s4-720", "Season 4 720p x264", 4},
  };
  EXPECT_EQ(seasonVariantKeyFor(variants, 2, "s1-1080-hevc"), "s2-1080-hevc");
  // An unknown key gives no encode to keep, so the ranking decides: 720p HEVC ranks 1, ahead of
  // 480p x264 at 2 and 1080p HEVC at 3.
  EXPECT_EQ(seasonVariantKeyFor(variants, 2, "gone"), "s2-720-hevc");
  EXPECT_EQ(seasonVariantKeyFor(variants, 3, "s1-1080-hevc"), "s1-1080-hevc");
  std::vector<SeasonVariantView> distinct = {variants[0], variants[1], variants[4]};
  EXPECT_EQ(seasonNeighbour(variants, distinct, "s1-1080-hevc", 1)->key, "s2-1080-hevc");
  // The step goes to the next season in the list, so 2 is followed by 4.
  EXPECT_EQ(seasonNeighbour(variants, distinct, "s2-720-hevc", 1)->key, "s4-720");
  EXPECT_EQ(seasonNeighbour(variants, distinct, "s4-720", 1), std::nullopt);
  EXPECT_EQ(seasonNeighbour(variants, distinct, "s1-1080-hevc", -1), std::nullopt);
  EXPECT_EQ(seasonNeighbour(variants, distinct, "gone", 1), std::nullopt);
}

TEST(LocalEpisodes, IdentityAndSteps) {
  EXPECT_EQ(localEpisodeIdentity("S01E05"), (LocalEpisodeIdentity{"local:S01", 5}));
  EXPECT_EQ(localEpisodeIdentity("S1E5"), (LocalEpisodeIdentity{"local:S1", 5}));
  // The label must match as a whole and in upper case; even a trailing newline has to make it
  // fail.
  for (const char* bad : {"s01e05", "S01E05 ", "S01E05\n", "Show S01E05"})
    EXPECT_EQ(localEpisodeIdentity(bad), std::nullopt) << bad;
  LocalEpisodeRun run({{"S01E01", "/a", "A"}, {"S01E02", "/b", "B"}}, 0);
  auto next = run.step(1);
  // An assertion that ends the test here keeps the lines below from dereferencing an empty
  // optional.
  ASSERT_TRUE(next);
  EXPECT_EQ(next->current().path, "/b");
  EXPECT_EQ(&next->episodes(), &run.episodes());  // the list is shared
  EXPECT_EQ(next->step(1), std::nullopt);
  EXPECT_EQ(run.step(-1), std::nullopt);
  EXPECT_EQ(LocalEpisodeRun({{"S01E01", "/a", "A"}}, 0).step(1), std::nullopt);
}

}  // namespace
}  // namespace bl
