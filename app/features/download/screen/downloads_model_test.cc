// The Downloads screen's pure rules: readable titles, grouping, merged
// records, episode runs, row labels, column sets, retry countdowns, speeds and
// the removal question.
#include <gtest/gtest.h>

#include "features/download/screen/downloads_confirm.h"
#include "features/download/screen/downloads_live.h"
#include "features/download/screen/downloads_model.h"

namespace bl {
namespace {

// The fixed folder "/d" is what makes the episode paths below come out as "/d/a.mkv". The time
// decides the order only when a group lacks a label.
TransferTask task(std::string id, TransferStatus status, std::optional<std::string> name, std::int64_t at = 0) {
  return TransferTask{
      .id = std::move(id), .status = status, .fileName = std::move(name), .folder = "/d", .createdAt = at};
}

// Marks the record as a series, which localEpisodeRun requires.
DownloadMeta episode(std::int64_t contentId, std::optional<std::string> label, std::optional<std::string> title = {}) {
  return DownloadMeta{
      .contentId = contentId, .title = std::move(title), .isSeries = true, .episodeLabel = std::move(label)};
}

// Covers the three ways out of the function: a later year, a later noise word, and the cleaned
// text or the raw name when neither applies. "..." cleans to nothing, so it comes back unchanged.
TEST(PrettyDownloadTitle, ReadsReleaseNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"The.Matrix.1999.1080p.BluRay.x264.mkv", "The Matrix (1999)"},
      {"Show.Name.S02E05.720p.HDTV.x264.mkv", "Show Name"},
      {"Dune_Part_Two_2160p_WEB-DL.mp4", "Dune Part Two"},
      {"Alien - 1979.mkv", "Alien (1979)"},
      {"Film (2019).mkv", "Film (2019)"},
      {"1917.2019.1080p.mkv", "1917 (2019)"},  // a year at the very start does not count
      // Kept on purpose, and the engine's offline copies rely on it: the first later year wins,
      // even when it is part of the title.
      {"Blade Runner 2049 (2017) [1080p].mkv", "Blade Runner (2049)"},
      {"S01E02.mkv", "S01E02"},
      {"x264.mkv", "x264"},
      {"...", "..."},
      {"Movie", "Movie"},
  };
  for (auto [name, want] : cases) EXPECT_EQ(prettyDownloadTitle(name), want) << name;
}

// Tasks a, b and c share content id 7, while "lone" has no record. The group of three comes first
// because a is the first task in the list.
TEST(GroupDownloads, GroupsByTitleAndOrdersByEpisodeOrByTime) {
  std::vector<TransferTask> tasks{task("a", TransferStatus::complete, "S01E02.mkv", 30),
                                  task("lone", TransferStatus::running, "Some.Film.2001.mkv", 20),
                                  task("b", TransferStatus::running, "S01E01.mkv", 10),
                                  task("c", TransferStatus::complete, "S02E01.mkv", 40)};
  DownloadRecords records{
      {"a", episode(7, "S01E02")}, {"b", episode(7, "S01E01", "Night Rails")}, {"c", episode(7, "S02E01", "Other")}};
  records["a"].sizeBytes = 100;
  records["c"].sizeBytes = 50;
  auto groups = groupDownloads(tasks, records);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].title, "Night Rails");  // the first record with a title, in the given order
  // 100 from a plus 50 from c; b has no size and adds nothing.
  EXPECT_EQ(groups[0].bytes, 150);
  EXPECT_EQ(groups[0].unfinished, 1);
  std::vector<std::string> order;
  for (auto& t : groups[0].tasks) order.push_back(t.id);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(groups[1].contentId);  // no record: a group of its own titled from its file
  EXPECT_EQ(groups[1].title, "Some Film (2001)");

  // By time the order is b at 10, a at 30, c at 40, which equals the episode order, so this check
  // alone cannot tell the two sorts apart.
  records["a"].episodeLabel.reset();  // one label missing: oldest first
  groups = groupDownloads(tasks, records);
  order.clear();
  for (auto& t : groups[0].tasks) order.push_back(t.id);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
  // Moving a to 5 puts it ahead of b at 10, though b is the earlier episode. That shows time is in
  // use.
  tasks[0].createdAt = 5;
  groups = groupDownloads(tasks, records);
  EXPECT_EQ(groups[0].tasks.front().id, "a");

  auto collapsed = flattenDownloadGroups(groups, [](const DownloadGroup&) { return false; });
  ASSERT_EQ(collapsed.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<DownloadHeaderSpec>(collapsed[0]));
  EXPECT_TRUE(std::holds_alternative<DownloadFlatSpec>(collapsed[1]));
  // A header and three children for the series, plus one flat row for the lone film.
  EXPECT_EQ(flattenDownloadGroups(groups, [](const DownloadGroup&) { return true; }).size(), 5u);
}

