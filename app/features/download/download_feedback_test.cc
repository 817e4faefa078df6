/*
 * Drives the toast through a real navigator on a fake clock and checks its texts, timing, tap and
 * place. The fixture fills the slots that the app would fill, with a navigator found by key and a
 * counter for opened Downloads tabs. The record behind the toast is static and outlives a test, so
 * it is reset on both sides of each one. Times pumped are chosen around the toast's 220 ms entry,
 * 3 s life and 3.5 s count window.
 */
#include "features/download/download_feedback.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/clock.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snack_bar.h"
#include "features/shell/app_shell.h"
#include "testing/pictures.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    DownloadFeedback::resetForTest();
    // The key is looked up at each call, so the slot can be filled before the navigator is mounted
    // and still works after a test mounts another tree.
    fills += DownloadFeedback::rootOverlay.fill([this] { return key.currentState<ui::NavigatorState>(); });
    fills += AppShell::downloadsTabHook.fill([this] { ++opened; });
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::Navigator>(
                       ui::NavigatorOptions{
                           .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) { return ui::Expand(); }})}},
                       key)));
    t.pumpAndSettle();
  }
  void TearDown() override {
    // Runs while the tester still exists, so the toast is taken out of a living overlay.
    DownloadFeedback::resetForTest();
    fills.clear();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  bool toast() { return t.exists(ui::find::byKey(ui::Key("download-toast"))); }

  base::ScopedFakeClock clock;
  ui::GlobalKey key;
  ui::Tester t{{.size = {1280, 720}}};
  base::Subscriptions fills;
  int opened = 0;
};

