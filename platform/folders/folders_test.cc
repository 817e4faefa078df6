/*
 * Checks XdgFolders against an environment that the fixture prepares for each case. SetUp points
 * the XDG and temporary variables below a folder named after the running test, before GLib is
 * asked for those folders, because GLib keeps what it reads first. writeUserDirs then rewrites the
 * user-dirs file and makes GLib reload it, so one test can walk through several configurations.
 */
#include "platform/folders/folders.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each case runs in its own process, so the environment set here is what
// GLib reads on its first call.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(g_get_home_dir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
  }
  void writeUserDirs(const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // GLib reloads it.
    std::ofstream(root / "config" / "user-dirs.dirs") << text;
    g_reload_user_special_dirs_cache();
  }
  fs::path root;
};

TEST_F(FoldersTest, SupportAndTemporaryFollowTheEnvironment) {
  XdgFolders xdg;
  EXPECT_EQ(xdg.support(), root / "data" / "brisalune");
  EXPECT_EQ(xdg.temporary(), root / "tmp");
  EXPECT_FALSE(fs::exists(root / "data"));  // resolving creates nothing
}

TEST_F(FoldersTest, UserFoldersAreAbsentUnlessConfigured) {
  struct Case {
    const char* userDirs;
    std::optional<fs::path> documents;
    std::optional<fs::path> downloads;
  };
  // SetUp leaves HOME alone, so $HOME in the entries below stands for this same folder.
  const std::string home = g_get_home_dir();
  const Case cases[] = {
      {"", std::nullopt, std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", fs::path(home) / "Docs",
       fs::path(home) / "Fetched"},
      // xdg-user-dirs points a switched-off folder at the home folder.
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_DOWNLOAD_DIR=\"/srv/dl\"\n", std::nullopt, fs::path("/srv/dl")},
  };
  XdgFolders xdg;
  for (const Case& c : cases) {
    writeUserDirs(c.userDirs);
    EXPECT_EQ(xdg.documents(), c.documents) << c.userDirs;
    EXPECT_EQ(xdg.downloads(), c.downloads) << c.userDirs;
  }
}

}  // namespace
}  // namespace platform
