/*
 * Checks the download engine against stored task lists, real files and a test server. The
 * stored-list tests write JSON into the preferences first and then let the engine's single load
 * read it, so the order of those two steps matters. The others create downloads through the
 * fixture or call fileAway directly. Results are read from the task rows, the files on disk and
 * the text the engine writes back.
 */
#include "features/download/engine/desktop_download_engine.h"

#include "features/download/engine/engine_test_fixture.h"
#include "platform/prefs/prefs.h"

namespace bl::test {
namespace {

// The file name is the id plus ".mkv", so a test can place a matching file or ".part" on disk.
// Status is a raw number, which lets a test store one the reader refuses.
base::Json storedTask(std::string id, int status, std::string dir) {
  return {{"id", id},
          {"url", "http://127.0.0.1:9/f"},
          {"dir", dir},
          {"name", id + ".mkv"},
          {"status", status},
          {"progress", 40},
          {"t", 1}};
}

class StoredListTest : public EngineTest {
 protected:
  // Must come before the first engine call that loads, because the list is read once.
  void store(const std::string& text) { AppStorage::prefs()->setString(DesktopDownloadEngine::kPrefsKey, text); }
  // Needs a stored value: the result is dereferenced without a check.
  std::string storedText() { return *AppStorage::prefs()->getString(DesktopDownloadEngine::kPrefsKey); }
};

TEST_F(StoredListTest, AnUnknownStatusLosesOnlyItsTaskAndIsKeptAside) {
  // Two elements are readable. The other two fail in different ways: one has an unknown status
  // code, the other is not an object.
  base::Json list = base::Json::array(
      {storedTask("dt_a", 3, dir()), storedTask("dt_bad", 9, dir()), "junk", storedTask("dt_b", 5, dir())});
  const std::string text = base::dumpJson(list);
  store(text);

  auto rows = tasks();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "dt_a");
  EXPECT_EQ(rows[0].status, TransferStatus::complete);
  EXPECT_EQ(rows[1].id, "dt_b");
  EXPECT_FALSE(engine().listIntact());
  EXPECT_TRUE(logged("unknown task status 9"));
  // The value kept aside is the whole original text, with the readable tasks in it, not just the
  // elements that failed.
  EXPECT_EQ(AppStorage::prefs()->getString(DesktopDownloadEngine::kUnreadKey), text);

  // The engine goes on: a later write keeps the readable tasks, and the unread
  // value stays where it was put.
  base::runUntil(engine().remove("dt_b", false));
  // The new text was written from the tasks in memory, so it reads back whole although listIntact
  // was false for the old one.
  auto written = readTaskList(storedText());
  EXPECT_TRUE(written.intact);
  ASSERT_EQ(written.tasks.size(), 1u);
  EXPECT_EQ(written.tasks[0].id, "dt_a");
  EXPECT_EQ(AppStorage::prefs()->getString(DesktopDownloadEngine::kUnreadKey), text);
}

TEST_F(StoredListTest, InterruptedTasksComeBackPausedWithTheirPartElseFailed) {
  base::Json list = base::Json::array(
      {storedTask("dt_run", 2, dir()), storedTask("dt_wait", 1, dir()), storedTask("dt_done", 3, dir())});
  store(base::dumpJson(list));
  // Five bytes are enough, since the repair asks whether the ".part" exists and not how long it
  // is. The task "dt_wait" gets none and so ends as failed.
  writeFile(dir() / "dt_run.mkv.part", "12345");

  auto rows = tasks();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].status, TransferStatus::paused);
  EXPECT_EQ(rows[1].status, TransferStatus::failed);
  EXPECT_EQ(rows[2].status, TransferStatus::complete);
  // Repairing a status is not a reading error, so the list still counts as intact.
  EXPECT_TRUE(engine().listIntact());
  EXPECT_EQ(engine().takeInterrupted(), (std::vector<std::string>{"dt_run", "dt_wait"}));
  EXPECT_TRUE(engine().takeInterrupted().empty());
  // Load writes the repaired statuses back, so another restart would not find these tasks
  // interrupted again.
  auto written = readTaskList(storedText());
  EXPECT_EQ(written.tasks[0].status, TransferStatus::paused);
  EXPECT_TRUE(events.empty());
}

