/*
 * Drives the download chooser on a mounted page where the hooks and openers are fakes that write
 * their names to a list, so a test reads the route taken from that list. A test sets the
 * membership flags, shows the chooser with a known or missing availability answer, taps a choice
 * by its key and waits for the flow to complete. The fake clock controls the wait for an answer
 * that does not arrive.
 */
#include "features/fast_download/download_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "features/fast_download/sheet_test_host.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::test {
namespace {

class Chooser : public ::testing::Test {
 protected:
  void SetUp() override {
    fills.push_back(DownloadChooserHooks::isPremium.fill([this] { return premium; }));
    fills.push_back(DownloadChooserHooks::refreshPremium.fill([this]() -> base::Task<> {
      ++refreshes;
      // A re-read can add a membership but not take one away, so a test that needs a non-member
      // again must reset premium itself.
      premium = premium || refreshFinds;
      co_return;
    }));
    fills.push_back(DownloadChooserHooks::openPremiumPage.fill([this](LaunchView, PremiumUnlock u) -> base::Task<> {
      opened.push_back("premium:" + u.title);
      co_return;
    }));
    fills.push_back(DownloadChooserHooks::openFast.fill([this](ui::Context&, FastSheetArgs a) -> base::Task<> {
      opened.push_back("fast");
      // Called before this fake returns, as when a viewer asks for the release files from within
      // the fast sheet.
      if (askOtherFiles && a.onOtherFiles) a.onOtherFiles();
      co_return;
    }));
    t.mount(sheetHostPage(cx));
  }
  // Setting the event first lets an availability task still waiting on it go on while the fixture
  // it captures exists. The page goes next, and the hooks are released last, after the views that
  // could call them.
  void TearDown() override {
    never.set();
    t.mount(ui::Nothing());
    fills.clear();
  }
  DownloadChooserArgs args(std::optional<bool> known, bool native = false) {
    return {.contentId = 42,
            .available = [this]() -> base::Task<bool> {
              // Held until TearDown, so within a test body the availability answer can come only
              // from known.
              co_await never.wait();
              co_return true;
            },
            .known = known,
            .openFiles = [this]() -> base::Task<> {
              opened.push_back("files");
              co_return;
            },
            .isNative = [native] { return native; },
            .openTelegram = [this]() -> base::Task<> {
              opened.push_back("telegram");
              co_return;
            },
            .title = "Harbor"};
  }
  void show(DownloadChooserArgs a) {
    done = false;
    base::spawn(base::launch([this, a]() -> base::Task<> {
      auto showing = showDownloadChooser(*cx, a);
      co_await showing;
      done = true;
    }));
    t.pumpAndSettle();
  }
  void tapAndFinish(const char* key) {
    t.tap(ui::find::byKey(ui::Key(key)));
    t.pumpAndSettle();
    ASSERT_TRUE(base::runUntil([&] {
      t.pump(16);
      return done;
    }));
  }

  base::ScopedFakeClock clock;
  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
  std::vector<base::Subscription> fills;
  std::vector<std::string> opened;
  base::Event never;
  bool premium = true, refreshFinds = false, askOtherFiles = false, done = false;
  int refreshes = 0;
};

TEST_F(Chooser, InTheAppLeadsAMemberToTheFastSheetAndOtherFilesAfterIt) {
  show(args(true));
  const std::string dir = "docs/pictures/downloads/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "download-chooser.png"));
  tapAndFinish("chooser-in-app");
  EXPECT_EQ(opened, (std::vector<std::string>{"fast"})) << "closing the fast sheet otherwise ends the flow";

  opened.clear();
  askOtherFiles = true;
  show(args(true));
  tapAndFinish("chooser-in-app");
  EXPECT_EQ(opened, (std::vector<std::string>{"fast", "files"}));

  opened.clear();
  // askOtherFiles is still true here, so a list with files alone also shows that the fast sheet
  // was not opened first.
  show(args(false));
  tapAndFinish("chooser-in-app");
  EXPECT_EQ(opened, (std::vector<std::string>{"files"})) << "no fast download: the release files";
}

TEST_F(Chooser, AMembershipFoundOnReReadGoesOnAndANonMemberGetsPremium) {
  premium = false;
  refreshFinds = true;
  show(args(true));
  tapAndFinish("chooser-in-app");
  EXPECT_EQ(opened, (std::vector<std::string>{"fast"}));
  EXPECT_EQ(refreshes, 1);

  opened.clear();
  // The re-read above turned premium on, so both flags are set again for the non-member case.
  premium = false;
  refreshFinds = false;
  show(args(true));
  tapAndFinish("chooser-telegram");
  EXPECT_EQ(opened, (std::vector<std::string>{"telegram"})) << "Telegram is free";
  show(args(true));
  tapAndFinish("chooser-in-app");
  EXPECT_EQ(opened.back(), "premium:Harbor");
}

TEST_F(Chooser, ANativeTitleShowsOnlyInTheAppAndAMissingAnswerFallsBackAfterSixSeconds) {
  show(args(true, true));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("chooser-telegram"))));
  t.tapAt({5, 5});
  t.pumpAndSettle();
  ASSERT_TRUE(base::runUntil([&] { return done; }));
  EXPECT_TRUE(opened.empty()) << "dismissed: nothing further";

  show(args(std::nullopt, true));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("chooser-telegram")))) << "native counts only once the answer is in";
  EXPECT_TRUE(t.exists(ui::find::text("Checking…")));
  t.tap(ui::find::byKey(ui::Key("chooser-in-app")));
  // The wait ends at 6000 ms: after 5999 the chooser is still up, and one more millisecond makes
  // the missing answer count as no fast download, which leads to the release files.
  clock->advance(5999);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byType<DownloadChooser>()));
  clock->advance(1);
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return done;
  }));
  EXPECT_EQ(opened, (std::vector<std::string>{"files"}));
}

}  // namespace
}  // namespace bl::test
