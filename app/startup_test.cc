// The start-up sequence against the fake service: the first frame never waits
// for the network longer than the 5 s bound after the preferences repair.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "app_main.h"
#include "app_wiring.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/api/premium_status.h"
#include "core/app_image_cache.h"
#include "core/app_lifecycle.h"
#include "core/mac_window.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/hang_watchdog.h"
#include "core/telemetry/startup_watchdog.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "core/update/update_check.h"
#include "core/widgets/smooth_wheel.h"
#include "features/auth/auth_service.h"
#include "features/shell/app_shell.h"
#include "platform/video/mpv_library.h"
#include "ui/channels/messenger.h"
#include "ui/embed/logic_context.h"
#include "ui/image/image_cache.h"
#include "ui/media.h"
#include "ui/tester.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

class Startup : public KeyringApiTest {
 protected:
  void SetUp() override {
    KeyringApiTest::SetUp();
    AuthService::resetForTest();
    PremiumStatus::resetForTest();
    StartupWatchdog::resetForTest();
    PrefsRepair::resetForTest();
    // A signed-in viewer from an earlier run: restore reads the session from the service.
    CookieJar::instance().store({"bl.session_token=t1; Path=/"});
    base::runUntil(CookieJar::instance().idle());
    CookieJar::resetForTest();
    ui::Messenger::resetInstance();
  }
  void TearDown() override {
    // Held answers finish against live stores first.
    svc.releaseAll();
    base::drainLoop();
    // The next test's entry wires the program again.
    unwireAppForTest();
    // Every timer of the start goes before the fake clock it runs on.
    HangWatchdog::resetForTest();
    AuthService::resetForTest();
    StartupWatchdog::resetForTest();
    PrefsRepair::resetForTest();
    ErrorBox::resetForTest();
    TelemetryFlags::resetForTest();
    MacWindow::resetForTest();
    AppClosing::resetForTest();
    UpdateCheck::resetForTest();
    Trail::resetForTest();
    AppLifecycle::resetForTest();
    PremiumStatus::resetForTest();
    KeyringApiTest::TearDown();
  }

  // Runs the entry until the repair step is over (its copy runs on a worker).
  void startApp() {
    context.emplace(std::vector<std::string>{}, ui::Messenger::instance().logic(), ui::PluginRegistry::instance(),
                    &tester.stage(), [this](ui::Ref view) {
                      root = std::move(view);
                      shownAt = clock->nowMs();
                    });
    entry.emplace(appMain(*context));
    ASSERT_TRUE(base::runUntil([] { return StartupWatchdog::stage().has_value(); }, 5000));
    repairedAt = clock->nowMs();
  }

  // Moves the fake clock in steps of 100 ms until the root view came, giving
  // the real loop (keyring, sockets) a moment of real time at each step.
  void advanceUntilShown(std::int64_t limitMs) {
    for (;;) {
      base::runUntil([this] { return root != nullptr; }, 20);
      if (root || clock->nowMs() - repairedAt + 100 > limitMs) break;
      clock->advance(100);
    }
  }

  test::TestFolders folders;
  base::ScopedFakeClock clock;
  ui::Tester tester{{.size = {1280, 720}}};
  std::optional<ui::LogicContext> context;
  std::optional<base::Task<void>> entry;
  ui::Ref root;
  std::int64_t repairedAt = 0;
  std::int64_t shownAt = -1;
};

TEST_F(Startup, AnUnreachableServiceHoldsTheFirstFrameBackAtMost5sAfterTheRepair) {
  auto& everything = svc.on("*", "/*").hold();
  startApp();
  advanceUntilShown(6000);
  ASSERT_TRUE(root) << "no root view 6 s after the repair";
  EXPECT_LE(shownAt - repairedAt, StartupWatchdog::kBoundMs);
  EXPECT_EQ(StartupWatchdog::stage(), "runapp");
  // The session read is still waiting on the service while the frame is painted.
  ASSERT_TRUE(base::runUntil([&] { return !svc.requests("GET", "/svc/api/auth/get-session").empty(); }, 5000));
  EXPECT_GE(everything.held(), 1);
  EXPECT_TRUE(AuthService::instance().restoring());

  tester.mount(root);
  // The painted frame settles the start-up watchdog: nothing is filed at 10 s.
  clock->advance(StartupWatchdog::kFireMs);
  EXPECT_FALSE(StartupWatchdog::fired());
  EXPECT_EQ(ui::ImageCache::instance().maxBytes(), AppImageCache::kMemoryBytes);
  EXPECT_EQ(&platform::NetworkImageLoader::instance(), &AppImageCache::manager());
}

