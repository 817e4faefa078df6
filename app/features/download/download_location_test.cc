// Where downloads go, the names they get, and moving them with the folder.
#include "features/download/download_test_fixture.h"

namespace bl::test {
namespace {

// Folder names drop forbidden characters, while file names put an underscore in their place;
// control characters vanish from both. Leading and trailing spaces and dots go too, and what
// remains is checked for reserved device names.
TEST(DownloadNames, FolderAndFileNamesAreSafe) {
  EXPECT_EQ(DownloadLocation::sanitizeFolderName("  The: Show?  "), "The Show");
  // Nothing usable is left of a name made of dots. The folder variant reports that as nullopt,
  // whereas the file variants below answer with a fixed default name.
  EXPECT_EQ(DownloadLocation::sanitizeFolderName("..."), std::nullopt);
  // The reserved name is recognised with an extension behind it and in any of the letter cases
  // tried here, and a leading underscore sets it apart.
  EXPECT_EQ(DownloadLocation::sanitizeFolderName("con.txt"), "_con.txt");
  EXPECT_EQ(DownloadLocation::sanitizeFolderName(std::string(100, 'a')), std::string(80, 'a'));
  EXPECT_EQ(DownloadLocation::sanitizeFileName("a/b:c?.srt "), "a_b_c_.srt");
  EXPECT_EQ(DownloadLocation::sanitizeFileName("..."), "subtitles.vtt");
  EXPECT_EQ(DownloadLocation::sanitizeFileName("LPT1.zip"), "_LPT1.zip");
  EXPECT_EQ(DownloadManager::safeName(". . "), "brisalune.mkv");
  EXPECT_EQ(DownloadManager::safeName("Aux.mkv."), "_Aux.mkv");
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL in the literal; a plain literal would end at
  // "evil". The NUL is dropped and the three slashes become underscores, so no path step survives.
  EXPECT_EQ(DownloadManager::safeName("evil\0/../../x.mkv"s), "evil_.._.._x.mkv") << "a NUL cuts nothing";
  // The bytes c2 85 are the UTF-8 form of the control character U+0085, so control characters
  // beyond ASCII are dropped as well, while the accented letter two checks below stays.
  EXPECT_EQ(DownloadManager::safeName("Tab\tBell\a\x7f\xc2\x85.mkv"), "TabBell.mkv");
  EXPECT_EQ(DownloadManager::safeName("..hidden.mkv"), "hidden.mkv");
  EXPECT_EQ(DownloadManager::safeName("Caf\xc3\xa9.mkv"), "Caf\xc3\xa9.mkv");
  EXPECT_EQ(DownloadLocation::sanitizeFolderName("The\nShow"), "TheShow");
  EXPECT_FALSE(DownloadLocation::folderReady("relative/dir"));
  EXPECT_EQ(DownloadLocation::shortLabel("/home/u/Downloads/Brisalune"), "Downloads/Brisalune");
  EXPECT_EQ(DownloadLocation::shortLabel("C:\\Users\\x"), "Users/x");
  EXPECT_EQ(DownloadLocation::shortLabel("/"), "Brisalune");
}

class FolderMove : public DownloadTest {
 protected:
  // Replaces the whole stored task list with this single task, so a second call would not add to
  // the first.
  void storeTask(const std::string& id, const std::string& dir, const std::string& name) {
    base::Json stored = base::Json::array(
        {{{"id", id}, {"url", "u"}, {"dir", dir}, {"name", name}, {"status", 3}, {"progress", 100}, {"t", 1}}});
    AppStorage::prefs()->setString(DesktopDownloadEngine::kPrefsKey, stored.dump());
  }
};

TEST_F(FolderMove, FinishedFilesFollowTheRootWithoutReplacingTheViewersFiles) {
  writeAll(root() / "Film.mkv", content);
  storeTask("dt_1_0", root().string(), "Film.mkv");
  auto next = folders.root / "Elsewhere";
  // The target name is already taken in the new folder, so the move must leave both files and the
  // task's folder as they are.
  writeAll(next / "Film.mkv", "the viewer's own file");
  base::runUntil(DownloadLocation::instance().choose(next.string()));
  EXPECT_EQ(readAll(next / "Film.mkv"), "the viewer's own file");
  EXPECT_EQ(readAll(root() / "Film.mkv"), content) << "the download stays where its task says";
  EXPECT_EQ(engineTasks()[0].folder, root().string());

  // With the name free again, two more changes of root must bring the file into this folder, and
  // the stored task has to follow it.
  std::filesystem::remove(next / "Film.mkv");
  auto third = folders.root / "Third";
  base::runUntil(DownloadLocation::instance().choose(third.string()));
  base::runUntil(DownloadLocation::instance().choose(next.string()));
  EXPECT_EQ(readAll(next / "Film.mkv"), content);
  EXPECT_EQ(engineTasks()[0].folder, next.string());
  EXPECT_FALSE(std::filesystem::exists(root() / "Film.mkv"));
}

}  // namespace
}  // namespace bl::test
