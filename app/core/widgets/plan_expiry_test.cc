// The plan-expiry watch on the fake clock, and the support links.
#include <gtest/gtest.h>

#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "core/widgets/plan_expiry_watch.h"
#include "core/widgets/support_link.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// In milliseconds, like the delays and the wall clock below.
constexpr std::int64_t kHour = 3600 * 1000, kDay = 24 * kHour;

TEST(PlanExpiryWatchTest, DayTimerFiresOneSecondPastEachDayBoundary) {
  EXPECT_EQ(PlanExpiryWatchView::dayTimerDelayMs(3 * kDay + 5 * kHour), 5 * kHour + 1000);
  // Exactly on a boundary the remainder is a full day, not zero, so the delay is a day and a
  // second.
  EXPECT_EQ(PlanExpiryWatchView::dayTimerDelayMs(2 * kDay), kDay + 1000);
  // A second short of three days: the remainder of a day less 1000, plus the extra 1000, makes
  // exactly one day.
  EXPECT_EQ(PlanExpiryWatchView::dayTimerDelayMs(3 * kDay - 1000), kDay - 1000 + 1000);
  // With nothing left, or less, there is no boundary to wait for and so no delay at all.
  EXPECT_EQ(PlanExpiryWatchView::dayTimerDelayMs(0), std::nullopt);
  EXPECT_EQ(PlanExpiryWatchView::dayTimerDelayMs(-5), std::nullopt);
}

TEST(PlanExpiryWatchTest, RebuildsWhenTheDaysLeftDropAndStopsWithTheView) {
  base::ScopedFakeClock clock;
  // The status is one shared instance, so it is reset before and after to keep grants from leaking
  // between tests.
  PremiumStatus::resetForTest();
  int builds = 0;
  std::string shown;
  auto watch = [&] {
    return Themed(AppTheme::dark(), PlanExpiryWatch([&](ui::Context&, const std::optional<ExpiryNotice>& n) {
                    ++builds;
                    shown = n ? n->count : "none";
                    return ui::Text(shown);
                  }));
  };
  ui::Tester t;
  t.mount(watch());
  EXPECT_EQ(shown, "none");
  auto& state = t.state<PlanExpiryWatchState>(ui::find::byType<PlanExpiryWatchView>());
  EXPECT_FALSE(state.timerArmed());

  // Three days and five hours show as 4, since a started day counts whole.
  PremiumStatus::instance().adoptGrant(clock.clock.wallMs() + 3 * kDay + 5 * kHour, true);
  t.pump();
  EXPECT_EQ(shown, "4");
  EXPECT_TRUE(state.timerArmed());
  const int before = builds;
  // Now exactly three days are left, but the timer waits one more second, so nothing has rebuilt
  // yet.
  t.pump(5 * kHour);
  EXPECT_EQ(builds, before);
  t.pump(1000);
  EXPECT_EQ(shown, "3");
  EXPECT_TRUE(state.timerArmed());
  // The next one is exactly a day later, again one second past the boundary.
  t.pump(kDay - 1);
  EXPECT_EQ(shown, "3");
  t.pump(1);
  EXPECT_EQ(shown, "2");

  // Not extendable: no timer, but every change still rebuilds.
  PremiumStatus::instance().adoptGrant(clock.clock.wallMs() + 2 * kDay, false);
  t.pump();
  EXPECT_EQ(shown, "none");
  EXPECT_FALSE(state.timerArmed());

  // An extendable grant again, so that the view has a reason to hold a timer when it is removed.
  PremiumStatus::instance().adoptGrant(clock.clock.wallMs() + 2 * kDay, true);
  t.pump();
  t.mount(ui::Nothing());
  const int gone = builds;
  // Two days reach well past the next firing, due after a day and a second; a timer that outlived
  // the view would show up as another build.
  t.pump(2 * kDay);
  EXPECT_EQ(builds, gone);
  PremiumStatus::resetForTest();
}

TEST(SupportLinkTest, OpensTheRegisteredScreen) {
  int opened = 0;
  base::Subscription screen = SupportLinks::screen.fill([&](ui::Context&) -> base::Task<void> {
    ++opened;
    co_return;
  });
  ui::Tester t({.size = {1200, 800}});
  t.mount(Themed(AppTheme::dark(), ui::Column({SupportTextLink(), SupportCard()})));
  t.tap(ui::find::text("Message support"));
  EXPECT_EQ(opened, 1);
  t.tapAt({20, 22});  // the text link, first in the column
  EXPECT_EQ(opened, 2);
  // Two matches, so this text does not single out the link, while the position tapped above does.
  EXPECT_EQ(t.count(ui::find::text("Contact support")), 2u);
  EXPECT_TRUE(t.exists(ui::find::text("Tell us what went wrong. We reply by email within 24 hours.")));
}

}  // namespace
}  // namespace bl