TEST_F(Feedback, StartsCloseTogetherAreCountedIntoOneToast) {
  for (int i = 0; i < 3; ++i) DownloadFeedback::started("Ep " + std::to_string(i) + ".mkv", false);
  t.pump(16);
  t.pumpAndSettle();
  EXPECT_TRUE(shows("3 downloads started"));
  // The verb comes from the shell, so either wording passes.
  EXPECT_TRUE(shows("Tap to see progress.") || shows("Click to see progress."));
  EXPECT_EQ(t.count(ui::find::byKey(ui::Key("download-toast"))), 1u);

  // A finish replaces the texts but counts on its own.
  DownloadFeedback::finished("Ep 0.mkv");
  t.pump(16);
  EXPECT_TRUE(shows("Download finished"));
  EXPECT_TRUE(shows("Ep 0.mkv"));

  // The toast leaves 3 s after the last event; the counts start again after 3.5 s.
  t.pump(3'000);
  t.pumpAndSettle();
  EXPECT_FALSE(toast());
  // Brings the time since the finish to at least 16 + 3000 + 600 = 3616 ms, past the 3500 ms
  // window. Without it the next start would be the fourth and the title would show a total.
  t.pump(600);
  DownloadFeedback::started("Film.mkv", false);
  t.pump(16);
  EXPECT_TRUE(shows("Download started"));
  EXPECT_TRUE(shows("Film.mkv"));
}

TEST_F(Feedback, WaitingForWifiAndRepeatsSayWhy) {
  DownloadFeedback::started("Film.mkv", true);
  t.pump(16);
  EXPECT_TRUE(shows("Waiting for Wi-Fi"));
  DownloadFeedback::started("Other.mkv", true);
  t.pump(16);
  EXPECT_TRUE(shows("2 downloads waiting"));
  DownloadFeedback::alreadyDownloading("Film.mkv");
  t.pump(16);
  EXPECT_TRUE(shows("Already downloading"));
  DownloadFeedback::alreadyHere("Film.mkv");
  t.pump(16);
  EXPECT_TRUE(shows("Already downloaded"));
  // Repeats leave the counts alone.
  DownloadFeedback::started("Third.mkv", true);
  t.pump(16);
  // Two starts before the repeats and one after them make 3; had the repeats counted, this would
  // say 5.
  EXPECT_TRUE(shows("3 downloads waiting"));
}

TEST_F(Feedback, AClickOpensDownloadsAndStartsTheCountsAgain) {
  DownloadFeedback::started("A.mkv", false);
  DownloadFeedback::started("B.mkv", false);
  t.pump(16);
  // Longer than the 220 ms entry, so the tap meets a toast that stands still.
  t.pump(300);
  t.tap(ui::find::text("2 downloads started"));
  t.pumpAndSettle();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(toast());
  DownloadFeedback::started("C.mkv", false);
  t.pump(16);
  // The title for a single start proves that the tap cleared the counts; otherwise this would be
  // the third.
  EXPECT_TRUE(shows("Download started"));
}

TEST_F(Feedback, SilentWithDownloadsInFrontOrBeforeTheRootExists) {
  auto inFront = DownloadFeedback::downloadsInFront.fill([] { return 1; });
  DownloadFeedback::started("A.mkv", false);
  t.pumpAndSettle();
  EXPECT_FALSE(toast());
  // Letting go of the fill puts the count of screens in front back to 0, so from here silence can
  // only come from the empty root slot.
  inFront = {};
  fills.clear();
  DownloadFeedback::started("B.mkv", false);
  t.pumpAndSettle();
  EXPECT_FALSE(toast());
  fills += DownloadFeedback::rootOverlay.fill([this] { return key.currentState<ui::NavigatorState>(); });
  DownloadFeedback::started("C.mkv", false);
  t.pump(16);
  // A and B were silent and must not be counted, so C is announced as the first.
  EXPECT_TRUE(shows("Download started"));
}

TEST_F(Feedback, TheToastStandsAboveASnackBarOfTheRootHost) {
  // As in the app: the root snack-bar host wraps the root navigator whose overlay holds the toast.
  t.mount(Themed(AppTheme::dark(),
                 ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                     ui::NavigatorOptions{
                         .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) { return ui::Expand(); }})}},
                     key))));
  t.pumpAndSettle();
  DownloadFeedback::started("A.mkv", false);
  DownloadFeedback::started("B.mkv", false);
  t.pump(16);
  t.pump(300);
  // The resting place without a snack bar, kept for the comparison at the end.
  const double alone = t.rect(ui::find::text("2 downloads started")).bottom();
  showAppSnackBar(key.currentState<ui::NavigatorState>()->context(), "Could not download",
                  {.detail = "The third file is not there any more.", .kind = AppSnackKind::error});
  t.pump(16);
  t.pump(300);  // the snack bar has come in: the toast rises above it
  t.pump(300);
  const ui::Rect toastText = t.rect(ui::find::text("2 downloads started"));
  const ui::Rect snack = t.rect(ui::find::text("Could not download"));
  // Below the title lie at least the card's own padding of 12 and the gap of 8.
  EXPECT_LT(toastText.bottom() + 12 + 8 + 12, snack.y);  // the toast's card ends above the snack bar's
  // Its texts are what a tap there reaches, not the snack bar's.
  t.tap(ui::find::text("2 downloads started"));
  t.pumpAndSettle();
  EXPECT_EQ(opened, 1);

  // With the snack bar gone, a new toast sits in its own place again.
  t.pump(6'000);
  t.pumpAndSettle();
  EXPECT_FALSE(shows("Could not download"));
  DownloadFeedback::started("C.mkv", false);
  t.pump(16);
  t.pump(300);
  // Both toasts have a title and a detail of one line, so the bottoms of their titles can be
  // compared.
  EXPECT_NEAR(t.rect(ui::find::text("Download started")).bottom(), alone, 2);
}

TEST_F(Feedback, WithReducedMotionTheToastComesAndGoesAtOnce) {
  ui::reducedMotionSetting().set(true);
  DownloadFeedback::finished("Ready to play.");
  t.pump(16);
  EXPECT_TRUE(shows("Ready to play."));
  const std::string dir = "docs/pictures/downloads/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "download-toast.png"));
  t.pump(3'000);
  // One frame and no settling: a 160 ms fade would still be on screen here.
  t.pump(16);
  EXPECT_FALSE(toast());
  // The setting is global and the other tests expect animation. A failed EXPECT does not end the
  // test, so this line is still reached.
  ui::reducedMotionSetting().set(false);
}

}  // namespace
}  // namespace bl