TEST(MergedDownloadMeta, FillsOnlyWhatTheRecordLacks) {
  std::vector<TransferTask> tasks{
      task("kept", TransferStatus::complete, "a"), task("filled", TransferStatus::complete, "b"),
      task("bare", TransferStatus::complete, "c"), task("none", TransferStatus::complete, "d")};
  // One task per case: a record with its own poster, a record with gaps, side values with no
  // record, and neither.
  DownloadRecords records{{"kept", DownloadMeta{.posterUrl = "https://own"}}, {"filled", DownloadMeta{.title = "T"}}};
  std::map<std::string, std::string> posters{{"kept", "https://other"}, {"filled", "https://p"}, {"bare", "https://q"}};
  std::map<std::string, std::int64_t> sizes{{"filled", 9}};
  auto merged = mergedDownloadMeta(tasks, records, posters, sizes);
  EXPECT_EQ(merged["kept"].posterUrl, "https://own");
  EXPECT_EQ(merged["filled"].posterUrl, "https://p");
  EXPECT_EQ(merged["filled"].sizeBytes, 9);
  EXPECT_EQ(merged["filled"].title, "T");
  EXPECT_EQ(merged["bare"], (DownloadMeta{.posterUrl = "https://q"}));
  // Callers can rely on the absence of an entry, so an empty record must not be added for such a
  // task.
  EXPECT_FALSE(merged.contains("none"));
}

TEST(LocalEpisodeRun, RunsThroughTheFinishedEpisodesOfASeries) {
  // Listed out of order on purpose: the run has to come from the labels and not from the positions
  // here. "late" is unfinished and "odd" has a label that is not exact.
  std::vector<TransferTask> tasks{
      task("e3", TransferStatus::complete, "c.mkv", 3), task("e1", TransferStatus::complete, "a.mkv", 1),
      task("e2", TransferStatus::complete, "b.mkv", 2), task("late", TransferStatus::running, "d.mkv", 4),
      task("odd", TransferStatus::complete, "e.mkv", 5)};
  DownloadRecords records{{"e1", episode(7, "S01E01")},
                          {"e2", episode(7, "S01E02")},
                          {"e3", episode(7, "S02E01")},
                          {"late", episode(7, std::nullopt)},
                          {"odd", episode(7, "S02E02x")}};
  auto groups = groupDownloads(tasks, records);  // the unlabelled one lists the group by time
  auto run = localEpisodeRun(tasks[0], groups, records);
  ASSERT_TRUE(run);
  // The task asked about is e3. The run sorts to S01E01, S01E02, S02E01, which puts it at index 2.
  EXPECT_EQ(run->index, 2u);
  ASSERT_EQ(run->episodes().size(), 3u);
  EXPECT_EQ(run->episodes()[0].path, "/d/a.mkv");
  EXPECT_EQ(run->episodes()[2].label, "S02E01");
  EXPECT_FALSE(localEpisodeRun(tasks[3], groups, records));  // still downloading
  EXPECT_FALSE(localEpisodeRun(tasks[4], groups, records));  // something after the episode number
  // The label is exact and the task finished, but the record is not marked as a series, so there
  // is still no run.
  DownloadRecords film{{"e1", DownloadMeta{.contentId = 8, .episodeLabel = "S01E01"}}};
  EXPECT_FALSE(localEpisodeRun(tasks[1], groupDownloads({tasks[1]}, film), film));
}

