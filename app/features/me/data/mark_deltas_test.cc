// The mark deltas the Me screen and the own profile keep between statistics reads.
#include "features/me/data/mark_deltas.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

// By default the change is optimistic; settled makes it a confirmed one, which onEvent answers
// with reload.
InteractionChange change(Interaction kind, std::int64_t id, bool on, bool settled = false, bool rollback = false) {
  return {.interaction = kind, .contentId = id, .active = on, .rollback = rollback, .settled = settled};
}

// The figure the strip shows after a read that answered `read`.
std::int64_t watchedFigure(const MarkDeltas& d, std::int64_t read) {
  return MarkDeltas::clamped(read, d.delta(Interaction::watched));
}

TEST(MarkDeltas, AnOptimisticMarkShowsAtOnceAndItsConfirmedReadNeverCountsItTwice) {
  MarkDeltas d;
  EXPECT_EQ(d.onEvent(change(Interaction::watched, 7, true)), MarkDeltas::Step::adjusted);
  EXPECT_EQ(d.onEvent(change(Interaction::watchlist, 7, false)), MarkDeltas::Step::adjusted);
  // The read's 10 plus a delta of 1; the watchlist unmark counts only against its own kind.
  EXPECT_EQ(watchedFigure(d, 10), 11);
  EXPECT_EQ(d.freshWatched(), 1u);
  EXPECT_EQ(d.delta(Interaction::watchlist), -1);
  // The confirmation moves no delta, so the step stays at 1 until a read settles it.
  EXPECT_EQ(d.onEvent(change(Interaction::watched, 7, true, true)), MarkDeltas::Step::reload);
  const auto snap = d.begin({});
  ASSERT_TRUE(d.settle(snap));
  EXPECT_EQ(watchedFigure(d, 11), 11) << "the answer already counts the title";
  EXPECT_EQ(d.freshWatched(), 0u);
  EXPECT_TRUE(d.deltas().empty());
}

TEST(MarkDeltas, ARollBackCancelsItsStepAndAnUnmarkLeavesTheFreshSet) {
  MarkDeltas d;
  d.onEvent(change(Interaction::liked, 3, true));
  // onEvent does not look at rollback: active being false gives -1, which cancels the earlier +1
  // and erases the entry.
  d.onEvent(change(Interaction::liked, 3, false, false, true));
  EXPECT_TRUE(d.deltas().empty());
  // Unmarking a title watched before the read lowers the total, not the fresh set.
  d.onEvent(change(Interaction::watched, 5, false));
  EXPECT_EQ(watchedFigure(d, 0), 0) << "clamped at 0";
  EXPECT_EQ(d.freshWatched(), 0u);
  // Title 5 left the delta at -1, so this mark brings it to 0 and the next unmark back to -1,
  // while 6 enters and leaves the set.
  d.onEvent(change(Interaction::watched, 6, true));
  d.onEvent(change(Interaction::watched, 6, false));
  EXPECT_EQ(d.freshWatched(), 0u);
  EXPECT_EQ(MarkDeltas::clamped(std::int64_t(1) << 40, 1), std::int64_t(1) << 31);
}

TEST(MarkDeltas, AReadKeepsTheDeltaOfAKindWithWritesInFlightAndAnOlderAnswerIsDropped) {
  MarkDeltas d;
  d.onEvent(change(Interaction::watchlist, 1, true));  // its write still runs
  d.onEvent(change(Interaction::liked, 2, true));
  d.onEvent(change(Interaction::liked, 2, true, true));
  // The watchlist still has a write running and stays out of the snapshot; a count of 0, as for
  // liked, is treated like no entry.
  const auto first = d.begin({{Interaction::watchlist, 1}, {Interaction::liked, 0}});
  EXPECT_FALSE(first.deltas.contains(Interaction::watchlist));
  // A change during the read stays after it.
  d.onEvent(change(Interaction::liked, 4, true));
  ASSERT_TRUE(d.settle(first));
  EXPECT_EQ(d.delta(Interaction::watchlist), 1);
  // Liked stood at 2 and the snapshot held 1, so the mark of title 4 remains.
  EXPECT_EQ(d.delta(Interaction::liked), 1);

  const auto older = d.begin({});
  const auto newer = d.begin({});
  // The second begin raised the generation, so this refusal must leave the deltas untouched.
  EXPECT_FALSE(d.settle(older));
  EXPECT_EQ(d.delta(Interaction::liked), 1);
  EXPECT_TRUE(d.settle(newer));
  EXPECT_TRUE(d.deltas().empty());
  const auto beforeSignOut = d.begin({});
  d.clear();
  EXPECT_FALSE(d.settle(beforeSignOut));
  EXPECT_EQ(d.onEvent(std::nullopt), MarkDeltas::Step::reload);
}

}  // namespace
}  // namespace bl
