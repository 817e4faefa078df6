#include "ui/idle_work.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"

namespace {

// One turn of the loop: the idle source's dispatch.
void oneTurn() { g_main_context_iteration(nullptr, FALSE); }

TEST(IdleWork, StepsTakeTurnsUntilDoneAndADroppedPostEndsEvenFromItsOwnStep) {
  std::string order;
  int a = 0, b = 0;
  base::Subscription first = ui::IdleWork::post([&] {
    order += 'a';
    return ++a < 3;
  });
  base::Subscription second;
  second = ui::IdleWork::post([&] {
    order += 'b';
    if (++b == 2) second.reset();
    return true;
  });
  base::drainLoop();
  EXPECT_EQ(order, "ababa");
  EXPECT_FALSE(ui::IdleWork::pending());
}

// The pieces of what is about to show are built before a layer is painted ahead, which they
// would change again.
TEST(IdleWork, WorkOthersWaitForTakesTheTurnsUntilItIsDone) {
  std::string order;
  int a = 0, f = 0, g = 0;
  base::Subscription rest = ui::IdleWork::post([&] {
    order += 'a';
    return ++a < 2;
  });
  base::Subscription first = ui::IdleWork::postFirst([&] {
    order += 'f';
    return ++f < 2;
  });
  base::Subscription dropped;
  dropped = ui::IdleWork::postFirst([&] {
    order += 'g';
    if (++g == 2) dropped.reset();
    return true;
  });
  base::drainLoop();
  EXPECT_EQ(order, "fgfgaa");
  EXPECT_FALSE(ui::IdleWork::pending());
}

TEST(IdleWork, ATurnStopsOnceItsSliceIsSpentAndTheRestWaitsForTheNext) {
  int steps = 0;
  auto slow = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    while (std::chrono::steady_clock::now() < end) {
    }
    return ++steps < 10;
  };
  base::Subscription work = ui::IdleWork::post(slow);
  oneTurn();
  // A step longer than the 3 ms slice spends it alone, however slowly the machine runs.
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(ui::IdleWork::pending());
  base::drainLoop();
  EXPECT_EQ(steps, 10);
}

TEST(IdleWork, ATurnAwaitedEndsAfterWorkOfHigherPriorityAndLeavesNoWork) {
  std::string order;
  auto waiting = [&]() -> base::Task<> {
    order += "asked ";
    auto turning = ui::IdleWork::turn();
    co_await turning;
    order += "went on ";
  };
  auto task = waiting();
  base::spawn(std::move(task));
  // Work of higher priority than idle (a frame, an answer) goes first.
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer o) -> gboolean {
        *static_cast<std::string*>(o) += "frame ";
        return G_SOURCE_REMOVE;
      },
      &order, nullptr);
  EXPECT_EQ(order, "asked ");
  base::drainLoop();
  EXPECT_EQ(order, "asked frame went on ");
  EXPECT_FALSE(ui::IdleWork::pending());
}

}  // namespace

// whenSettled calls once the posted work has run out, or after its most looks while work goes
// on; a dropped wait calls nothing.
TEST(IdleWork, WhenSettledCallsOnceTheWorkRunsOutOrAfterItsMostLooks) {
  base::ScopedFakeClock clock;
  struct Case {
    const char* what;
    int looksOfWork;  // the posted work ends in the turn after this many looks; -1: never
    int mostChecks;
    int calledAt;  // the look that calls; 0: none
    bool dropped;
  } cases[] = {{"nothing waits", 0, 20, 1, false},
               {"work that ends", 3, 20, 4, false},
               {"work that never ends", -1, 5, 5, false},
               {"dropped", 0, 20, 0, true}};
  for (const Case& c : cases) {
    int left = c.looksOfWork;
    base::Subscription work;
    if (left) work = ui::IdleWork::post([&] { return left != 0; });
    int calls = 0, calledAt = 0, look = 0;
    base::Subscription wait = ui::IdleWork::whenSettled(
        [&] {
          calledAt = look;
          ++calls;
        },
        c.mostChecks);
    if (c.dropped) wait.reset();
    for (look = 1; look <= 30; ++look) {
      if (left > 0) --left;
      clock->advance(ui::IdleWork::kSettleCheckMs);
      oneTurn();
    }
    EXPECT_EQ(calls, c.calledAt ? 1 : 0) << c.what;
    EXPECT_EQ(calledAt, c.calledAt) << c.what;
  }
}
