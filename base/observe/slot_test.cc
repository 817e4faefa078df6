/*
 * Takes slots through their whole life: empty, filled, overridden, emptied, and destroyed with a
 * subscription still held. The slots are local to each test, but the slot list, the second-fill
 * handler and the log sink are process-wide, so the test that swaps the last two restores them.
 * Fill sites are checked against __LINE__ plus a fixed offset, so adding or removing lines between
 * that and the fill breaks the check.
 */
#include "base/observe/slot.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/async/event.h"
#include "base/log/log.h"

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
  // Nothing else drives the flow: both empty slots answer with tasks that finish without waiting,
  // so it has ended when the call returns. answer began as true, so false must come from the
  // slot's T{}.
  auto t = flow();
  EXPECT_FALSE(answer);
  EXPECT_TRUE(ran);
}

TEST(Slot, AnOlderFillGoingAwayLeavesANewerOneInPlace) {
  Slot<int()> answer{"test.answer"};
  auto older = answer.fill([] { return 1; });
  auto newer = answer.fill(overriding, [] { return 2; });
  // older took generation 1 and newer 2, so older's cancel finds a mismatch and leaves the fill
  // alone.
  older.reset();
  EXPECT_EQ(answer(), 2);
  newer.reset();
  EXPECT_FALSE(answer.filled());
}

TEST(Slot, AFillMayEmptyItsOwnSlotWhileRunning) {
  Slot<int()> once{"test.once"};
  Subscription fill;
  fill = once.fill([&] {
    // Empties the slot mid-call; the call's own reference keeps this closure alive to return 7,
    // and the next call answers int{}, which is 0.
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
  // The task waits at go.wait() and resumes on go.set(), when the call's own reference is gone;
  // the slot's hold on the fill keeps the captured answer readable.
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

std::string here(int line) { return "base/observe/slot_test.cc:" + std::to_string(line); }

TEST(Slot, TheListingNamesWhereEachSlotWasFilled) {
  Slot<void()> filled{"test.where.filled"};
  Slot<void()> empty{"test.where.empty"};
  const int line = __LINE__ + 1;
  auto fill = filled.fill([] {});
  EXPECT_EQ(filled.filledAt(), here(line));
  EXPECT_EQ(empty.filledAt(), "");
  const std::string listing = SlotBase::listAll();
  EXPECT_NE(listing.find("test.where.filled -> " + here(line) + "\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("test.where.empty -> stand-in\n"), std::string::npos) << listing;
  fill.reset();
  EXPECT_EQ(filled.filledAt(), "");
}

TEST(Slot, TheWaitingListGroupsWaitingSlotsBySubsystem) {
  Slot<void()> door{"test.wait.door"};
  Slot<void()> seam{"test.wait.seam", testSeam()};
  Slot<void()> tv{"test.wait.tv", waitsFor("test: TV")};
  Slot<void()> party{"test.wait.party", waitsFor("test: Party")};
  Slot<int()> partyToo{"test.wait.partyToo", waitsFor("test: Party"), [] { return 3; }};
  EXPECT_EQ(partyToo(), 3);
  const int line = __LINE__ + 1;
  auto fill = party.fill([] {});
  // Compares the whole text, so another waiting slot alive in this test program would break it;
  // door and seam are left out by their roles.
  EXPECT_EQ(SlotBase::waitingList(),
            "test: Party:\n  test.wait.party -> " + here(line) + "\n  test.wait.partyToo\ntest: TV:\n  test.wait.tv\n");
  EXPECT_EQ(seam.kind().role, SlotRole::seam);
  EXPECT_EQ(door.kind().role, SlotRole::door);
}

TEST(Slot, ASecondLiveFillFailsTheTestNamingBothSites) {
  Slot<int()> answer{"test.twice"};
  const int first = __LINE__ + 1;
  auto older = answer.fill([] { return 1; });
  const int second = __LINE__ + 2;
  // Declared outside the macro, so the second fill outlives that statement and still answers 2
  // below.
  Subscription newer;
  EXPECT_NONFATAL_FAILURE(newer = answer.fill([] { return 2; }),
                          "test.twice filled at " + here(second) + " over its live fill at " + here(first));
  EXPECT_EQ(answer(), 2);  // the second wins
}

TEST(Slot, AFillThatOverridesOrFollowsAGoneFillIsQuiet) {
  Slot<int()> answer{"test.quiet"};
  auto first = answer.fill([] { return 1; });
  auto over = answer.fill(overriding, [] { return 2; });
  EXPECT_EQ(answer(), 2);
  // over holds the current generation, so this empties the slot; no fill is live when the third
  // comes, and nothing is reported.
  over.reset();
  first.reset();  // the overridden fill is no longer the slot's: it empties nothing
  auto again = answer.fill([] { return 3; });
  EXPECT_EQ(answer(), 3);
}

// The program's own handler: the second fill wins and a debug line names both sites.
TEST(Slot, InTheProgramASecondFillWinsWithADebugLine) {
  // An empty handler selects the debug line; the replaced one is kept to be put back for the other
  // tests.
  auto testHandler = SlotBase::setSecondFillHandler({});
  std::vector<std::string> lines;
  setLogSink([&](const std::string& line) { lines.push_back(line); });
  Slot<int()> answer{"test.program"};
  const int first = __LINE__ + 1;
  auto older = answer.fill([] { return 1; });
  const int second = __LINE__ + 1;
  auto newer = answer.fill([] { return 2; });
  // Both are restored before the checks, since a failing ASSERT_EQ returns at once and the sink
  // refers to the local lines.
  setLogSink({});
  SlotBase::setSecondFillHandler(std::move(testHandler));
  EXPECT_EQ(answer(), 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[slots] test.program filled at " + here(second) + " over its live fill at " + here(first) +
                          " (the second wins)");
}

}  // namespace
}  // namespace base
