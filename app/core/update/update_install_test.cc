// Installing a staged update and the silent update on close. Nothing is really
// installed: pkexec is a script that records its arguments, and the AppImage
// replaced is a file in a test folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/error_box.h"
#include "core/update/silent_update.h"
#include "core/update/update_download.h"
#include "core/update/update_test_support.h"
#include "testing/fake_service/fake_service.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that does not exist, so a check can poll a path before anything
// has been written there.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The id of a process that has ended: the swap does not wait for it.
int endedPid() {
  // The child leaves by _exit, so it runs none of the exit handlers and flushes none of the
  // buffers it shares with the test run. waitpid then reaps it; without that the id would still
  // belong to a zombie process.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return int(pid);
}

// Runs each case against a private work folder, a fake clock and a fake service. The updater's
// state is static and outlives a case, so SetUp and TearDown both reset it. The end of the process
// is replaced by a recorder, which lets a case check when the program would have ended and with
// which code.
class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    work = fs::temp_directory_path() / ("bl-install-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    g_setenv("XDG_CACHE_HOME", (work / "cache").c_str(), TRUE);
    g_unsetenv("APPIMAGE");
    UpdateCheck::resetForTest();
    UpdateDownload::resetForTest();
    SilentUpdate::resetForTest();
    MacWindow::resetForTest();
    PrefsRepair::resetForTest();
    AppStorage::resetForTest();
    ErrorBox::clearRecorded();
    // The recorder captures this fixture, so TearDown drops the subscription while the fixture
    // still exists.
    ending = UpdateDownload::endProcess.fill([this](int code) { ended.push_back(code); });
    // The swap would otherwise have a living process to wait for, because the test itself goes on
    // after the recorded end.
    UpdateDownload::waitForPid = endedPid();
    folder = *UpdateDownload::stagingFolder();
    // GLib keeps the first cache folder it was told of, so earlier cases of the process share it.
    for (const auto& staged : fs::directory_iterator(folder)) fs::remove_all(staged.path());
  }
  void TearDown() override {
    g_unsetenv("APPIMAGE");
    UpdateDownload::resetForTest();
    SilentUpdate::resetForTest();
    MacWindow::resetForTest();
    ending.reset();
    UpdateDownload::waitForPid = 0;
    // The path is static, so a case that used the fake script must not leave it to the next one,
    // whose work folder is new.
    UpdateDownload::pkexec = "/usr/bin/pkexec";
    fs::remove_all(work);
  }

  // The digest is computed from body, so a staged file holding exactly these bytes matches the
  // release and any added byte breaks the match.
  UpdateInfo release() const {
    return {.latestVersionCode = 2700, .url = svc.origin() + "/dl/B", .sha256 = sha256(body)};
  }

  // A staged artefact of this installation kind, adopted as an earlier run would.
  fs::path stage(std::optional<std::string> kind) {
    UpdateCheck::setLinuxPackageForTest(kind);
    const fs::path staged = folder / UpdateDownload::stagedName(2700, kind);
    std::ofstream(staged, std::ios::binary) << body;
    // The file has to be on disk before restore runs, because restore adopts what it finds there.
    // The ready stage checked below is what the install cases start from.
    UpdateCheck::available().set(release());
    base::runUntil(UpdateDownload::restore(release()));
    EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::ready);
    return staged;
  }

  // A pkexec that records its arguments beside itself and exits with code.
  void fakePkexec(int code) {
    const fs::path script = work / "pkexec";
    // The script writes one argument per line to its own path plus ".args", which is the file
    // pkexecArgs names. Quoting "$@" keeps an argument with spaces on one line, and ">" replaces
    // the record of an earlier run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit " << code << "\n";
    fs::permissions(script, fs::perms::owner_all);
    UpdateDownload::pkexec = script.string();
  }
  fs::path pkexecArgs() const { return work / "pkexec.args"; }

  // An installed AppImage named by $APPIMAGE.
  fs::path installedAppImage() {
    // The AppImage gets a folder of its own, so counting the files there shows whether a swap left
    // anything beside it.
    const fs::path target = work / "apps" / "Brisalune.AppImage";
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << "old build";
    g_setenv("APPIMAGE", target.c_str(), TRUE);
    return target;
  }
  std::size_t filesIn(const fs::path& dir) const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }

  base::ScopedFakeClock clock;
  test::TestFolders folders;
  fake::FakeService svc;
  fs::path work;
  fs::path folder;
  std::vector<int> ended;
  base::Subscription ending;
  const std::string body = std::string(200'000, 'n') + "new build";
};

