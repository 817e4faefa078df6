// The update card in the sheet and the home banner, and the check on demand.
#include "features/shell/update_card.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app_main.h"
#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/update/update_download.h"
#include "features/shell/app_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/update_rail_button.h"
#include "testing/fake_service/fake_service.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Builds an offer whose notes read "Change 1", "Change 2" and so on, so a test can find the nth
// note by its text. With no name the card's head falls back to the number, as in "build 2700".
UpdateInfo release(std::int64_t code, std::size_t notes, std::string name = "") {
  UpdateInfo r{.latestVersionCode = code, .latestVersionName = std::move(name), .url = "https://x/B.AppImage"};
  for (std::size_t i = 1; i <= notes; ++i) r.noteList.push_back("Change " + std::to_string(i));
  return r;
}

// The staged file of a release as the download leaves it.
std::string stagedFile(const UpdateInfo& r) {
  // The card ties a staged file to its release by this name, so it comes from the download's own
  // naming code. No test puts a file at this path, so an install from it has nothing to open.
  return "/nowhere/" + UpdateDownload::stagedName(r.latestVersionCode, UpdateCheck::linuxPackage());
}

// The tests drive the card through two process-wide states: UpdateCheck::available() holds the
// offer and UpdateDownload::state() the progress. They write to these directly instead of running
// a download, then look for the texts and keys that the mounted app shows. As both states outlive
// a test, they are reset before and after each one.
class UpdateCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any test mounts the app, so that the update check asks the fake service.
    g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
    AppStorage::resetForTest();
    UpdateCheck::resetForTest();
    UpdateCheck::setLinuxPackageForTest(std::nullopt);
    UpdateDownload::resetForTest();
  }
  void TearDown() override {
    // Lets go of the home screen slot, which is static, before the state that its banner reads is
    // reset.
    home.reset();
    UpdateDownload::resetForTest();
    UpdateCheck::resetForTest();
    AppStorage::resetForTest();
  }

  void mount(ui::Tester& t) {
    t.mount(ui::make<BrisaluneApp>());
    t.pumpAndSettle();
  }
  base::Subscription home;
  ui::Context& page(ui::Tester& t) { return t.one(ui::find::byKey("screen-home")); }
  void openSheet(ui::Tester& t, UpdateInfo r) {
    // Spawned and not waited for, because the task completes only when the sheet closes.
    base::spawn(showUpdateSheet(page(t), std::move(r)));
    t.pumpAndSettle();
  }
  // Pass settle = false for a running download without a total: its bar keeps moving, so the
  // screen never settles and a single 16 ms frame is drawn instead.
  void setDownload(ui::Tester& t, UpdateDownloadState s, bool settle = true) {
    UpdateDownload::state().set(std::move(s));
    // The cast gives both arms of the conditional the type void.
    settle ? (void)t.pumpAndSettle() : t.pump(16);
  }
  bool sheetOpen(ui::Tester& t) { return t.exists(ui::find::byKey("update-sheet")); }

  test::TestFolders folders;
  // Members are built before SetUp and destroyed after TearDown, so the origin is known when SetUp
  // reads it and the folders still exist while the storage is reset.
  fake::FakeService svc;
};

TEST_F(UpdateCardTest, NotesShowFourThenAMoreLine) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  // Four notes is the most shown without the extra line, five hides one and tests the singular,
  // seven hides three and tests the plural.
  for (std::size_t n : {4u, 5u, 7u}) {
    openSheet(t, release(2700, n));
    EXPECT_TRUE(t.exists(ui::find::text("Change 4"))) << n;
    EXPECT_EQ(t.exists(ui::find::text("Change 5")), false) << n;
    // For n = 4 the plural text is picked too, but there it is expected to be absent.
    const char* more = n == 5 ? "Show 1 more change" : "Show 3 more changes";
    EXPECT_EQ(t.exists(ui::find::text(more)), n > 4) << n;
    if (n > 4) {
      t.tap(ui::find::byKey("update-more"));
      t.pumpAndSettle();
      EXPECT_TRUE(t.exists(ui::find::text("Change " + std::to_string(n)))) << n;
      EXPECT_FALSE(t.exists(ui::find::byKey("update-more"))) << n;
    }
    // Closes the sheet so that the next round's finds don't match this round's notes.
    ui::Navigator::rootOf(page(t)).pop();
    t.pumpAndSettle();
  }
}

