/*
 * Exercises season matching and guide rows on small made-up seasons, without network or service.
 * The helpers build entries, maps and file views with uniform running times and sizes, so each
 * test changes just the value that should tip the choice of layout. Several tests then undo that
 * value and expect matching by number again. Results are mostly compared as lists of episode
 * numbers, which show at once where a split or merge shifted the files.
 */
#include "features/player/data/episode_meta_matching.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

// Omitting the title gives a distinct one without a part mark, so default entries are never merged
// with their neighbours.
EpisodeMeta entry(int n, std::optional<std::string> title = std::nullopt, std::int64_t seconds = 45 * 60,
                  bool soon = false) {
  EpisodeMeta m;
  m.season = 1;
  m.episode = n;
  m.title = title ? title : std::optional<std::string>("Ep title " + std::to_string(n) + " x");
  m.durationSeconds = seconds;
  m.still = "still" + std::to_string(n);
  m.comingSoon = soon;
  return m;
}

EpisodeMetaMap mapOf(const std::vector<EpisodeMeta>& entries) {
  EpisodeMetaMap map;
  for (const auto& e : entries) map[episodeMetaKey(e.season, e.episode)] = e;
  return map;
}

// The label is empty, so any episode number has to come from the name. The equal default sizes
// give a usable median that no file exceeds.
EpisodeFileView file(std::string name, std::optional<std::int64_t> ms = std::nullopt, std::int64_t size = 1000) {
  return {std::move(name), "", ms, size};
}

std::vector<EpisodeFileView> numbered(int from, int to, std::int64_t size = 1000) {
  std::vector<EpisodeFileView> out;
  for (int i = from; i <= to; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Show.S01E%02d.mkv", i);
    out.push_back(file(buf, std::nullopt, size));
  }
  return out;
}

// Keeps empty slots as nullopt, so a file without metadata stays visible in the comparison.
std::vector<std::optional<std::int64_t>> episodes(const EpisodeMetaMatch& match) {
  std::vector<std::optional<std::int64_t>> out;
  for (const auto& m : match) out.push_back(m ? std::optional<std::int64_t>(m->episode) : std::nullopt);
  return out;
}

