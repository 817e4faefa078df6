/*
 * Checks the fake clock's firing order and time, and Timer's behaviour when it is repeated,
 * cancelled, destroyed or left behind by its clock. Each test installs its own ScopedFakeClock and
 * moves it by hand. Timer handles are kept in named variables, because dropping one cancels it.
 */
#include "base/async/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace base {
namespace {

TEST(FakeClock, FiresTimersInTimeOrderWithinOneAdvance) {
  ScopedFakeClock clock;
  std::vector<std::pair<int, std::int64_t>> fired;
  auto t80 = Timer::once(80'000, [&] { fired.push_back({80, clock->nowMs()}); });
  auto t20 = Timer::once(20'000, [&] { fired.push_back({20, clock->nowMs()}); });
  auto t40 = Timer::once(40'000, [&] { fired.push_back({40, clock->nowMs()}); });
  clock->advance(600'000);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0], std::make_pair(20, std::int64_t{20'000}));
  EXPECT_EQ(fired[1], std::make_pair(40, std::int64_t{40'000}));
  EXPECT_EQ(fired[2], std::make_pair(80, std::int64_t{80'000}));
  EXPECT_EQ(clock->nowMs(), 600'000);
  clock->advance(600'000);
  EXPECT_EQ(fired.size(), 3u);  // each exactly once
}

TEST(FakeClock, TimersArmedByTimersFireInTheSameAdvance) {
  ScopedFakeClock clock;
  std::vector<std::int64_t> at;
  // Declared outside the callback: a handle local to it would cancel the 50 ms timer on return.
  Timer second;
  auto first = Timer::once(100, [&] {
    at.push_back(clock->nowMs());
    second = Timer::once(50, [&] { at.push_back(clock->nowMs()); });
  });
  clock->advance(1000);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 150}));
}

TEST(Timer, PeriodicAndCancelByDestroying) {
  ScopedFakeClock clock;
  int ticks = 0;
  {
    auto t = Timer::periodic(250, [&] { ++ticks; });
    clock->advance(1000);
    // Ticks at 250, 500, 750 and 1000; the end of the step counts.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(t.active());
  }
  clock->advance(1000);
  EXPECT_EQ(ticks, 4);
}

TEST(Timer, CallbackMayCancelItsOwnTimer) {
  ScopedFakeClock clock;
  int ticks = 0;
  Timer t;
  t = Timer::periodic(100, [&] {
    // The next tick, at 300, is already armed when this cancels at 200, so cancel() has to take it
    // back.
    if (++ticks == 2) t.cancel();
  });
  clock->advance(1000);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(t.active());
}

TEST(Timer, OneThatOutlivesItsFakeClockLeavesTheGoneClockAlone) {
  std::optional<Timer> t;
  {
    ScopedFakeClock clock;
    t = Timer::once(1000, [] {});
  }
  // Still active, since the armed flag lives in the timer's own state and the clock's end does not
  // clear it.
  EXPECT_TRUE(t->active());
  t.reset();  // the clock went first: nothing of it is touched (the sanitizer run checks)
}

TEST(FakeClock, WallTimeMovesWithIt) {
  ScopedFakeClock clock(1'000'000);
  clock->advance(5000);
  EXPECT_EQ(clock->wallMs(), 1'005'000);
}

}  // namespace
}  // namespace base