TEST_F(UpdateCardTest, TheHeadNamesBothVersions) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  openSheet(t, release(2700, 1));
  EXPECT_TRUE(t.exists(ui::find::text("Update available")));
  // The left side is the running build's own version and number, so this text changes with the
  // app's version. A release without a name shows its build number alone; a named one joins the
  // two, as in "2.6.0+2701" below.
  EXPECT_TRUE(t.exists(ui::find::text("2.5.0+2656  \u2192  build 2700")));
  ui::Navigator::rootOf(page(t)).pop();
  t.pumpAndSettle();
  openSheet(t, release(2701, 1, "2.6.0"));
  EXPECT_TRUE(t.exists(ui::find::text("2.5.0+2656  \u2192  2.6.0+2701")));
}

TEST_F(UpdateCardTest, TheCardFollowsTheDownload) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  const UpdateInfo r = release(2700, 2);
  UpdateCheck::available().set(r);
  openSheet(t, r);

  // Size unknown: a moving bar and the bytes alone.
  setDownload(t, {.stage = UpdateStage::running, .received = 1536}, false);
  EXPECT_TRUE(t.exists(ui::find::text("Downloading update")));
  EXPECT_TRUE(t.exists(ui::find::text("1.5 KB")));
  EXPECT_FALSE(t.exists(ui::find::textContaining("%")));
  // Moves the endless bar on by two steps; the frames only have to draw, and nothing is expected
  // of them.
  t.pump(300);
  t.pump(300);

  // 3 << 20 bytes is 3.0 MB and 12 << 20 is 12.0 MB, so the share is 3 / 12 = 25%.
  setDownload(t, {.stage = UpdateStage::running, .received = 3 << 20, .total = 12 << 20});
  EXPECT_TRUE(t.exists(ui::find::text("3.0 MB of 12.0 MB")));
  EXPECT_TRUE(t.exists(ui::find::text("25%")));

  setDownload(t, {.stage = UpdateStage::failed});
  EXPECT_TRUE(t.exists(ui::find::text("Download failed")));
  EXPECT_TRUE(t.exists(ui::find::text("Try again")));

  // A staged file of another release offers this one again.
  setDownload(t, {.stage = UpdateStage::ready, .filePath = stagedFile(release(2699, 0))});
  EXPECT_TRUE(t.exists(ui::find::text("Update available")));
  setDownload(t, {.stage = UpdateStage::ready, .filePath = stagedFile(r)});
  EXPECT_TRUE(t.exists(ui::find::text("Ready to install")));
  EXPECT_TRUE(t.exists(ui::find::text("Brisalune will close and open again on the new version.")));

  // The staged file has gone: the install fails and says so, over the sheet.
  t.tap(ui::find::text("Restart to update"));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("Couldn't open the installer")));
  EXPECT_TRUE(t.exists(ui::find::text("The download is saved \u2014 try Install once more.")));
  EXPECT_TRUE(sheetOpen(t));
  // Runs the clock past the failure notice before the next step.
  t.pump(5500);
  t.pumpAndSettle();

  // Download in background closes the sheet; opening it again brings the card back.
  setDownload(t, {.stage = UpdateStage::running, .received = 10, .total = 100});
  t.tap(ui::find::text("Download in background"));
  t.pumpAndSettle();
  EXPECT_FALSE(sheetOpen(t));
  EXPECT_TRUE(UpdateDownload::state().get().minimised);
  openSheet(t, r);
  // Opening the sheet clears the flag that "Download in background" set, so the download counts as
  // being in the foreground again.
  EXPECT_FALSE(UpdateDownload::state().get().minimised);
}

TEST_F(UpdateCardTest, SkipAndLaterCloseTheSheet) {
  // The two widths lie on either side of 900, where the layout changes: after "Later" the offer is
  // still there at 1200 and gone at 800.
  for (double width : {1200.0, 800.0}) {
    ui::Tester t({.size = {width, 800}});
    mount(t);
    const UpdateInfo r = release(2700, 1);
    UpdateCheck::available().set(r);

    // Later keeps the offer only on the desktop layout (the sidebar button stays).
    openSheet(t, r);
    setDownload(t, {.stage = UpdateStage::ready, .filePath = stagedFile(r)});
    t.tap(ui::find::text("Later"));
    t.pumpAndSettle();
    EXPECT_FALSE(sheetOpen(t)) << width;
    EXPECT_EQ(UpdateCheck::available().get().has_value(), width >= 900) << width;

    // Skip closes the sheet; the notice stays on the page below.
    UpdateCheck::available().set(r);
    setDownload(t, {});
    openSheet(t, r);
    t.tap(ui::find::text("Skip this version"));
    t.pump(16);
    // Skipping finishes asynchronously, so frames are pumped until the offer is withdrawn; only
    // then are the notice and the stored number checked.
    base::runUntil([&] {
      t.pump(16);
      return !UpdateCheck::available().get();
    });
    t.pumpAndSettle();
    EXPECT_FALSE(sheetOpen(t)) << width;
    EXPECT_TRUE(t.exists(ui::find::text("Skipped this version"))) << width;
    EXPECT_TRUE(t.exists(ui::find::text("You won't be asked about this build again."))) << width;
    EXPECT_EQ(AppStorage::prefs()->getInt(UpdateCheck::kSkippedKey), 2700) << width;
    t.pump(3500);
    t.pumpAndSettle();
  }
}

