/*
 * Checks how a task is read from and written to its stored form, and how its file names are built,
 * without starting the engine. A small builder supplies a record with the keys a task needs, and
 * the tests change or remove keys before reading it. The list test goes through text, so parsing
 * and the skipping of single elements are covered together.
 */
#include "features/download/engine/desktop_task.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

// Leaves out "progress", "t", "refused" and "bytes", so reading it also shows that a task can do
// without them.
base::Json stored(int status) {
  return {{"id", "dt_1_0"}, {"url", "http://x/f"}, {"dir", "/d"}, {"name", "F.mkv"}, {"status", status}};
}

TEST(DesktopTaskTest, ReadsTheStoredFormAndRefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    base::Json json;
    bool readable;
  };
  base::Json floatStatus = stored(0);
  // Cut to 6, the whole part, which is the paused status.
  floatStatus["status"] = 6.9;
  base::Json textProgress = stored(2);
  textProgress["progress"] = "40";
  base::Json noName = stored(2);
  noName.erase("name");
  const Case cases[] = {
      {"every known status", stored(6), true},      {"a status truncated into range", floatStatus, true},
      {"an unknown status", stored(9), false},      {"a negative status", stored(-1), false},
      {"a mistyped progress", textProgress, false}, {"a missing name", noName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readable) {
      EXPECT_NO_THROW(DesktopTask::fromJson(c.json));
    } else {
      EXPECT_THROW(DesktopTask::fromJson(c.json), DesktopTaskError);
    }
  }
  EXPECT_EQ(DesktopTask::fromJson(floatStatus).status, TransferStatus::paused);
}

TEST(DesktopTaskTest, WritesRefusedAndBytesOnlyWhenKnownAndReadsThemBack) {
  DesktopTask t = DesktopTask::fromJson(stored(4));
  base::Json plain = t.toJson();
  EXPECT_FALSE(plain.contains("refused"));
  EXPECT_FALSE(plain.contains("bytes"));
  EXPECT_EQ(plain["progress"], 0);
  EXPECT_EQ(plain["t"], 0);
  t.refused = 503;
  t.expectedBytes = 1234;
  DesktopTask back = DesktopTask::fromJson(t.toJson());
  EXPECT_EQ(back.refused, 503);
  EXPECT_EQ(back.expectedBytes, 1234);
}

TEST(DesktopTaskTest, AListKeepsEveryReadableTaskBesideUnreadableOnes) {
  // Two elements fail for different reasons, an unknown status and a value that is no object; the
  // readable ones around them must keep their order.
  base::Json list = base::Json::array({stored(2), stored(9), 7, stored(6)});
  list[0]["id"] = "dt_a";
  list[3]["id"] = "dt_b";
  StoredTaskList read = readTaskList(base::dumpJson(list));
  ASSERT_EQ(read.tasks.size(), 2u);
  EXPECT_EQ(read.tasks[0].id, "dt_a");
  EXPECT_EQ(read.tasks[1].id, "dt_b");
  EXPECT_FALSE(read.intact);
  EXPECT_EQ(read.problems.size(), 2u);
  EXPECT_FALSE(readTaskList("{\"id\":1}").intact);
  EXPECT_FALSE(readTaskList("[{").intact);
  EXPECT_TRUE(readTaskList("[]").intact);
}

TEST(DesktopTaskTest, FileNamesJoinWithOneSlashAndThePartSitsBeside) {
  DesktopTask t = DesktopTask::fromJson(stored(1));
  t.dir = "/home/me/Brisalune/";
  EXPECT_EQ(t.targetFile(), "/home/me/Brisalune/F.mkv");
  EXPECT_EQ(t.partFile(), "/home/me/Brisalune/F.mkv.part");
  t.dir = "/home/me/Brisalune";
  EXPECT_EQ(t.targetFile(), "/home/me/Brisalune/F.mkv");
}

TEST(DesktopTaskTest, LongNamesAreCutInBytesKeepingTheExtension) {
  struct Case {
    std::string name;
    std::size_t limit;
    std::string fitted;
  };
  const std::string ethiopic = "\xe1\x88\x80";  // three bytes
  // The limit covers the extension too: 250 bytes less 4 for ".mkv" leave 246 letters. In the
  // three-byte case 9 less 4 leaves 5, room for one character but not for two.
  const Case cases[] = {
      {"Film.mkv", 250, "Film.mkv"},
      {std::string(300, 'a') + ".mkv", 250, std::string(246, 'a') + ".mkv"},
      {"abcdef.mkv", 9, "abcde.mkv"},
      {ethiopic + ethiopic + ".mp4", 9, ethiopic + ".mp4"},  // no character is cut in half
      {std::string(40, 'b'), 10, std::string(10, 'b')},      // no extension
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fitFileName(c.name, c.limit), c.fitted);
  }
  EXPECT_EQ(numberedFileName("Film.mkv", 2, 250), "Film (2).mkv");
  // Here " (3)" and ".mkv" take 4 bytes each, so 242 of the 246 letters fit into 250.
  EXPECT_EQ(numberedFileName(std::string(246, 'a') + ".mkv", 3, 250), std::string(242, 'a') + " (3).mkv");
}

}  // namespace
}  // namespace bl