TEST(RowFacts, TimeLeftRoundsAtTheUnitEdges) {
  const std::pair<double, const char*> cases[] = {
      {59.4, "59s left"}, {59.6, "1 min left"}, {3599, "60 min left"}, {3600, "1.0 hr left"}, {36000, "10 hr left"}};
  for (auto [seconds, want] : cases) {
    RowFacts f{.status = TransferStatus::running,
               .expectedBytes = 1'000'000'000,
               .bytesDone = 0,
               .speed = 1'000'000'000 / seconds};
    EXPECT_EQ(f.etaLabel(), want) << seconds;
  }
  // With a speed of 0 there is no time to work out, so both labels are absent rather than zero or
  // endless.
  RowFacts still{.status = TransferStatus::running, .expectedBytes = 100, .speed = 0};
  EXPECT_FALSE(still.etaLabel());
  EXPECT_FALSE(still.speedLabel());
  // A speed left over from before the pause must not be shown.
  RowFacts paused{.status = TransferStatus::paused, .expectedBytes = 100, .speed = 5};
  EXPECT_FALSE(paused.speedLabel());
  // Reconnecting: the last speed measured and the time worked from it are gone.
  RowFacts stalled{.status = TransferStatus::running,
                   .stage = "Retrying…",
                   .retrying = true,
                   .expectedBytes = 1'000'000,
                   .bytesDone = 10,
                   .speed = 100'000};
  EXPECT_FALSE(stalled.speedLabel());
  EXPECT_FALSE(stalled.etaLabel());
  EXPECT_EQ(stalled.statusLabel(), "Retrying…");
  EXPECT_FALSE(stalled.faulted());
}

TEST(RowFacts, StatusAndSizeLabels) {
  RowFacts f{.status = TransferStatus::paused, .progress = 40, .expectedBytes = 1'048'576};
  EXPECT_EQ(f.statusLabel(), "Paused · 40%");
  // 40% of 1,048,576 bytes is about 419,430, or 409.6 KB, shown as 410. The amount done comes from
  // the progress here, as no byte count is set.
  EXPECT_EQ(f.sizeLabel(), "410 KB of 1.0 MB");
  f.status = TransferStatus::running;
  f.progress = 0;
  EXPECT_EQ(f.sizeLabel(), "1.0 MB");  // nothing done yet: the expected size alone
  f.stage = "Connecting…";
  EXPECT_EQ(f.statusLabel(), "Connecting…");
  // A complete task shows its full size even though the progress and byte count left in it say
  // otherwise.
  f = RowFacts{.status = TransferStatus::complete, .progress = 50, .expectedBytes = 2048, .bytesDone = 10};
  EXPECT_EQ(f.sizeLabel(), "2.0 KB");
  EXPECT_FALSE(RowFacts{.expectedBytes = 0}.sizeLabel());
  // Cancelled counts as a fault, and a failed task stops counting as one while a retry is pending.
  EXPECT_TRUE((RowFacts{.status = TransferStatus::canceled}.faulted()));
  EXPECT_FALSE((RowFacts{.status = TransferStatus::failed, .retrying = true}.faulted()));
  EXPECT_EQ((RowFacts{.status = TransferStatus::canceled}.statusLabel()), "Cancelled");
  EXPECT_EQ((RowFacts{.status = TransferStatus::enqueued}.statusLabel()), "Queued");
}

// Both limits are inclusive: 900 is already wide and 768 already compact, while half a unit less
// drops to the next step down. Below 768 there is no column set at all.
TEST(TableColumns, TheTableShowsFromAUsableWidthOf768) {
  EXPECT_EQ(TableColumns::forWidth(900), TableColumns::wide);
  EXPECT_EQ(TableColumns::forWidth(899.5), TableColumns::compact);
  EXPECT_EQ(TableColumns::forWidth(768), TableColumns::compact);
  EXPECT_FALSE(TableColumns::forWidth(767.5));
  EXPECT_EQ(TableColumns::compact.nameOf(1000), 352);
}

// The first argument is the time the retry is due and the second is now, both in milliseconds. 61
// seconds is given as 2 minutes because minutes round up.
TEST(RetryLabel, CountsSecondsThenWholeMinutesUp) {
  EXPECT_EQ(retryLabel(45'000, 0), "Retrying in 45 s");
  EXPECT_EQ(retryLabel(61'000, 0), "Retrying in 2 min");
  // With less than a second left, or the time already past, no number is shown.
  EXPECT_EQ(retryLabel(900, 0), "Retrying…");
  EXPECT_EQ(retryLabel(0, 5'000), "Retrying…");
}

TEST(SpeedMeter, SmoothsSamplesAtLeastFourTenthsApart) {
  SpeedMeter m;
  m.sample("t", 1'000'000, 0);
  // It sets no speed but still becomes the new starting point, as the next sample shows.
  m.sample("t", 1'500'000, 300);  // too close: no speed
  EXPECT_FALSE(m.speedOf("t"));
  m.sample("t", 2'500'000, 1300);
  // 1,000,000 bytes between 300 and 1300 ms. Measured from the sample at 0 it would be 1,500,000
  // bytes in 1.3 s, about 1,153,846.
  EXPECT_DOUBLE_EQ(*m.speedOf("t"), 1'000'000);
  m.sample("t", 4'500'000, 2300);
  // The new sample measures 2,000,000 a second, and the result is 0.6 of the old speed plus 0.4 of
  // the new: 600,000 + 800,000.
  EXPECT_DOUBLE_EQ(*m.speedOf("t"), 1'400'000);
  m.sample("t", 4'500'000, 3300);  // no growth keeps the speed
  EXPECT_DOUBLE_EQ(*m.speedOf("t"), 1'400'000);
}

// The arguments are the number of downloads and how many of them are finished. None finished asks
// to cancel, all finished to delete, and a mixture uses the neutral word remove.
TEST(RemovalQuestion, WordsByCountAndFinished) {
  RemovalQuestion three = removalQuestion(3, 0);
  EXPECT_EQ(three.title, "Cancel 3 downloads?");
  EXPECT_EQ(three.message, "What has downloaded so far is deleted.");
  EXPECT_EQ(three.confirm, "Cancel them");
  RemovalQuestion one = removalQuestion(1, 1);
  EXPECT_EQ(one.title, "Delete 1 download?");
  EXPECT_EQ(one.message, "The file is deleted from this device.");
  EXPECT_EQ(one.confirm, "Delete");
  EXPECT_EQ(removalQuestion(2, 1).title, "Remove 2 downloads?");
  EXPECT_EQ(removalQuestion(1, 0).confirm, "Cancel it");
}

}  // namespace
}  // namespace bl