TEST_F(Startup, AnAnsweringServiceIsNotWaitedForAndTheViewerArrivesBehindTheFirstFrame) {
  svc.on("*", "/*").status(404);
  svc.on("GET", "/svc/api/auth/get-session").json({{"user", {{"id", "A"}}}}).delay(3000);
  // Pictures of an earlier version's cache folder.
  const fs::path legacy = *AppImageCache::legacyFolder();
  fs::create_directories(legacy);
  std::ofstream(legacy / "old-picture") << "x";

  startApp();
  // The fake clock stands still: only real I/O moves the start on.
  ASSERT_TRUE(base::runUntil([this] { return root != nullptr; }, 5000));
  ASSERT_TRUE(root) << "the first frame waited for the service";
  EXPECT_EQ(shownAt, repairedAt);
  EXPECT_EQ(StartupWatchdog::stage(), "runapp");
  EXPECT_FALSE(AuthService::instance().user());

  tester.mount(root);
  // After the first frame: the old cache folder is swept, and the root navigator names its screen.
  ASSERT_TRUE(base::runUntil([&] { return !fs::exists(legacy); }, 5000));
  // ... and, once the window is up, the video library is loaded off the loop, so the first player
  // does not wait for it.
  clock->advance(kVideoLibraryDelayMs);
  EXPECT_TRUE(
      base::runUntil([] { return dlopen(platform::video::kMpvLibrary, RTLD_NOW | RTLD_NOLOAD) != nullptr; }, 5000));
  tester.pump();
  EXPECT_EQ(Trail::currentScreen(), "AppShell");

  // The window's lifecycle is the app's: a return to the front tells the stores that re-read then.
  EXPECT_EQ(AppLifecycle::current(), "resumed");
  int resumes = 0;
  base::Subscription heard = AppLifecycle::onResume([&] { ++resumes; });
  tester.setLifecycle(ui::AppLifecycle::inactive);
  EXPECT_EQ(AppLifecycle::current(), "inactive");
  EXPECT_EQ(resumes, 0);
  tester.setLifecycle(ui::AppLifecycle::resumed);
  EXPECT_EQ(resumes, 1);

  // Around every route: a larger system text scale is held at 1.2, and the wheel glides on the wide layout.
  tester.setMedia({.size = {1280, 720}, .textScaleFactor = 1.5});
  tester.pump();
  EXPECT_EQ(ui::MediaQuery::of(tester.one(ui::find::byType<AppShell>())).textScaleFactor, kMaxTextScale);
  const auto& wheel = static_cast<const SmoothWheel&>(*tester.one(ui::find::byType<SmoothWheel>()).viewRef());
  EXPECT_TRUE(wheel.enabled);

  ASSERT_TRUE(base::runUntil([&] { return !svc.requests("GET", "/svc/api/auth/get-session").empty(); }, 5000));
  clock->advance(3000);
  ASSERT_TRUE(base::runUntil([] { return AuthService::instance().user() != nullptr; }, 5000));
  EXPECT_EQ(AuthService::instance().user()->id, "A");
}

// The entry's steps, as the start-up sequence orders them.
// (Signed in at that point, PremiumStatus.refresh and CircleUnread.refresh follow StructureChoice.restore.)
std::vector<std::string> signedOutSteps() {
  std::vector<std::string> steps{"limitAllocatorArenas",
                                 "ExternalLaunch.note",
                                 "DeepLinks.noteLaunchArguments",
                                 "ErrorBox.init",
                                 "TelemetryFlags.load",
                                 "StartupWatchdog.arm",
                                 "MacWindow.addWillCloseListener",
                                 "AppImageCache.installAsDefault",
                                 "warmUpFirstScreen",
                                 "PrefsRepair.run",
                                 "PrefsRepair.keepBackup",
                                 "DownloadManager.ensureReady",
                                 "AuthService.restore",
                                 "ContinueWatching.load",
                                 "Profiles.reload",
                                 "KidsParental.load",
                                 "KidsScreenTime.load",
                                 "AppearancePrefs.load",
                                 "StartupWatchdog.setStage",
                                 "PlaybackProgressSync.start",
                                 "InteractionsStore.load",
                                 "PlayerRenderPrefs.load",
                                 "StructureChoice.restore"};
  steps.insert(steps.end(), {"AuthService.listen", "PremiumStatus.askAgainOnResume", "startCastHost",
                             "AppClosing.start", "Trail.watchLifecycle", "setRootView", "HangWatchdog.start", "loadMpv",
                             "DownloadCount.refresh", "AppImageCache.sweepLegacyCache", "ResumeCacheStore.sweep"});
  return steps;
}

TEST_F(Startup, TheEntryRunsItsStepsInTheirOrder) {
  svc.on("*", "/*").status(404);
  startApp();
  ASSERT_TRUE(base::runUntil([this] { return root != nullptr; }, 5000));
  tester.mount(root);
  tester.pump();
  EXPECT_EQ(startupSteps(), signedOutSteps());
  // The video library's load ends before the test does, so no task is left waiting on the clock.
  clock->advance(kVideoLibraryDelayMs);
  EXPECT_TRUE(
      base::runUntil([] { return dlopen(platform::video::kMpvLibrary, RTLD_NOW | RTLD_NOLOAD) != nullptr; }, 5000));
}

TEST_F(Startup, AReturnToTheFrontAsksForTheMembershipOnceItIs120sOld) {
  svc.on("*", "/*").status(404);
  svc.on("GET", "/svc/api/auth/get-session").json({{"user", {{"id", "A"}}}});
  svc.on("GET", "/svc/api/premium/download/status").json({{"premium", false}});
  startApp();
  ASSERT_TRUE(base::runUntil([this] { return root != nullptr; }, 5000));
  tester.mount(root);
  tester.pump();
  const auto asked = [&] { return svc.requests("GET", "/svc/api/premium/download/status").size(); };
  ASSERT_TRUE(base::runUntil([&] { return asked() == 1 && PremiumStatus::instance().known(); }, 5000));
  const auto hideAndShow = [&] {
    tester.setLifecycle(ui::AppLifecycle::hidden);
    tester.setLifecycle(ui::AppLifecycle::resumed);
  };
  clock->advance(119'000);
  hideAndShow();
  base::runUntil([] { return false; }, 200);
  EXPECT_EQ(asked(), 1u);
  clock->advance(2'000);
  hideAndShow();
  EXPECT_TRUE(base::runUntil([&] { return asked() == 2; }, 5000));
}

}  // namespace
}  // namespace bl
