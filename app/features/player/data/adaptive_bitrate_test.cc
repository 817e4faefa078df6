/*
 * Checks the switching rules with hand-built numbers, mostly at the exact edges where a result
 * flips. The state helper builds an AbrState on a four-rung ladder with an estimator that reads a
 * chosen rate, and the decision tests then alter one or two fields to reach a given rule. Because
 * decide returns at the first rule that matches, each altered state must also get past the rules
 * above the one it aims at. The remaining tests call the estimator, ladder, penalty and timing
 * functions directly.
 */
#include "features/player/data/adaptive_bitrate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bl {
namespace {

TEST(ThroughputEstimator, BiasCorrectionAndRejectedSamples) {
  ThroughputEstimator e;
  EXPECT_EQ(e.fast(), 0);
  // Four bad samples in a row: too short, negative, infinite and NaN. The weight must stay 0, as a
  // partly accepted sample would upset the later bias correction.
  e.add(1000, 0.4);
  e.add(-5, 1);
  e.add(INFINITY, 1);
  e.add(NAN, 1);
  EXPECT_EQ(e.weightSeconds, 0);
  e.add(1000, 1);
  EXPECT_NEAR(e.fast(), 1000, 1e-9);
  EXPECT_NEAR(e.conservative(), 1000, 1e-9);
  // Three seconds is one fast half-life, so the fast reading falls to about 254 while the slow one
  // stays near 302; the conservative value is the lower of the two.
  e.add(100, 3);
  EXPECT_LT(e.fast(), 600);
  EXPECT_LE(e.conservative(), e.fast());
}

TEST(SameTimelineRungs, RunningTimeAndLanguages) {
  RungSource current{"1:1", 1000, 100'000, 720, {"eng", "amh"}};
  std::vector<RungSource> sources = {
      {"1:2", 4000, 101'500, 1080, {" AMH", "eng "}},  // 1500 ms apart, same languages: shares
      {"1:3", 9000, 101'501, 2160, {"eng", "amh"}},    // 1501 ms apart
      {"1:4", 2000, 100'000, 576, {"eng"}},            // other languages
      current,
      {"1:2", 8000, 100'000, 1080, {"eng", "amh"}},  // repeated key: first wins
      {"1:5", 0, 100'000, 480, {"eng", "amh"}},      // no size
  };
  // Of the six sources, "1:2" and "1:1" survive. They come out as "1:1" at 10 bytes per second,
  // then "1:2" at about 39.4, although the sources list them the other way round.
  auto rungs = sameTimelineRungs(sources, current);
  ASSERT_EQ(rungs.size(), 2u);
  EXPECT_EQ(rungs[0].fileKey, "1:1");
  EXPECT_EQ(rungs[1].fileKey, "1:2");
  EXPECT_NEAR(rungs[1].bytesPerSecond, 4000 / 101.5, 1e-9);
  EXPECT_TRUE(sameTimelineRungs(sources, RungSource{"x", 1, std::nullopt, 1, {}}).empty());
}

// The defaults sit clear of the stall, cooldown, draining and warm-up rules, so a test has to
// change just the fields of the rule it wants.
AbrState state(int current, double fastRate, double weight = 10) {
  AbrState s;
  s.rungs = {{"a", 100, 480}, {"b", 200, 720}, {"c", 400, 1080}, {"d", 800, 2160}};
  s.current = current;
  s.ceiling = 3;
  s.bufferAheadSeconds = 30;
  s.playedSeconds = 60;
  s.sinceSwitchSeconds = 60;
  // An estimator that reads fastRate on both averages.
  s.estimator.weightSeconds = weight;
  // Undoes the bias correction in advance: fast() divides by this same factor and returns
  // fastRate, whatever positive weight is given.
  double d = 1 - std::pow(ThroughputEstimator::fastDecay(), weight);
  s.estimator.fastAverage = fastRate * d;
  s.estimator.slowAverage = fastRate * (1 - std::pow(ThroughputEstimator::slowDecay(), weight));
  return s;
}

TEST(AbrDecide, RulesInOrder) {
  auto one = state(0, 1000);
  // A single rung leaves nowhere to go, which is the one case with an empty reason.
  one.rungs.resize(1);
  EXPECT_EQ(decide(one).reason, "");
  EXPECT_EQ(decide(state(3, 10'000)).reason, "steady");

  auto stall = state(2, 400);
  stall.stalledSeconds = 1.2;
  stall.estimator.weightSeconds = 1;  // too few samples: straight to the bottom
  stall.estimator.fastAverage = stall.estimator.slowAverage = 0;
  EXPECT_EQ(decide(stall).target, 0);
  auto stall2 = state(2, 400);
  stall2.stalledSeconds = 2;
  EXPECT_EQ(decide(stall2).move, AbrMove::down);
  EXPECT_EQ(decide(stall2).target, 1);  // 0.68 x fast = 272 fits rung 1, never above current - 1
  stall2.sinceSwitchSeconds = 1;
  EXPECT_EQ(decide(stall2).reason, "stalled");  // a stall moves even in the cooldown

  auto cool = state(1, 100'000);
  cool.sinceSwitchSeconds = 7.9;
  EXPECT_EQ(decide(cool).reason, "cooldown");

  // Usable is 0.85 x 300 = 255, below the 400 of rung 2, and 5 s of buffer is under the limit of
  // 6. The highest rung within 255 is rung 1.
  auto drain = state(2, 300);
  drain.bufferAheadSeconds = 5;
  auto d = decide(drain);
  EXPECT_EQ(d.reason, "draining");
  EXPECT_EQ(d.target, 1);

  auto warm = state(1, 100'000);
  warm.playedSeconds = 5;
  EXPECT_EQ(decide(warm).reason, "warming up");
  auto justDown = state(1, 100'000);
  justDown.lastMoveDown = true;
  justDown.sinceSwitchSeconds = 20;
  EXPECT_EQ(decide(justDown).reason, "just stepped down");
}

TEST(AbrDecide, StepUpNeedsBufferRateAndHold) {
  // 544 just clears the 540 that rung 2 needs at the smallest buffer that allows a step up.
  auto s = state(1, 400 * 1.36);
  s.bufferAheadSeconds = 15;
  EXPECT_TRUE(upCase(s));
  s.upHoldSeconds = 5.9;
  EXPECT_EQ(decide(s).reason, "steady");
  s.upHoldSeconds = 6;
  EXPECT_EQ(decide(s).move, AbrMove::up);
  EXPECT_EQ(decide(s).target, 2);
  // 520 misses 540 but covers the plain 400, so the answer changes when the buffer reaches 40 s.
  auto slow = state(1, 400 * 1.3);
  slow.bufferAheadSeconds = 39;
  EXPECT_FALSE(upCase(slow));
  slow.bufferAheadSeconds = 40;
  EXPECT_TRUE(upCase(slow));
  // The ceiling blocks the move even though the ladder goes on to rung 3, and the hold falls back
  // to 0 with it.
  slow.ceiling = 1;
  EXPECT_FALSE(upCase(slow));
  EXPECT_EQ(nextUpHold(slow, 1), 0);
  auto holding = state(1, 1000);
  holding.upHoldSeconds = 3;
  EXPECT_EQ(nextUpHold(holding, 1), 4);
}

TEST(RungPenalty, DoublingHoldOffsUpToTheCap) {
  RungPenalty p;
  std::vector<Rung> rungs = {{"a", 1}, {"b", 2}, {"c", 3}};
  std::int64_t now = 0;
  const std::int64_t holds[] = {60'000, 120'000, 240'000, 480'000, 900'000, 900'000};
  // Each strike lands at the moment the previous hold ends, which shows that an expired penalty
  // still keeps its strike count.
  for (std::int64_t hold : holds) {
    p.strike("c", now);
    EXPECT_EQ(p.records["c"].untilMs, now + hold);
    EXPECT_EQ(p.ceiling(rungs, 0, now + hold - 1), 1);
    EXPECT_EQ(p.ceiling(rungs, 0, now + hold), 2);
    now += hold;
  }
  // The hold on "c" has just run out, but the new one on "b" stops the climb below it, so "c"
  // stays out of reach from rung 0.
  p.strike("b", now);
  EXPECT_EQ(p.ceiling(rungs, 0, now), 0);
}

TEST(StreamRules, ClaimsHandBackRenewalAndErrors) {
  // The jitter alone would give 725 ms; the longer requested wait wins.
  EXPECT_EQ(claimRetryDelay(429, 2000, 0.5), 2000);
  EXPECT_EQ(claimRetryDelay(429, 4000, 0.5), std::nullopt);
  EXPECT_EQ(claimRetryDelay(503, std::nullopt, 0.5), std::nullopt);
  EXPECT_EQ(claimRetryDelay(429, std::nullopt, 0), 600);
  EXPECT_EQ(claimRetryDelay(429, std::nullopt, 0.999), 850);
  // Jitter above 1 is cut to 1, so the wait tops out at 850 ms.
  EXPECT_EQ(claimRetryDelay(429, std::nullopt, 7), 850);
  const std::int64_t waits[] = {20'000, 20'000, 40'000, 80'000, 160'000, 300'000, 300'000, 300'000};
  for (int attempt = 0; attempt < 8; ++attempt) EXPECT_EQ(renewRetryDelay(attempt), waits[attempt]) << attempt;
  EXPECT_TRUE(streamLinkLapsing(1000 + 120'000, 1000));
  EXPECT_FALSE(streamLinkLapsing(1000 + 120'001, 1000));
  EXPECT_TRUE(streamLinkLapsing(0, 1000));
  EXPECT_TRUE(mpvErrorIsForbidden("HTTP error 403 Forbidden"));
  EXPECT_TRUE(mpvErrorIsForbidden("http ERROR 403"));
  EXPECT_FALSE(mpvErrorIsForbidden("403"));
  EXPECT_FALSE(mpvErrorIsForbidden("http error 404"));
  EXPECT_EQ(parseCacheSpeed(" 1234.5 "), 1234.5);
  EXPECT_EQ(parseCacheSpeed("0"), std::nullopt);
  EXPECT_EQ(parseCacheSpeed(""), std::nullopt);
  EXPECT_EQ(parseCacheSpeed("inf"), std::nullopt);
  EXPECT_TRUE(handBackLive(true, false, 1000, 1010, 500));
  // Exactly 5 ms from the first position still counts as the same place.
  EXPECT_FALSE(handBackLive(true, false, 1000, 1005, 500));
  EXPECT_FALSE(handBackLive(true, true, 1000, 2000, 500));
  EXPECT_FALSE(handBackLive(true, false, std::nullopt, 2000, 500));
  // Being in step wins over failure, timeout and a high reopen count.
  EXPECT_EQ(handBackStep(0, 0, true, false, true, 5, 30'000), HandBackStep::finish);
  EXPECT_EQ(handBackStep(2, 251, false, false, false, 0, 0), HandBackStep::catchUp);
  EXPECT_EQ(handBackStep(3, 251, false, false, false, 0, 0), HandBackStep::wait);
  EXPECT_EQ(handBackStep(3, 0, false, true, false, 0, 19'999), HandBackStep::wait);
  EXPECT_EQ(handBackStep(3, 0, false, true, false, 0, 20'000), HandBackStep::finish);
  // One earlier reopen still allows another; the next line shows that two do not.
  EXPECT_EQ(handBackStep(0, 0, false, false, true, 1, 0), HandBackStep::reopen);
  EXPECT_EQ(handBackStep(0, 0, false, false, false, 2, 20'000), HandBackStep::giveUp);
}

}  // namespace
}  // namespace bl
