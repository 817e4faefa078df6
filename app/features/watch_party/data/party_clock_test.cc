// The server-clock estimate and the steering tables.
#include "features/watch_party/data/party_clock.h"

#include <gtest/gtest.h>

namespace bl::party {
namespace {

TEST(ClockOffset, TheFastestSampleWinsAndHintsOnlyFillAnEmptyClock) {
  ClockOffset c;
  EXPECT_EQ(c.value(), 0);
  EXPECT_FALSE(c.known());
  c.hint(1000, 1500);
  EXPECT_EQ(c.value(), 500);
  // A hint gives a usable value but does not make the clock known.
  EXPECT_FALSE(c.known());
  // The first hint is stored as a sample, so the second finds the clock no longer empty and is
  // ignored.
  c.hint(1000, 9000);
  EXPECT_EQ(c.value(), 500);
  c.add(0, 100, 1050);  // midpoint 50: offset 1000, rtt 100
  EXPECT_EQ(c.value(), 1000);
  EXPECT_TRUE(c.known());
  c.add(0, 100, 2050);  // same rtt, newer: the older one wins
  EXPECT_EQ(c.value(), 1000);
  c.add(10, 5, 3000);  // stepped back: rtt 0, midpoint 7.5 rounds to 8
  EXPECT_EQ(c.value(), 2992);
  c.add(0, 10001, 0);  // too slow: dropped
  EXPECT_EQ(c.value(), 2992);

  ClockOffset aged;
  aged.add(0, 1, 101);  // offset 100 (midpoint 0.5 rounds to 1), rtt 1
  // These have a midpoint of 5000, an offset of 7 and a trip of 10000, the slowest still accepted.
  // Eleven of them and the fast one fill the twelve places, so the fast one still decides.
  for (int i = 0; i < 11; ++i) aged.add(0, 10000, 5000 + 7);
  EXPECT_EQ(aged.value(), 100);
  aged.add(0, 10000, 5000 + 7);  // the thirteenth pushes the first out
  EXPECT_EQ(aged.value(), 7);
}

// With the default at of 0 and the table's service time of 0, the party stands exactly at pos.
PartyState partyAt(bool playing, double pos, std::int64_t at = 0, double rate = 1) {
  PartyState s;
  s.live = true;
  s.playing = playing;
  s.pos = pos;
  s.at = at;
  s.rate = rate;
  return s;
}

Steer seek(double to, bool play, double rate = 1) {
  return {.kind = SteerKind::seek, .to = to, .play = play, .rate = rate};
}
// The target stays 0 as in steer()'s own play result, because the comparison covers every field of
// Steer.
Steer playAt(double rate = 1) { return {.kind = SteerKind::play, .play = true, .rate = rate}; }
Steer rateOf(double rate, bool easing) { return {.kind = SteerKind::rate, .rate = rate, .easing = easing}; }

// Rows that leave loaded unset describe a cold player unless fresh is set. All are judged at
// service time 0, so the last row's at of -2000 puts the party 2 s on, at 102.
TEST(PartyClock, SteersByTheTable) {
  // Three rows traced. 5 s behind and cold: the limit is the larger of 2.5 and the lead 1.5, so it
  // seeks to 100 + 1.5, paused. At 86 with lead 12 and rate 1.25 the limit is 15, so 14 s behind
  // just plays, while 84 is 16 s behind and seeks to 114, the lead being capped at 14. Drift of
  // 0.2 while easing is outside the 0.12 band, but the rate is already 0.94, so nothing is left to
  // do.
  const struct {
    const char* what;
    PartyState party;
    LocalPlayback local;
    bool fresh;
    double lead;
    Steer want;
  } cases[] = {
      {"paused party, playing 0.3 s away", partyAt(false, 100), {.pos = 100.3}, false, 1.5, Steer::plainPause},
      {"paused party, paused 0.3 s away", partyAt(false, 100), {.pos = 100.3, .paused = true}, false, 1.5, Steer::noop},
      {"paused party, 0.5 s away", partyAt(false, 100), {.pos = 100.5}, false, 1.5, seek(100, false)},
      {"running, 3 s ahead, cold", partyAt(true, 100), {.pos = 103}, false, 1.5, Steer::plainPause},
      {"running, 16 s ahead", partyAt(true, 100), {.pos = 116}, false, 1.5, seek(100, true)},
      {"running, paused 0.2 s ahead", partyAt(true, 100), {.pos = 100.2, .paused = true}, false, 1.5, playAt()},
      {"running, paused 1 s ahead waits", partyAt(true, 100), {.pos = 101, .paused = true}, false, 1.5, Steer::noop},
      {"a new action 0.8 s away", partyAt(true, 100), {.pos = 100.8, .loaded = true}, true, 1.5, seek(100, true)},
      {"5 s behind, not buffered", partyAt(true, 100), {.pos = 95}, false, 1.5, seek(101.5, false)},
      {"5 s behind, buffered", partyAt(true, 100), {.pos = 95, .loaded = true}, false, 1.5, seek(100, true)},
      {"behind cold within the lead limit",
       partyAt(true, 100, 0, 1.25),
       {.pos = 86, .paused = true},
       false,
       12,
       playAt(1.25)},
      {"lead 12 at 1.25 lands 14 s ahead", partyAt(true, 100, 0, 1.25), {.pos = 84}, false, 12, seek(114, false, 1.25)},
      {"drift +0.5", partyAt(true, 100), {.pos = 100.5, .loaded = true}, false, 1.5, rateOf(0.94, true)},
      {"drift -0.5", partyAt(true, 100), {.pos = 99.5, .loaded = true}, false, 1.5, rateOf(1.06, true)},
      {"drift +0.2 while easing",
       partyAt(true, 100),
       {.pos = 100.2, .rate = 0.94, .easing = true, .loaded = true},
       false,
       1.5,
       Steer::noop},
      {"drift +0.1 while easing",
       partyAt(true, 100),
       {.pos = 100.1, .rate = 0.94, .easing = true, .loaded = true},
       false,
       1.5,
       rateOf(1.0, false)},
      {"in step", partyAt(true, 100), {.pos = 100.1, .loaded = true}, false, 1.5, Steer::noop},
      {"a running party moves with time",
       partyAt(true, 100, -2000),
       {.pos = 102, .loaded = true},
       false,
       1.5,
       Steer::noop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PartyClock::steer(c.party, c.local, 0, c.fresh, c.lead), c.want)
        << PartyClock::steer(c.party, c.local, 0, c.fresh, c.lead).toString();
  }
}

TEST(PartyClock, AHoldKeepsThePartyStillUntilItEnds) {
  PartyState s = partyAt(true, 100, 0);
  s.hold = PartyHold{.until = 5000};
  EXPECT_EQ(PartyClock::position(s, 3000), 100);
  EXPECT_FALSE(PartyClock::runs(s, 3000));
  // Only the 2 s after the hold's end count, not the 7 s since the state's stamp.
  EXPECT_EQ(PartyClock::position(s, 7000), 102);
  EXPECT_TRUE(PartyClock::runs(s, 5000));
  // A held party is treated like a paused one: 0.3 s off is within the 0.4 s tolerance, so the
  // player stops without a seek.
  EXPECT_EQ(PartyClock::steer(s, {.pos = 100.3}, 3000, false, 1.5), Steer::plainPause);
}

TEST(PartyClock, LoadingAndPatienceHoldSeeksBack) {
  const LocalPlayback playing{.pos = 100};
  const LocalPlayback paused{.pos = 100, .paused = true};
  // The target is 3 s from the player, under the limit of 4, so the seek is put off while loading:
  // a playing player pauses and a paused one is left alone. The target 105 below is 5 s away and
  // goes through.
  EXPECT_EQ(PartyClock::whileLoading(seek(103, true), true, playing, false), Steer::plainPause);
  EXPECT_EQ(PartyClock::whileLoading(seek(103, true), true, paused, false), Steer::noop);
  EXPECT_EQ(PartyClock::whileLoading(seek(105, true), true, playing, false), seek(105, true));
  // The last three cases pass unchanged, each for one reason: running is set, nothing is loading,
  // or the steer is not a seek.
  EXPECT_EQ(PartyClock::whileLoading(seek(103, true), true, playing, true), seek(103, true));
  EXPECT_EQ(PartyClock::whileLoading(seek(103, true), false, playing, false), seek(103, true));
  EXPECT_EQ(PartyClock::whileLoading(Steer::plainPause, true, playing, false), Steer::plainPause);

  // The player at 100 is 0.2 s from this target, within the 0.3 s that counts as not having moved
  // on.
  const LastSeek last{.at = 1000, .to = 100.2};
  EXPECT_EQ(PartyClock::patience(seek(110, true), false, playing, 2000, last), Steer::noop);
  EXPECT_EQ(PartyClock::patience(seek(110, true), true, playing, 2000, last), seek(110, true));
  // Exactly 6000 ms after the last seek the waiting is over. In the next case the player is 0.8 s
  // from the old target, so it has moved and may seek again.
  EXPECT_EQ(PartyClock::patience(seek(110, true), false, playing, 7000, last), seek(110, true));
  EXPECT_EQ(PartyClock::patience(seek(110, true), false, {.pos = 101}, 2000, last), seek(110, true));
  EXPECT_EQ(PartyClock::patience(seek(110, true), false, playing, 2000, std::nullopt), seek(110, true));
}

TEST(StartTiming, LearnsHowLongAColdStartTakes) {
  StartTiming slow;
  slow.moved(10000, false);
  slow.ready(14000);
  // The start took 4 s and half a second is added. The time asked about has no effect once ready()
  // has ended the timing.
  EXPECT_DOUBLE_EQ(slow.lead(20000), 4.5);

  StartTiming quick;
  quick.moved(10000, false);
  quick.ready(10200);
  // 0.2 s plus 0.5 is 0.7, raised to the least lead of 1.5.
  EXPECT_DOUBLE_EQ(quick.lead(20000), 1.5);

  StartTiming overdue;
  overdue.moved(10000, false);
  // ready() never came, so 20 s of waiting count and the lead is cut to its maximum of 12.
  EXPECT_DOUBLE_EQ(overdue.lead(30000), 12);
  overdue.moved(30000, true);  // into the buffer: not timed, the grown lead kept
  EXPECT_DOUBLE_EQ(overdue.lead(60000), 12);
}

TEST(Steer, PrintsItsKind) {
  // Whole numbers print without decimals, and easing is not part of the text.
  EXPECT_EQ(Steer::plainPause.toString(), "Steer(SteerKind.pause, to: 0, play: false, rate: 1)");
}

}  // namespace
}  // namespace bl::party