TEST_F(StoredListTest, OperationsApplyOnlyToTheStatusesTheyNameAndRemoveCanDeleteTheFile) {
  base::Json list = base::Json::array(
      {storedTask("dt_done", 3, dir()), storedTask("dt_paused", 6, dir()), storedTask("dt_failed", 4, dir())});
  store(base::dumpJson(list));
  writeFile(dir() / "dt_done.mkv", "whole");

  // These five calls hit a status their operation does not take, or an id that is not in the list,
  // and must change nothing.
  base::runUntil(engine().cancel("dt_done"));
  base::runUntil(engine().pause("dt_paused"));
  EXPECT_EQ(base::runUntil(engine().retry("dt_paused")), std::nullopt);
  EXPECT_EQ(base::runUntil(engine().resume("dt_failed")), std::nullopt);
  EXPECT_EQ(base::runUntil(engine().retry("dt_nothing")), std::nullopt);
  EXPECT_EQ(task("dt_done")->status, TransferStatus::complete);
  EXPECT_EQ(task("dt_paused")->status, TransferStatus::paused);

  base::runUntil(engine().updateSavedDir("dt_failed", "/elsewhere/"));
  EXPECT_EQ(task("dt_failed")->folder, "/elsewhere/");

  base::runUntil(engine().remove("dt_done", true));
  EXPECT_FALSE(std::filesystem::exists(dir() / "dt_done.mkv"));
  EXPECT_FALSE(task("dt_done"));
  // Events are posted to the loop, so without running it the check below could pass while one was
  // still waiting.
  base::drainLoop();
  EXPECT_TRUE(events.empty());
}

TEST_F(EngineTest, FileAwayReplacesTheTargetAndAFailedRenameKeepsTheOldCopy) {
  writeFile(dir() / "F.mkv", "old copy");
  writeFile(dir() / "F.mkv.part", "new copy");
  base::runUntil(DesktopDownloadEngine::fileAway(dir() / "F.mkv.part", dir() / "F.mkv"));
  EXPECT_EQ(readFile(dir() / "F.mkv"), "new copy");
  EXPECT_FALSE(std::filesystem::exists(dir() / "F.mkv.part"));

  // The part is gone, so every rename fails: the finished copy must survive the 15 s of retries.
  auto moving = DesktopDownloadEngine::fileAway(dir() / "F.mkv.part", dir() / "F.mkv");
  // The deadline is 15 s and a pause is at most 1.6 s, so the last try is due by 16.6 s: not yet
  // done at 14 s, done at 17 s.
  advance(14'000);
  EXPECT_FALSE(moving.done());
  advance(3'000);
  ASSERT_TRUE(moving.done());
  EXPECT_THROW(moving.result(), std::filesystem::filesystem_error);
  EXPECT_EQ(readFile(dir() / "F.mkv"), "new copy");
}

TEST_F(EngineTest, TasksCreatedTogetherGetTheirOwnIdsAndTargets) {
  server.plans = {{.stallAfter = 0}};
  std::string a = enqueue("Show: S01E01.mkv");
  std::string b = enqueue("Show: S01E01.mkv");
  std::string c = enqueue("Show: S01E01.mkv");
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  auto rows = tasks();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].fileName, "Show: S01E01.mkv");
  EXPECT_EQ(rows[1].fileName, "Show: S01E01 (2).mkv");
  EXPECT_EQ(rows[2].fileName, "Show: S01E01 (3).mkv");
  // A canceled task frees its name; a retry of it then takes a free one.
  base::runUntil(engine().cancel(a));
  std::string d = enqueue("Show: S01E01.mkv");
  EXPECT_EQ(task(d)->fileName, "Show: S01E01.mkv");
  // The first name now belongs to d, while b and c hold (2) and (3), so the retried task gets (4).
  auto again = base::runUntil(engine().retry(a));
  ASSERT_TRUE(again);
  EXPECT_EQ(task(*again)->fileName, "Show: S01E01 (4).mkv");
}

TEST_F(EngineTest, ANameOverTheFileSystemLimitIsShortenedBeforeOpening) {
  // This is 304 bytes. With a limit of 255, less 5 for ".part", the stem is cut to 246 and the 4
  // bytes of ".mkv" are kept, 250 in all.
  const std::string longName = std::string(300, 'x') + ".mkv";
  std::string id = enqueue(longName);
  ASSERT_TRUE(waitFor(id, TransferStatus::complete));
  auto name = *task(id)->fileName;
  EXPECT_LE(name.size() + 5, 255u);
  EXPECT_TRUE(name.ends_with(".mkv"));
  EXPECT_EQ(readFile(dir() / name), server.content);
  // A single request shows that the name was settled beforehand and no attempt was spent on one
  // too long to open.
  EXPECT_EQ(server.requests.size(), 1u);
}

}  // namespace
}  // namespace bl::test