TEST_F(UpdateCardTest, TheBannerShrinksToAStripAndTellsHowTheDownloadEnded) {
  home = ShellLinks::homeScreen.fill([] { return ui::Column({ui::make<UpdateBanner>()}); });
  ui::Tester t({.size = {800, 900}});
  mount(t);
  EXPECT_FALSE(t.exists(ui::find::byKey("update-card")));
  const UpdateInfo r = release(2700, 2);
  UpdateCheck::available().set(r);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("update-card")));
  // The page is 800 wide, so this shows that the card is capped and doesn't fill the row.
  EXPECT_LE(t.rect(ui::find::byKey("update-card")).width, 560);

  setDownload(t, {.stage = UpdateStage::running, .received = 50, .total = 100, .minimised = true});
  EXPECT_TRUE(t.exists(ui::find::byKey("update-strip")));
  EXPECT_FALSE(t.exists(ui::find::byKey("update-card")));
  EXPECT_TRUE(t.exists(ui::find::text("50%")));
  t.tap(ui::find::byKey("update-strip"));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("update-card")));

  // The notice belongs to a change from running to ended, so a running state is set before each
  // ending in this test.
  setDownload(t, {.stage = UpdateStage::running, .received = 60, .total = 100, .minimised = true});
  setDownload(
      t, {.stage = UpdateStage::ready, .received = 100, .total = 100, .filePath = stagedFile(r), .minimised = true});
  EXPECT_TRUE(t.exists(ui::find::text("Update ready to install")));
  EXPECT_TRUE(t.exists(ui::find::text("Tap to install it.")));
  t.pump(3500);
  t.pumpAndSettle();

  setDownload(t, {.stage = UpdateStage::running, .minimised = true}, false);
  setDownload(t, {.stage = UpdateStage::failed, .minimised = true});
  EXPECT_TRUE(t.exists(ui::find::text("Update didn't download")));
  EXPECT_TRUE(t.exists(ui::find::text("Tap to try again.")));
  t.pump(5500);
  t.pumpAndSettle();

  // A download in the foreground ends without a notice.
  setDownload(t, {.stage = UpdateStage::running}, false);
  setDownload(t, {.stage = UpdateStage::failed});
  EXPECT_FALSE(t.exists(ui::find::text("Update didn't download")));

  // "Later" on the narrow layout removes the banner until the next check.
  setDownload(t, {.stage = UpdateStage::ready, .filePath = stagedFile(r)});
  t.tap(ui::find::text("Later"));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("update-card")));
}

TEST_F(UpdateCardTest, OnTheDesktopTheBannerIsEmptyButStillTells) {
  home = ShellLinks::homeScreen.fill([] { return ui::Column({ui::make<UpdateBanner>()}); });
  ui::Tester t({.size = {1280, 800}});
  mount(t);
  const UpdateInfo r = release(2700, 2);
  UpdateCheck::available().set(r);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("update-card")));
  // The banner draws no card at this width, yet it has to be mounted to announce the end of a
  // background download. The wording follows the layout: "Click" here, "Tap" on the narrow one.
  setDownload(t, {.stage = UpdateStage::running, .minimised = true}, false);
  setDownload(t, {.stage = UpdateStage::ready, .filePath = stagedFile(r), .minimised = true});
  EXPECT_TRUE(t.exists(ui::find::text("Click to install it.")));
}

