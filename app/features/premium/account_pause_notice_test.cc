// The account-pause notice: one at a time, its quiet time after closing, its texts and the appeal page.
#include "features/premium/account_pause_notice.h"

#include "base/async/clock.h"
#include "features/premium/premium_test_fixture.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using premium_test::PremiumViewTest;

// SetUp runs the base fixture first and TearDown runs it last, so the notice's state is cleared
// while the base fixture is still in place.
class PauseNoticeTest : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    account_pause::resetForTest();
    // Supplies the navigator that showAccountPauseFromRoot looks up. The lambda captures this, so
    // TearDown drops the subscription before the base fixture is taken down.
    fill = PremiumDoors::rootNavigator.fill([this] { return root(); });
  }
  void TearDown() override {
    fill = {};
    account_pause::resetForTest();
    PremiumViewTest::TearDown();
  }
  int notices(ui::Tester& t) { return int(t.count(ui::find::text("Streaming is paused on your account"))); }
  base::Subscription fill;
};

TEST_F(PauseNoticeTest, ShowsOneAtATimeAndStaysQuietFor20SecondsAfterClosing) {
  ui::Tester t({.size = {1280, 720}});
  mountRoot(t);
  const AccountPause pause{"Too many devices"};
  // Both calls come before any frame is pumped: the second must be refused by the flag, not by a
  // dialog already on screen.
  showAccountPauseFromRoot(pause);
  showAccountPauseFromRoot(pause);
  t.pumpAndSettle();
  EXPECT_EQ(notices(t), 1);
  EXPECT_TRUE(t.exists(ui::find::text("Too many devices")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // Closing by the barrier counts as a close.
  t.tapAt({10, 10});
  t.pumpAndSettle();
  ASSERT_EQ(notices(t), 0);
  // The waits add up: 19 s after the close is still quiet, and 2 s more makes 21 s, past the limit
  // of 20.
  const struct {
    std::int64_t after;
    int shown;
  } steps[] = {{19'000, 0}, {2'000, 1}};
  for (const auto& s : steps) {
    t.pump(s.after);
    showAccountPauseFromRoot(pause);
    t.pumpAndSettle();
    EXPECT_EQ(notices(t), s.shown) << s.after;
  }
  t.tap(ui::find::text("Close"));
  t.pumpAndSettle();
  EXPECT_EQ(notices(t), 0);
  t.pump(5'000);
  auto quiet = showAccountPauseNotice(*page, pause);
  EXPECT_TRUE(quiet.done());  // within the quiet time: nothing shown, done at once
}

TEST_F(PauseNoticeTest, AppealClosesTheNoticeAndSaysWhenThePageCouldNotOpen) {
  ui::Tester t({.size = {1280, 720}});
  mountRoot(t);
  // Makes opening the page fail, the case in which the snack bar text appears. It must show
  // although the dialog that started the appeal has closed.
  launcher.opens = false;
  auto shown = showAccountPauseNotice(*page, AccountPause{"No reason given"});
  t.pumpAndSettle();
  t.tap(ui::find::text("Appeal"));
  t.pumpAndSettle();
  EXPECT_TRUE(shown.done());
  EXPECT_EQ(notices(t), 0);
  EXPECT_TRUE(t.exists(ui::find::text("Could not open the appeal page"))) << t.dumpTree();
}

}  // namespace
}  // namespace bl