TEST(EpisodeMetaMatching, ByNumberWithGapsAndJoins) {
  std::vector<EpisodeMeta> all;
  for (int i = 1; i <= 10; ++i) all.push_back(entry(i));
  auto map = mapOf(all);
  auto match = matchEpisodeMeta(numbered(1, 10), map, 1);
  ASSERT_EQ(match.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(match[i]->episode, i + 1);
  // Without episode 4 the nine entries still end at 10, so the season is no longer contiguous and
  // matching goes by number, leaving just the fourth file's slot empty.
  map.erase("1:4");
  EXPECT_FALSE(matchEpisodeMeta(numbered(1, 10), map, 1)[3]);

  auto files = numbered(3, 10);
  // Nine files now cover ten episodes. The highest number still equals the last entry, so neither
  // split nor merge applies and the first file joins two records.
  files.insert(files.begin(), file("Show.S01E01-E02.mkv"));
  all[0].title = "Pilot (Part 1)";
  all[1].title = "Pilot (Part 2)";
  auto joined = matchEpisodeMeta(files, mapOf(all), 1);
  EXPECT_EQ(joined[0]->title, "Pilot");
  EXPECT_EQ(joined[0]->durationSeconds, 90 * 60);
  EXPECT_EQ(joined[0]->still, "still1");
  // With only one title carrying a part mark there is no common base, so both titles are kept.
  all[1].title = "Other";
  EXPECT_EQ(matchEpisodeMeta(files, mapOf(all), 1)[0]->title, "Pilot (Part 1) / Other");
  EXPECT_EQ(matchEpisodeMeta(files, EpisodeMetaMap{}, 1), EpisodeMetaMatch(9));
}

TEST(EpisodeMetaMatching, LongPilotSplitOverTwoFiles) {
  std::vector<EpisodeMeta> all{entry(1, "Pilot", 90 * 60)};
  for (int i = 2; i <= 8; ++i) all.push_back(entry(i));
  auto files = numbered(1, 9);
  // Half of the 90-minute pilot is 45 minutes; 44 and 46 both lie within a quarter of that.
  files[0].durationMs = 44 * 60 * 1000;
  files[1].durationMs = 46 * 60 * 1000;
  auto match = matchEpisodeMeta(files, mapOf(all), 1);
  EXPECT_EQ(match[0]->title, "Pilot (Part 1)");
  EXPECT_EQ(match[1]->title, "Pilot (Part 2)");
  EXPECT_EQ(match[1]->durationSeconds, 45 * 60);
  EXPECT_EQ(episodes(match), (std::vector<std::optional<std::int64_t>>{1, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A second file far from half the pilot's length fails the split: files keep their numbers.
  files[1].durationMs = 20 * 60 * 1000;
  // 20 minutes is 25 away from the expected 45, beyond the allowed 11.25. By number, file 2 gets
  // episode 2 and file 9 has no entry.
  auto plain = matchEpisodeMeta(files, mapOf(all), 1);
  EXPECT_EQ(plain[1]->title, all[1].title);
  EXPECT_FALSE(plain[8]);
  // With part marks the halves need no running time.
  files[1].durationMs.reset();
  // The marks are found after a dot, in both the short and the long form, and are checked before
  // running time and size.
  files[1].name = "Show.S01E02.Pilot.Pt2.mkv";
  files[0].durationMs.reset();
  files[0].name = "Show.S01E01.Part.1.mkv";
  EXPECT_EQ(matchEpisodeMeta(files, mapOf(all), 1)[1]->title, "Pilot (Part 2)");
}

TEST(EpisodeMetaMatching, TwoPartPilotMergedInOneBigFile) {
  std::vector<EpisodeMeta> all{entry(1, "Pilot (Part 1)"), entry(2, "Pilot (Part 2)")};
  for (int i = 3; i <= 10; ++i) all.push_back(entry(i));
  auto files = numbered(1, 9);
  // Eight files of 1000 keep the median at 1000, so 2000 passes the 1.5 times limit and confirms
  // the merge.
  files[0].sizeBytes = 2000;
  auto match = matchEpisodeMeta(files, mapOf(all), 1);
  EXPECT_EQ(match[0]->title, "Pilot");
  EXPECT_EQ(match[0]->durationSeconds, 90 * 60);
  // The joined record keeps number 1, and the second file moves on to episode 3.
  EXPECT_EQ(episodes(match), (std::vector<std::optional<std::int64_t>>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
  files[0].sizeBytes = 1000;  // not big enough: matched by number instead
  EXPECT_EQ(matchEpisodeMeta(files, mapOf(all), 1)[1]->episode, 2);
}

TEST(EpisodeMetaMatching, UnnumberedFilesByPositionAndMemo) {
  std::vector<EpisodeMeta> all{entry(1), entry(2)};
  auto map = mapOf(all);
  std::vector<EpisodeFileView> files{file("first.mkv"), file("second.mkv"), file("third.mkv")};
  // Two entries are too few to judge long ones, so the files go by place and the third has none.
  EXPECT_EQ(episodes(matchEpisodeMeta(files, map, 1)), (std::vector<std::optional<std::int64_t>>{1, 2, std::nullopt}));
  EXPECT_EQ(matchedEpisodeMeta(&files, files, 1, map, 1)->episode, 2);
  // Positions just outside the list on either side give none instead of reading past the stored
  // result.
  EXPECT_EQ(matchedEpisodeMeta(&files, files, -1, map, 1), std::nullopt);
  EXPECT_EQ(matchedEpisodeMeta(&files, files, 3, map, 1), std::nullopt);
  EXPECT_EQ(_partOf("The Pilot, Part 2")->base, "The Pilot");
  EXPECT_EQ(_partOf("The Pilot: part 2")->part, 2);
  EXPECT_EQ(_partOf("The Pilot (1)")->part, 1);
  EXPECT_EQ(_partOf("(Part 1)"), std::nullopt);
}

TEST(EpisodeMetaMatching, ComingSoonRows) {
  auto rowsOf = [](const std::vector<EpisodeGuideRow>& rows) {
    std::vector<std::string> out;
    // Writes a file row as "f" and its index, and an announced row as "soon" and its episode
    // number, so row order can be compared as text.
    for (const auto& r : rows)
      out.push_back(r.index ? "f" + std::to_string(*r.index) : "soon" + std::to_string(r.soon->episode));
    return out;
  };
  auto map = mapOf({entry(1), entry(2), entry(3, std::nullopt, 0, true), entry(5, std::nullopt, 0, true)});
  // Files 2 and 3 have no metadata yet keep their rows; only announced episodes are added.
  EXPECT_EQ(rowsOf(withComingSoon(numbered(1, 3), mapOf({entry(1), entry(5, std::nullopt, 0, true)}), 1)),
            (std::vector<std::string>{"f0", "f1", "f2", "soon5"}));
  std::vector<EpisodeFileView> gap{file("S01E01"), file("S01E02"), file("S01E04")};
  EXPECT_EQ(rowsOf(withComingSoon(gap, map, 1)), (std::vector<std::string>{"f0", "f1", "soon3", "f2", "soon5"}));
  // Episode 2 is announced but lies inside the joined file, so it gets no row of its own.
  std::vector<EpisodeFileView> joined{file("S01E01-E02")};
  EXPECT_EQ(rowsOf(withComingSoon(joined, mapOf({entry(2, std::nullopt, 0, true)}), 1)),
            (std::vector<std::string>{"f0"}));
  // Without a season nothing can be looked up and the files are returned alone.
  EXPECT_EQ(rowsOf(withComingSoon(gap, map, std::nullopt)), (std::vector<std::string>{"f0", "f1", "f2"}));
  // Season 2 has no entries at all, which must not count as coming soon; season 1 fails because
  // some of its episodes are out.
  EXPECT_FALSE(seasonComingSoon(map, 2));
  EXPECT_FALSE(seasonComingSoon(map, 1));
  EXPECT_TRUE(seasonComingSoon(mapOf({entry(3, std::nullopt, 0, true)}), 1));
}

}  // namespace
}  // namespace bl