TEST_F(UpdateCardTest, CheckingNowSaysWhatItFound) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  base::AliveFlag alive;
  auto check = [&] {
    auto task = checkForUpdatesNow(page(t), alive.guard());
    base::runUntil([&] {
      t.pump(16);
      // When a release is found the task stays open as long as its sheet does, so the sheet
      // appearing also ends the wait.
      return task.done() || t.exists(ui::find::byKey("update-sheet"));
    });
    t.pumpAndSettle();
  };

  svc.on("GET", "/app/version.json").status(503);
  check();
  EXPECT_TRUE(t.exists(ui::find::text("Couldn't check for updates")));
  EXPECT_TRUE(t.exists(ui::find::text("Try again in a moment.")));

  // A reply without a "linux" entry offers nothing to this platform and counts as up to date, not
  // as a failed check.
  svc.on("GET", "/app/version.json").json({{"apkUrl", "https://x/a.apk"}});
  check();
  EXPECT_TRUE(t.exists(ui::find::text("You're up to date")));

  // The window menu's command checks the same way, and a skipped version is offered again.
  AppStorage::prefs()->setInt(UpdateCheck::kSkippedKey, 2700);
  svc.on("GET", "/app/version.json").json({{"linux", {{"latestVersionCode", 2700}, {"url", "https://x/B.AppImage"}}}});
  ASSERT_TRUE(DesktopCommands::run(DesktopCommand::checkForUpdates));
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.exists(ui::find::byKey("update-sheet"));
  }));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("2.5.0+2656  \u2192  build 2700")));
  // Asserted, not just expected, because the next line dereferences the optional.
  ASSERT_TRUE(UpdateCheck::available().get());
  EXPECT_EQ(UpdateCheck::available().get()->latestVersionCode, 2700);
  // Checking on demand also forgets the skip, so the stored number is gone and not merely ignored.
  EXPECT_FALSE(AppStorage::prefs()->containsKey(UpdateCheck::kSkippedKey));
}

// The sidebar's button opens the same sheet; after a week of waiting it opens it by itself, once.
TEST_F(UpdateCardTest, TheRailButtonOpensTheSheet) {
  ui::Tester t({.size = {1280, 720}});
  mount(t);
  const ui::Finder button = ui::find::byKey("update-rail-button");
  // Without an offer the button stays in the tree at zero height, so its height is tested and not
  // its existence.
  EXPECT_EQ(t.rect(button).height, 0);
  UpdateCheck::available().set(release(2700, 1, "2.6.0"));
  t.pumpAndSettle();
  EXPECT_EQ(t.rect(button).height, 42);
  t.tap(button);
  t.pumpAndSettle();
  EXPECT_TRUE(sheetOpen(t));
  ui::Navigator::rootOf(page(t)).pop();
  t.pumpAndSettle();

  auto prefs = AppStorage::prefs();
  const std::int64_t now = base::clock().wallMs();
  // The value is the build number, a colon and the time in milliseconds since when it has waited.
  // Exactly seven days is the shortest wait that opens the sheet, and it must be stored before the
  // offer is set, as that is what triggers the look at it.
  prefs->setString(UpdateNudge::kWaitingKey, "2701:" + std::to_string(now - 7 * UpdateNudge::kDayMs));
  UpdateCheck::available().set(release(2701, 1, "2.6.1"));
  t.pumpAndSettle();
  EXPECT_TRUE(sheetOpen(t));
  // The time of opening can't be earlier than now, which was read before; a missing key becomes 0
  // and fails.
  EXPECT_GE(prefs->getInt(UpdateNudge::kOpenedKey).value_or(0), now);
}

// Pictures of the sheet on the desktop and the banner on the narrow layout (docs/pictures/shell/update-*.png).
TEST_F(UpdateCardTest, PaintsTheSheetAndTheBanner) {
  const UpdateInfo r = release(2700, 6, "2.6.0");
  UpdateCheck::available().set(r);
  {
    // The block ends the desktop Tester before the slot is filled and the narrow one is mounted.
    ui::Tester t({.size = {1280, 720}});
    mount(t);
    openSheet(t, r);
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/shell/update-sheet.png"));
  }
  home = ShellLinks::homeScreen.fill([] { return ui::Padding({.all = 16}, ui::Column({ui::make<UpdateBanner>()})); });
  ui::Tester t({.size = {600, 720}});
  mount(t);
  setDownload(t, {.stage = UpdateStage::running, .received = 5 << 20, .total = 20 << 20});
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/shell/update-banner.png"));
}

TEST(UpdateBytesTest, Units) {
  struct Case {
    std::int64_t count;
    const char* text;
  };
  // 1023 is the last count shown in bytes. One decimal is kept at 99.0 but dropped at 146, and
  // 12,897,485 / 1,048,576 gives 12.3. TB is the largest unit, so 1 << 50 stays at 1024 TB. The LL
  // suffixes matter, as these shifts would overflow an int.
  for (const Case& c :
       {Case{0, "0 B"}, Case{512, "512 B"}, Case{1023, "1023 B"}, Case{1536, "1.5 KB"}, Case{146 * 1024, "146 KB"},
        Case{12'897'485, "12.3 MB"}, Case{99LL << 30, "99.0 GB"}, Case{1LL << 50, "1024 TB"}}) {
    EXPECT_EQ(updateBytes(c.count), c.text) << c.count;
  }
}

}  // namespace
}  // namespace bl
