#include "base/observe/slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/async/event.h"

namespace base {
namespace {

TEST(Slot, EmptyRunsTheStandInOrAnswersNothing) {
  Slot<int(int)> doubled{"test.doubled", [](int n) { return -n; }};
  Slot<std::optional<std::string>()> name{"test.name"};
  Slot<void()> ping{"test.ping"};
  EXPECT_EQ(doubled(3), -3);
  EXPECT_EQ(name(), std::nullopt);
  ping();
  EXPECT_FALSE(ping.filled());
  auto fill = doubled.fill([](int n) { return 2 * n; });
  EXPECT_EQ(doubled(3), 6);
  fill.reset();
  EXPECT_EQ(doubled(3), -3);
}

TEST(Slot, EmptyTaskSlotCompletesWithAnEmptyValue) {
  Slot<Task<bool>()> ask{"test.ask"};
  Slot<Task<>()> run{"test.run"};
  bool answer = true;
  bool ran = false;
  auto flow = [&]() -> Task<> {
    answer = co_await ask();
    co_await run();
    ran = true;
  };
  auto t = flow();
  EXPECT_FALSE(answer);
  EXPECT_TRUE(ran);
}

TEST(Slot, AnOlderFillGoingAwayLeavesANewerOneInPlace) {
  Slot<int()> answer{"test.answer"};
  auto older = answer.fill([] { return 1; });
  auto newer = answer.fill([] { return 2; });
  older.reset();
  EXPECT_EQ(answer(), 2);
  newer.reset();
  EXPECT_FALSE(answer.filled());
}

TEST(Slot, AFillMayEmptyItsOwnSlotWhileRunning) {
  Slot<int()> once{"test.once"};
  Subscription fill;
  fill = once.fill([&] {
    fill.reset();
    return 7;
  });
  EXPECT_EQ(once(), 7);
  EXPECT_EQ(once(), 0);
}

TEST(Slot, ALambdaCoroutinesCapturesLiveAsLongAsItsFill) {
  Slot<Task<int>()> later{"test.later"};
  Event go;
  const int answer = 42;
  auto fill = later.fill([&go, answer]() -> Task<int> {
    co_await go.wait();
    co_return answer;  // read from the closure after the call returned
  });
  auto asked = later();
  go.set();
  ASSERT_TRUE(asked.done());
  EXPECT_EQ(asked.result(), 42);
}

TEST(Slot, TheListNamesEveryEmptySlotAliveAndSurvivesTheSlot) {
  Subscription survivor;
  {
    Slot<void()> a{"test.list.a"};
    Slot<void()> b{"test.list.b"};
    auto filled = a.fill([] {});
    auto empty = SlotBase::emptyNames();
    EXPECT_EQ(std::count(empty.begin(), empty.end(), "test.list.a"), 0);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), "test.list.b"), 1);
    survivor = b.fill([] {});
  }
  auto after = SlotBase::emptyNames();
  EXPECT_EQ(std::count(after.begin(), after.end(), "test.list.b"), 0);
  survivor.reset();  // the slot is gone: no crash
}

}  // namespace
}  // namespace base
