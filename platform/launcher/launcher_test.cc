/*
 * Drives DesktopLauncher with small shell scripts in place of the real opener and browser. A
 * script writes its arguments to the "args" file in the case folder, and the tests compare that
 * file with what was asked for, so quoting and splitting show up as differences. SetUp empties the
 * folder for each test, and waits on the files are needed because the scripts run as separate
 * processes.
 */
#include "platform/launcher/launcher.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "testing/case_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Arguments as the recorder script wrote them, one per NUL.
std::vector<std::string> recordedArgs(const fs::path& p) {
  // Only a NUL ends an argument, so blanks and newlines inside one survive, and an empty argument
  // still counts as one.
  std::vector<std::string> out;
  std::string all = readText(p), cur;
  for (char c : all) {
    if (c == '\0') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_folders::caseFolder("launcher");
    fs::remove_all(dir);
    fs::create_directories(dir);
    record = dir / "args";
  }
  // A stand-in opener that records its arguments and exits with status.
  fs::path opener(int status, bool stay = false) {
    fs::path p = dir / ("opener-" + std::to_string(status));
    // With stay, the shell writes its own process id and then turns into sleep through exec: the
    // id in "pid" is therefore the sleeping process's, and the exit line is not reached.
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << record.string() << "'\n"
                     << (stay ? "echo $$ > '" + (dir / "pid").string() + "'\nexec sleep 30 >/dev/null 2>&1\n" : "")
                     << "exit " << status << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }
  fs::path dir;
  fs::path record;
};

TEST_F(LauncherTest, PathsReachTheOpenerAsOneLiteralArgument) {
  // A shell would split this name at its blanks and run the touch and id inside it; an argument
  // vector passes it whole.
  const fs::path odd = dir / "-rf $(touch pwned); `id` 'q' \"a b\".mkv";
  std::ofstream(odd) << "x";
  DesktopLauncher launcher(opener(0));
  EXPECT_TRUE(base::runUntil(launcher.openPath(odd)));
  // Launched is not finished: the opener may still be writing what it was given.
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(record) && !readText(record).empty(); }));
  EXPECT_EQ(recordedArgs(record), std::vector<std::string>{odd.string()});
  EXPECT_FALSE(fs::exists(dir / "pwned"));

  // A relative name that starts with "-" is made absolute first.
  fs::current_path(dir);
  // The first run's record would satisfy the wait below at once.
  fs::remove(record);
  EXPECT_TRUE(base::runUntil(launcher.openPath("-rf $(touch pwned); `id` 'q' \"a b\".mkv")));
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(record) && !readText(record).empty(); }));
  EXPECT_EQ(recordedArgs(record), std::vector<std::string>{odd.string()});

  EXPECT_TRUE(base::runUntil(launcher.openPath(dir)));  // folders too
}

TEST_F(LauncherTest, AnswersWhetherTheOpenerLaunched) {
  std::ofstream(dir / "film.mkv") << "x";
  // Status 4 fails after the opener has run; the line below fails earlier, when the program cannot
  // be started at all.
  EXPECT_FALSE(base::runUntil(DesktopLauncher(opener(4)).openPath(dir / "film.mkv")));
  EXPECT_FALSE(base::runUntil(DesktopLauncher((dir / "no-such-opener").string()).openPath(dir / "film.mkv")));
  fs::remove(record);
  EXPECT_FALSE(base::runUntil(DesktopLauncher(opener(0)).openPath(dir / "missing.mkv")));
  EXPECT_FALSE(fs::exists(record));  // not even started
}

TEST_F(LauncherTest, AnOpenerStillRunningCountsAsLaunched) {
  base::ScopedFakeClock clock;
  std::ofstream(dir / "film.mkv") << "x";
  DesktopLauncher launcher(opener(1, /*stay=*/true), 10'000);
  auto task = launcher.openPath(dir / "film.mkv");
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(record); }));
  EXPECT_FALSE(task.done());
  // The script sleeps in real time while the launcher's wait follows the fake clock. Moving it by
  // the full 10,000 ms fires the timer, which settles true and resumes the task before the next
  // line looks at it.
  clock->advance(10'000);
  ASSERT_TRUE(task.done());
  EXPECT_TRUE(task.result());
  // The pid is written after the record, and the shell creates the file before echo fills it, so
  // both its presence and its content are waited for.
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(dir / "pid") && !readText(dir / "pid").empty(); }));
  kill(std::stoi(readText(dir / "pid")), SIGTERM);
}

TEST_F(LauncherTest, AddressesGoToTheSchemesDefaultApp) {
  // A desktop browser of our own as the handler of "https", before GIO looks.
  const fs::path data = dir / "data", config = dir / "config";
  fs::create_directories(data / "applications");
  fs::create_directories(config);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Pointing the system-wide data folders at nothing hides the machine's own apps, so "tg" further
  // down finds no handler.
  setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
  std::ofstream(data / "applications" / "bl-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << opener(0).string()
      << " %u\nMimeType=x-scheme-handler/https;\n";
  std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=bl-test-browser.desktop\n";

  DesktopLauncher launcher;
  const std::string url = "https://example.com/search?q=a;b&c=$(id)#top";
  EXPECT_TRUE(base::runUntil(launcher.openUrl(url)));
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(record) && !readText(record).empty(); }));
  EXPECT_EQ(recordedArgs(record), std::vector<std::string>{url});

  EXPECT_FALSE(base::runUntil(launcher.openUrl("tg://resolve?domain=x")));  // no app for "tg"
  // The address was accepted above, so only the mode can make this false.
  EXPECT_FALSE(base::runUntil(launcher.openUrl(url, LaunchMode::inAppBrowserView)));
  // The blank (0x20) and the newline (0x0a) are refused by the byte loop, the empty text before
  // it, and the two without a scheme by GLib's check for an absolute URI.
  for (const char* bad : {"", "example.com/page", "https://exa mple.com/", "https://a.com/\n", "/etc/passwd"}) {
    EXPECT_FALSE(base::runUntil(launcher.openUrl(bad))) << bad;
  }
}

}  // namespace
}  // namespace platform
