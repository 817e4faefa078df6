// Offline copies from the downloads on disk: which title or episode has a
// finished file, the offline shelf, and a continue-watching entry played from
// its download with the service unreachable, on the real player and a clip.
#include "features/download/local_copy.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/storage/test_folders.h"
#include "features/download/download_test_fixture.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Downloads in a folder of their own; a finished one gets its file unless told otherwise.
class OfflineCopies : public ::testing::Test {
 protected:
  // Must stay declared before dir, whose initializer reads folders.root.
  TestFolders folders;
  fs::path dir = folders.root / "dl";
  std::vector<TransferTask> tasks;
  DownloadRecords records;

  // Tasks keep the order of the calls, and createdAt falls with it: 100, 99, 98. The first one
  // added is thus both first in the list and the newest. Without a record, the task has no entry
  // in records.
  void add(const std::string& id, TransferStatus status, const std::string& name, std::optional<DownloadMeta> record,
           bool onDisk = true) {
    // A complete task with onDisk false stands for a file deleted after it finished; an unfinished
    // task gets no file in either case.
    if (status == TransferStatus::complete && onDisk) writeAll(dir / name, "x");
    tasks.push_back({.id = id,
                     .status = status,
                     .fileName = name,
                     .folder = dir.string(),
                     .createdAt = 100 - static_cast<std::int64_t>(tasks.size())});
    if (record) records[id] = *record;
  }
  static DownloadMeta film(std::int64_t contentId, std::string title, std::int64_t bytes) {
    return {.contentId = contentId, .title = std::move(title), .posterUrl = "https://img/p.jpg", .sizeBytes = bytes};
  }
  // No sizeBytes is set here, which is why an episode adds 0 bytes to its title on the shelf.
  static DownloadMeta episode(std::int64_t contentId, std::string label, std::optional<std::string> title = "Harbor") {
    return {.contentId = contentId, .title = std::move(title), .isSeries = true, .episodeLabel = std::move(label)};
  }
  // With the defaults this asks for the title as a whole: no episode index, label or season key.
  std::optional<LocalCopy> copyFor(std::int64_t contentId, std::optional<std::int64_t> index = {},
                                   std::optional<std::string> label = {}, std::optional<std::string> key = {}) {
    return localCopyAmong(contentId, index, label, key, records, tasks);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

// A film passes over downloads it can't play: the first has lost its file, the second still runs,
// so the third is taken. Episodes differ, as the next test shows.
TEST_F(OfflineCopies, AFilmIsItsFirstFinishedFileOnDisk) {
  add("gone", TransferStatus::complete, "Quiet.2019.mkv", film(7, "Quiet", 10), false);  // deleted since
  add("run", TransferStatus::running, "Quiet.2019.720p.mkv", film(7, "Quiet", 20));
  add("done", TransferStatus::complete, "Quiet.2019.1080p.mkv", film(7, "Quiet", 30));
  std::optional<LocalCopy> copy = copyFor(7);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->path, path("Quiet.2019.1080p.mkv"));
  EXPECT_EQ(copy->title, "Quiet");
  EXPECT_FALSE(copy->isSeries);
  EXPECT_FALSE(copy->run);
  EXPECT_EQ(copy->expectedBytes, 30);
  EXPECT_EQ(copy->posterUrl, "https://img/p.jpg");
  EXPECT_EQ(copy->contentId, 7);
  EXPECT_TRUE(copy->onDisk());
  // onDisk looks at the disk at each call, so the same copy turns from true to false once its file
  // is removed.
  fs::remove(copy->path);
  EXPECT_FALSE(copy->onDisk());
  EXPECT_FALSE(copyFor(7)) << "nothing else is finished on disk";
  EXPECT_FALSE(copyFor(8));
}

// For an episode the search stops at the first download with the wanted label, even when that one
// is unfinished. S01E03 therefore has no copy here, although a finished 1080p file comes later in
// the list.
TEST_F(OfflineCopies, AnEpisodeIsFoundByItsExactLabelAndTheFirstMatchDecides) {
  add("e3run", TransferStatus::running, "Harbor.S01E03.720p.mkv", episode(9, "S01E03"));
  add("e3done", TransferStatus::complete, "Harbor.S01E03.1080p.mkv", episode(9, "S01E03"));
  add("e2", TransferStatus::complete, "Harbor.S01E02.mkv", episode(9, "S01E02"));
  add("e1", TransferStatus::complete, "Harbor.S01E01.mkv", episode(9, "S01E01"));

  // The season key and the index together name the episode: "local:S01" with index 2 finds S01E02.
  // "local:S1" finds nothing, as its digits differ from the label's, and a label without key and
  // index is not enough either.
  const struct {
    std::optional<std::int64_t> index;
    std::optional<std::string> label, key;
    std::optional<std::string> path;
  } cases[] = {
      {2, std::nullopt, "local:S01", path("Harbor.S01E02.mkv")},
      {3, std::nullopt, "local:S01", std::nullopt},  // its first download still runs
      {2, std::nullopt, "local:S1", std::nullopt},   // the season digits as written
      {2, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "S01E02", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // a title entry of a series
  };
  for (const auto& c : cases) {
    std::optional<LocalCopy> copy = copyFor(9, c.index, c.label, c.key);
    // Both sides are optional paths, so a case that expects no copy is compared in the same way as
    // one that expects a file.
    EXPECT_EQ(copy ? std::optional(copy->path) : std::nullopt, c.path)
        << c.index.value_or(-1) << " " << c.label.value_or("-") << " " << c.key.value_or("-");
  }
  std::optional<LocalCopy> copy = copyFor(9, 2, std::nullopt, "local:S01");
  ASSERT_TRUE(copy && copy->run);
  EXPECT_EQ(copy->title, "Harbor") << "the run carries the episode";
  EXPECT_TRUE(copy->isSeries);
  EXPECT_EQ(copy->run->current().label, "S01E02");
  // Four tasks make three episodes, because the two downloads of S01E03 count as one.
  EXPECT_EQ(copy->run->episodes().size(), 3u);
}

// The title is built from the record: its episode label is added if there is one, else its season
// label. A record without a title falls back to the file name, extension included.
TEST_F(OfflineCopies, ACopyWithoutARunNamesItsEpisodeOrSeason) {
  const struct {
    DownloadMeta record;
    std::string title;
  } cases[] = {
      {{.contentId = 1, .title = "Harbor"}, "Harbor"},
      {{.contentId = 1, .title = "Harbor", .episodeLabel = "S01E02"}, "Harbor · S01E02"},  // not a series: no run
      {{.contentId = 1, .title = "Harbor", .seasonLabel = "Season 2"}, "Harbor · Season 2"},
      {{.contentId = 1}, "Harbor.S01E02.mkv"},
  };
  for (const auto& c : cases) {
    // Both lists are emptied so that the case's own task is the single candidate for contentId 1;
    // the file on disk is simply written again.
    tasks.clear();
    records.clear();
    add("a", TransferStatus::complete, "Harbor.S01E02.mkv", c.record);
    std::optional<LocalCopy> copy = copyFor(1);
    ASSERT_TRUE(copy) << c.title;
    EXPECT_EQ(copy->title, c.title);
    EXPECT_FALSE(copy->run);
  }
}

// Covers both halves of the shelf: entries that can be resumed from a file, and the downloaded
// titles with their file counts and sizes. Lost appears in neither, because its file is gone.
TEST_F(OfflineCopies, TheShelfListsResumesAndTitlesWithFilesOnDisk) {
  add("f1", TransferStatus::complete, "Quiet.2019.1080p.mkv", film(7, "Quiet", 30));
  add("f2", TransferStatus::complete, "Quiet.2019.720p.mkv", film(7, "Quiet", 12));
  add("solo", TransferStatus::complete, "Kites.2020.mkv", film(8, "Kites", 5));
  add("e4run", TransferStatus::running, "Harbor.S01E04.mkv", episode(9, "S01E04"));
  add("e4other", TransferStatus::complete, "Harbor.S01E04.REPACK.mkv", episode(9, "S1E4"));
  add("bare", TransferStatus::complete, "Some.Clip.mkv", std::nullopt);
  add("lost", TransferStatus::complete, "Lost.2001.mkv", film(10, "Lost", 9), false);

  // The Harbor entry names S01E04, whose own task still runs. The finished REPACK is labelled
  // S1E4, which is not the same text but the same season and episode, so it is offered with exact
  // set to false.
  const std::vector<ContinueEntry> entries{
      {.contentId = 9, .title = "Harbor", .episodeLabel = "S01E04", .seasonKey = "local:S01", .episodeIndex = 4},
      {.contentId = 8, .title = "Kites"},
      {.contentId = 10, .title = "Lost"},
  };
  OfflineShelf shelf = offlineShelfAmong(entries, records, tasks);
  ASSERT_EQ(shelf.resumes.size(), 2u);
  EXPECT_EQ(shelf.resumes[0].entry.contentId, 9);
  EXPECT_FALSE(shelf.resumes[0].exact) << "its own download still runs; another of S01E04 plays";
  EXPECT_EQ(shelf.resumes[0].copy.path, path("Harbor.S01E04.REPACK.mkv"));
  EXPECT_EQ(shelf.resumes[1].entry.contentId, 8);
  EXPECT_TRUE(shelf.resumes[1].exact);

  std::vector<std::string> titles;
  for (const OfflineTitle& t : shelf.titles)
    titles.push_back(t.group.title + ":" + std::to_string(t.fileCount) + ":" + std::to_string(t.bytes) + ":" +
                     (t.copy ? "copy" : "-"));
  // Quiet adds up two files, 30 + 12 = 42 bytes, and has no single copy to play. Harbor counts its
  // finished file and leaves out the running one. Some Clip has no record, so its name comes from
  // the file name and it has no copy.
  EXPECT_EQ(titles, (std::vector<std::string>{"Quiet:2:42:-", "Kites:1:5:copy", "Harbor:1:0:copy", "Some Clip:1:0:-"}));
  EXPECT_FALSE(shelf.isEmpty());
  EXPECT_TRUE(offlineShelfAmong({}, {}, {}).isEmpty());
}

}  // namespace
}  // namespace bl::test
