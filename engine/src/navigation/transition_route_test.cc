/*
 * Runs transition routes on a RouteStack under a fake clock, so values, statuses and the moment a
 * route leaves exiting can be checked at chosen times.
 */
#include "ui/navigation/transition_route.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "ui/navigation/route_stack.h"

namespace ui {
namespace {

TEST(TransitionRoute, RunsInOnPushAndLeavesAfterRunningOut) {
  base::ScopedFakeClock clock;
  RouteStack nav;
  auto shell = std::make_shared<TransitionRoute>(RouteSettings{"AppShell"}, TransitionDurations{.forwardMs = 0});
  nav.addInitialRoute(shell);
  // An initial route is set straight to 1 without a run.
  EXPECT_EQ(shell->animation()->value(), 1.0);

  auto page =
      std::make_shared<TransitionRoute>(RouteSettings{"page"}, TransitionDurations{.forwardMs = 300, .reverseMs = 200});
  std::vector<AnimationStatus> heard;
  auto answer = nav.push(page);
  // Connected after the push, so the forward status is missed and the list begins with completed.
  auto sub = page->listenStatus([&](AnimationStatus s) { heard.push_back(s); });
  EXPECT_EQ(page->animation()->status(), AnimationStatus::forward);
  EXPECT_EQ(shell->secondaryAnimation(), page->animation());
  clock->advance(150);
  // 150 of 300 ms have passed, so the value is around the middle.
  EXPECT_GT(page->animation()->value(), 0.3);
  EXPECT_LT(page->animation()->value(), 0.7);
  // 150 + 200 passes the 300 of the entrance.
  clock->advance(200);
  EXPECT_EQ(page->animation()->status(), AnimationStatus::completed);

  nav.pop(1);
  EXPECT_TRUE(answer.done());  // the result does not wait for the exit
  EXPECT_EQ(page->animation()->status(), AnimationStatus::reverse);
  ASSERT_EQ(nav.exiting().size(), 1u);
  // Half of the 200 ms exit; the next 150 takes it past the end.
  clock->advance(100);
  EXPECT_EQ(nav.exiting().size(), 1u);
  clock->advance(150);
  EXPECT_TRUE(nav.exiting().empty());
  EXPECT_EQ(heard, (std::vector<AnimationStatus>{AnimationStatus::completed, AnimationStatus::reverse,
                                                 AnimationStatus::dismissed}));
}

TEST(TransitionRoute, ZeroDurationsAndEarlyPopsLeaveAtOnce) {
  base::ScopedFakeClock clock;
  RouteStack nav;
  nav.addInitialRoute(std::make_shared<TransitionRoute>(RouteSettings{"home"}));
  auto instant = std::make_shared<TransitionRoute>(RouteSettings{"instant"}, TransitionDurations{.forwardMs = 0});
  auto a = nav.push(instant);
  // A zero duration completes within the push, and the pop below likewise gets back to 0 before it
  // returns.
  EXPECT_EQ(instant->animation()->status(), AnimationStatus::completed);
  nav.pop();
  EXPECT_TRUE(nav.exiting().empty());

  // Popped right after the push, before a frame moved it.
  auto hasty = std::make_shared<TransitionRoute>(RouteSettings{"hasty"});
  auto b = nav.push(hasty);
  nav.pop();
  // The clock never moved, so the value was still 0 and didPop finished the exit itself.
  EXPECT_TRUE(nav.exiting().empty());
  EXPECT_EQ(hasty->navigator(), nullptr);
}

}  // namespace
}  // namespace ui