TEST(UpdateInstall, PackageCommandsTakeTheFirstToolThatExists) {
  const std::string p = "/home/u/.cache/brisalune/updates/brisalune-2700.deb";
  using Command = std::vector<std::string>;
  struct Case {
    std::string kind;
    std::vector<std::string> present;
    std::optional<Command> command;
  } cases[] = {
      {"deb", {"/usr/bin/apt-get", "/usr/bin/dpkg"}, Command{"/usr/bin/apt-get", "install", "-y", p}},
      {"deb", {"/usr/bin/dpkg"}, Command{"/usr/bin/dpkg", "-i", p}},
      {"rpm",
       {"/usr/bin/zypper", "/usr/bin/rpm"},
       Command{"/usr/bin/zypper", "--non-interactive", "install", "--allow-unsigned-rpm", p}},
      {"rpm", {"/usr/bin/rpm"}, Command{"/usr/bin/rpm", "-U", p}},
      {"rpm", {"/usr/bin/apt-get"}, std::nullopt},
      {"AppImage", {"/usr/bin/apt-get"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The lookup answers from the case's list instead of the disk, so the result does not depend
    // on the tools of the machine running the test.
    auto exists = [&](const std::string& path) {
      return std::find(c.present.begin(), c.present.end(), path) != c.present.end();
    };
    EXPECT_EQ(UpdateDownload::linuxPackageCommand(c.kind, p, exists), c.command) << c.kind << " " << c.present[0];
  }
  // A filled APPIMAGE wins over the path of the running program. An empty one counts as unset, so
  // the program's own path is taken when it is an AppImage, and a plain binary such as
  // /usr/bin/brisaluneapp gives none.
  EXPECT_EQ(UpdateDownload::appImageTargetOf({{"APPIMAGE", "/a/B.AppImage"}}, "/tmp/.mount/AppRun"),
            fs::path("/a/B.AppImage"));
  EXPECT_EQ(UpdateDownload::appImageTargetOf({{"APPIMAGE", ""}}, "/opt/x/B.AppImage"), fs::path("/opt/x/B.AppImage"));
  EXPECT_EQ(UpdateDownload::appImageTargetOf({}, "/usr/bin/brisaluneapp"), std::nullopt);
}

TEST_F(UpdateInstallTest, APackageGoesToPkexecAsArgumentsAndItsRefusalsAreTold) {
  const fs::path staged = stage("deb");
  // This lookup does ask the real disk, as install picks a tool that is present. On a machine
  // without one there is no command to compare with, so the case is skipped.
  const auto tool =
      UpdateDownload::linuxPackageCommand("deb", staged.string(), [](const std::string& p) { return fs::exists(p); });
  if (!tool) GTEST_SKIP() << "no Debian package tool";

  // The order matters: the successful code 0 comes last, because the checks after the loop expect
  // a launched install. 126 is what pkexec returns when the password dialog is dismissed, so it
  // has a message of its own, apart from a failure of the package tool.
  struct Case {
    int code;
    UpdateInstall answer;
    std::optional<std::string> failure;
  } cases[] = {
      {126, UpdateInstall::failed,
       "Installing the update needs your password. Nothing was changed — choose Restart to update again when you "
       "are ready."},
      {1, UpdateInstall::failed,
       "The system's package manager could not finish the update. Run your system updater to complete it."},
      {0, UpdateInstall::started, std::nullopt},
  };
  // The tool's path is the first expected line, since pkexec takes the program to run as its first
  // argument.
  std::string expected;
  for (const auto& a : *tool) expected += a + "\n";
  for (const auto& c : cases) {
    fakePkexec(c.code);
    // Removing the record first means a run that never reached pkexec reads as empty text and
    // fails, instead of passing on the arguments of the case before.
    fs::remove(pkexecArgs());
    EXPECT_EQ(base::runUntil(UpdateDownload::install(false)), c.answer) << c.code;
    EXPECT_EQ(UpdateDownload::installFailure(), c.failure) << c.code;
    EXPECT_EQ(readFile(pkexecArgs()), expected) << c.code;
    EXPECT_TRUE(fs::exists(staged));  // a refused install can be tried again
  }
  EXPECT_TRUE(UpdateDownload::installLaunched());
  clock->advance(5000);
  EXPECT_TRUE(ended.empty());  // installed without a restart: the program goes on

  // With a restart the program ends 600 ms after the install.
  fakePkexec(0);
  EXPECT_EQ(base::runUntil(UpdateDownload::install(true)), UpdateInstall::started);
  // Stepping to 599 ms and then by 1 ms pins the delay to exactly 600 ms: an earlier end fails the
  // first check and a later one the second.
  clock->advance(599);
  EXPECT_TRUE(ended.empty());
  clock->advance(1);
  EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(UpdateInstallTest, AStagedFileThatNoLongerMatchesIsNeverInstalled) {
  // Covers both ways of installing: "deb" goes through pkexec, and no package kind means the
  // AppImage swap.
  for (std::optional<std::string> kind : {std::optional<std::string>("deb"), std::optional<std::string>()}) {
    UpdateDownload::resetForTest();
    const fs::path target = installedAppImage();
    const fs::path staged = stage(kind);
    fakePkexec(0);
    fs::remove(pkexecArgs());
    // The bytes are appended after stage has seen the file accepted as ready, so the digest taken
    // at adoption is not enough and install has to check the file again.
    std::ofstream(staged, std::ios::binary | std::ios::app) << "tampered";
    EXPECT_EQ(base::runUntil(UpdateDownload::install(false)), UpdateInstall::failed);
    EXPECT_EQ(UpdateDownload::installFailure(),
              "The downloaded update no longer matches the release, so it was not installed. Download it again.");
    // The rejected file is deleted and the stage falls back to idle, so the same bytes cannot be
    // offered for install a second time.
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::idle);
    EXPECT_FALSE(fs::exists(pkexecArgs()));
    EXPECT_FALSE(UpdateDownload::installLaunched());
    EXPECT_EQ(readFile(target), "old build");
  }
}

TEST_F(UpdateInstallTest, TheAppImageIsSwappedAfterExitByARenameWithinItsFolder) {
  const fs::path target = installedAppImage();
  const fs::path staged = stage(std::nullopt);
  // Unlike a package, an AppImage install ends the program even without a restart, because the
  // file is replaced after the exit.
  EXPECT_EQ(base::runUntil(UpdateDownload::install(false)), UpdateInstall::started);
  clock->advance(1200);
  EXPECT_EQ(ended, std::vector<int>{0});
  // The swap lands some time after install has answered, so its result is polled for instead of
  // read once.
  ASSERT_TRUE(base::runUntil([&] { return readFile(target) == body; }, 10'000));
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE(base::runUntil([&] { return filesIn(target.parent_path()) == 1; }, 5000));  // no half-written file
  EXPECT_TRUE(fs::exists(staged));
  EXPECT_FALSE(fs::exists(folder / "install-fault.log"));

  // A folder that refuses the new file: nothing is attempted, and the viewer is told.
  UpdateDownload::resetInstallForTest();
  // The folder "gone" is never created, so no file can be written beside the target.
  g_setenv("APPIMAGE", (work / "gone" / "Brisalune.AppImage").c_str(), TRUE);
  EXPECT_EQ(base::runUntil(UpdateDownload::install(true)), UpdateInstall::failed);
  ASSERT_TRUE(UpdateDownload::installFailure());
  // rfind with position 0 can match at the start alone, so this tests the opening of the message
  // and leaves the rest of its wording free.
  EXPECT_EQ(UpdateDownload::installFailure()->rfind("Brisalune can't replace itself in the folder it runs from.", 0),
            0u);
  ASSERT_FALSE(ErrorBox::recorded().empty());
  EXPECT_EQ(ErrorBox::recorded().back().error, "update_swap_impossible: AppImage in a folder that refuses writes");
}

TEST_F(UpdateInstallTest, ASwapThatCannotLandLeavesANoteTheNextLaunchReports) {
  // Runs the swap script directly, without install, so that it meets a target folder that does not
  // exist. Its arguments include the process to wait for, the new file, the target and the note to
  // write on failure.
  const fs::path script = work / "replace.sh";
  std::ofstream(script) << UpdateDownload::swapScript();
  const fs::path fresh = work / "swap" / "new.AppImage";
  fs::create_directories(fresh.parent_path());
  std::ofstream(fresh) << "new";
  const fs::path note = folder / "install-fault.log";
  const std::string pid = std::to_string(endedPid());
  const std::string target = (work / "no-such-folder" / "B.AppImage").string();
  const gchar* argv[] = {"/bin/sh", script.c_str(), pid.c_str(), fresh.c_str(), target.c_str(),
                         "0",       note.c_str(),   nullptr};
  gint status = 0;
  // The call returns after the script has ended, so its exit status and the note are final when
  // they are checked.
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  EXPECT_FALSE(g_spawn_check_wait_status(status, nullptr));
  const std::string text =
      "could not write beside " + target + " (is the folder holding it writable?); kept the installed build";
  EXPECT_EQ(readFile(note), text + "\n");

  // Reporting consumes the note: the file goes and one error is recorded, so a later launch does
  // not report the same fault again.
  base::runUntil(UpdateDownload::reportInstallFault());
  EXPECT_FALSE(fs::exists(note));
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::recorded()[0].error, "update install did not take: " + text);
  EXPECT_EQ(ErrorBox::recorded()[0].severity, 13);
}

TEST_F(UpdateInstallTest, AnOfferIsDownloadedInTheBackgroundAndInstalledOnceWhenTheWindowCloses) {
  svc.on("GET", "/dl/B").body(body, "application/octet-stream");
  const fs::path target = installedAppImage();
  UpdateCheck::setLinuxPackageForTest(std::nullopt);
  base::runUntil(UpdateCheck::offer(release()));
  ASSERT_TRUE(base::runUntil([] { return SilentUpdate::armed(); }, 10'000));
  EXPECT_TRUE(UpdateDownload::state().get().minimised);

  // The close task and the exit request share one install.
  auto closing = MacWindow::runCloseSequence();
  auto exitRequest = SilentUpdate::apply();
  base::runUntil(closing);
  base::runUntil(exitRequest);
  EXPECT_TRUE(UpdateDownload::installLaunched());
  ASSERT_TRUE(base::runUntil([&] { return readFile(target) == body; }, 10'000));
  clock->advance(1200);
  EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(UpdateInstallTest, ASkippedVersionIsStillInstalledAtCloseButASystemPackageNeverSilently) {
  svc.on("GET", "/dl/B").body(body, "application/octet-stream");
  const fs::path target = installedAppImage();
  UpdateCheck::setLinuxPackageForTest(std::nullopt);
  base::runUntil(UpdateCheck::offer(release()));
  ASSERT_TRUE(base::runUntil([] { return SilentUpdate::armed(); }, 10'000));
  // Skipping hides the offer; the staged build still replaces this one when the viewer quits.
  base::runUntil(UpdateCheck::skip(2700));
  EXPECT_FALSE(UpdateCheck::available().get());
  base::runUntil(MacWindow::runCloseSequence());
  EXPECT_TRUE(UpdateDownload::installLaunched());
  ASSERT_TRUE(base::runUntil([&] { return readFile(target) == body; }, 10'000));
  clock->advance(1200);

  // A Debian installation never downloads in the background.
  SilentUpdate::resetForTest();
  UpdateDownload::resetForTest();
  UpdateCheck::resetForTest();
  svc.clearRequests();
  UpdateCheck::setLinuxPackageForTest("deb");
  base::runUntil(UpdateCheck::offer(release()));
  // Pending work gets its chance to run first; without this, an empty request list could just mean
  // that a download had not started yet.
  base::drainLoop();
  EXPECT_FALSE(SilentUpdate::armed());
  EXPECT_TRUE(svc.requests().empty());
}

}  // namespace
}  // namespace bl
