/*
 * Each connection test builds a fake clock and a connection whose probe and reconnect callbacks
 * only count their calls, then moves time forward and compares the counts with the state it
 * exposes. The report tests read what was sent either through a filled fault slot or, with that
 * slot empty, from the process-wide error box. The remaining tests need no clock: they feed sizes
 * or positions straight in and pin the values on both sides of a limit.
 */
#include "features/player/data/playback_connection.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/data/playback_test_env.h"

namespace bl {
namespace {

// The clock is declared first, so it exists before the connection and outlives it. The callbacks
// capture this, so a Watch has to stay where it was built.
struct Watch {
  base::ScopedFakeClock clock;
  bool reachable = true;
  int probes = 0;
  int reconnects = 0;
  int gaveUp = 0;
  std::unique_ptr<PlaybackConnection> c;
  explicit Watch(int reachableTries) {
    c = std::make_unique<PlaybackConnection>([this] { ++gaveUp; },
                                             [this]() -> base::Task<bool> {
                                               ++probes;
                                               co_return reachable;
                                             },
                                             [this]() -> base::Task<> {
                                               ++reconnects;
                                               co_return;
                                             },
                                             reachableTries);
  }
  void advance(std::int64_t ms) { clock->advance(ms); }
};

TEST(PlaybackConnection, ShortStallNeverProbesAndAnsweringServiceOnlyClears) {
  Watch w(1);
  w.c->stalled(true);
  // One millisecond short of stallDelayMs. Ending the stall here must cancel the pending probe,
  // which the next 10 s confirm.
  w.advance(4999);
  w.c->stalled(false);
  w.advance(10'000);
  EXPECT_EQ(w.probes, 0);
  w.c->stalled(true);
  w.advance(5000);
  EXPECT_EQ(w.probes, 1);
  EXPECT_FALSE(w.c->offline());
  EXPECT_FALSE(w.c->lostNotice());
  EXPECT_EQ(w.reconnects, 0);
}

TEST(PlaybackConnection, OfflineStallProbesEvery3sThenReconnectsAtMost3Times) {
  Watch w(1);
  w.reachable = false;
  int changes = 0;
  auto sub = w.c->listen([&] { ++changes; });
  w.c->stalled(true);
  w.advance(5000);
  EXPECT_TRUE(w.c->offline());
  // Probes fall at 5, 8, 11 and 14 s: the first after the stall delay, the rest retryDelayMs
  // apart, which makes four.
  w.advance(9000);
  EXPECT_EQ(w.probes, 4);
  w.reachable = true;
  // The fifth probe, at 17 s, is the first to be answered, and it brings the first reconnect.
  w.advance(3000);
  EXPECT_FALSE(w.c->offline());
  EXPECT_TRUE(w.c->lostNotice());
  EXPECT_EQ(w.reconnects, 1);
  // Having been offline raises the allowance from the 1 passed in to offlineTries. The first two
  // rounds make reconnects 2 and 3, and the third finds the allowance spent and gives up.
  for (int i = 0; i < 3; ++i) {
    w.c->lost();
    w.advance(3000);
  }
  EXPECT_EQ(w.reconnects, 3);
  EXPECT_EQ(w.gaveUp, 1);
  EXPECT_FALSE(w.c->lostNotice());
  // A lower bound, so extra notifications do not break the test.
  EXPECT_GE(changes, 3);
}

TEST(PlaybackConnection, LostStreamOnEachScreen) {
  Watch full(1);
  full.c->lost();
  full.advance(0);
  EXPECT_EQ(full.reconnects, 1);
  full.c->lost();
  // The first loss is probed at once, but a loss after an attempt waits 3000 ms, so at 2999 the
  // count is still 1. The probe one millisecond later is answered, yet the single try is used up
  // and the watch gives up.
  full.advance(2999);
  EXPECT_EQ(full.probes, 1);
  full.advance(1);
  EXPECT_EQ(full.gaveUp, 1);
  EXPECT_FALSE(full.c->lostNotice());
  full.c->recovered();
  EXPECT_EQ(full.c->attempts(), 0);
  full.c->lost();
  full.advance(0);
  EXPECT_EQ(full.reconnects, 2);  // after recovering, a loss may reconnect again

  // With no tries allowed, an answering service leads straight to giving up, without a reconnect.
  Watch stream(0);
  stream.c->lost();
  stream.advance(0);
  EXPECT_EQ(stream.reconnects, 0);
  EXPECT_EQ(stream.gaveUp, 1);
}

TEST(PlaybackConnection, DisposeStopsEverything) {
  Watch w(1);
  w.c->stalled(true);
  w.c->dispose();
  w.advance(60'000);
  EXPECT_EQ(w.probes, 0);
  // A loss reported after dispose must not start a new timer either.
  w.c->lost();
  w.advance(60'000);
  EXPECT_EQ(w.probes, 0);
}

TEST(PlaybackReport, DetailAndFault) {
  testing::ScopedEnv env;
  EXPECT_EQ(PlaybackReport::detailFor(4411, "S01E02", "12:57"), "file=12:57 content=4411 ep=S01E02");
  // A content id of 0 is left out just like a missing one, spaces inside the label are removed,
  // and a missing file key reads as local.
  EXPECT_EQ(PlaybackReport::detailFor(0, "  S 01 E 02  ", std::nullopt), "file=local ep=S01E02");
  EXPECT_EQ(PlaybackReport::detailFor(std::nullopt, "  ", std::nullopt), "file=local");
  std::vector<std::string> faults;
  // Declared after faults, so it is released before the vector its callback writes to.
  base::Subscription reporting =
      playbackEnv().qoeFault.fill([&](std::string code, std::string area, std::string detail) {
        faults.push_back(code + "|" + area + "|" + detail);
      });
  PlaybackReport::send(PlaybackProblem::subtitleDrift, 5, std::nullopt, std::string("1:2"));
  EXPECT_EQ(faults, (std::vector<std::string>{"reported_sub_drift|player|file=1:2 content=5"}));
  EXPECT_EQ(menuLabel(PlaybackProblem::unplayable), "This file won't play");
}

TEST(PlaybackReport, WithoutAStandInTheReportGoesToTheErrorBox) {
  testing::ScopedEnv env;
  base::ScopedFakeClock clock;
  // Both hold state shared by the whole process, so they are cleared before and after. Otherwise
  // an earlier report could silence this one, or this one could affect a later test.
  ErrorBox::resetForTest();
  QoeFault::resetForTest();
  EXPECT_TRUE(PlaybackReport::send(PlaybackProblem::unplayable, 5, std::nullopt, std::string("1:2")));
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::recorded()[0].error, "reported_unplayable (file=1:2 content=5)");
  EXPECT_EQ(ErrorBox::recorded()[0].context, "qoe/player");
  // The same report again within the quiet window is already waiting: still reported, not sent twice.
  EXPECT_TRUE(PlaybackReport::send(PlaybackProblem::unplayable, 5, std::nullopt, std::string("1:2")));
  EXPECT_EQ(ErrorBox::recorded().size(), 1u);
  ErrorBox::resetForTest();
  QoeFault::resetForTest();
}

TEST(LocalFiles, VerdictsAndComplaints) {
  // 2'000'000'000 / 1048576 is about 1907.3, shown as 1907, while 1000 bytes show as 1 because a
  // file that is not empty never reads as 0 MB.
  auto partial = judgeLocalBytes(true, 2'000'000'000, 1000);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->viewerMessage,
            "This download is incomplete — 1 of 1907 MB. Delete it in Downloads and fetch it again.");
  EXPECT_EQ(partial->faultDetail, "file_on_disk=partial");
  // A small shortfall is tolerated: 900 of 1000 bytes gives no verdict.
  EXPECT_FALSE(judgeLocalBytes(true, 1000, 900));
  auto empty = judgeLocalBytes(true, std::nullopt, 0);
  EXPECT_EQ(empty->viewerMessage, "This download is empty. Delete it in Downloads and fetch it again.");
  EXPECT_EQ(judgeLocalBytes(true, 10 * 1048576, 0)->viewerMessage,
            "This download is empty — 0 of 10 MB. Delete it in Downloads and fetch it again.");
  // A missing file is judged missing even when the sizes agree.
  EXPECT_EQ(judgeLocalBytes(false, 5, 5)->faultDetail, "file_on_disk=missing");
  EXPECT_EQ(describeMb(1), "1");
  EXPECT_EQ(describeMb(0), "0");
  EXPECT_EQ(localGiveUpComplaint(true, true, 3 * 1048576),
            "This downloaded file would not play — 3 MB on disk. Delete it in Downloads and fetch it again.");
  EXPECT_TRUE(localGiveUpComplaint(true, false, 0).starts_with("This app can no longer read"));
}

TEST(PlayedReach, OnlyContinuousPlayCounts) {
  // Pairs of running time and end stretch, in seconds. For 40 minutes the end is reached at 2310
  // s, and 2309 s is not enough.
  const std::pair<std::int64_t, std::int64_t> tails[] = {{40 * 60, 90}, {30 * 60, 90}, {10 * 60, 60}, {30, 5}};
  for (auto [seconds, tail] : tails) {
    PlayedReach r;
    std::int64_t d = seconds * 1000;
    for (std::int64_t p = 0; p <= d - tail * 1000; p += 1000) r.observe(p);
    r.observe(d - tail * 1000);
    EXPECT_TRUE(r.reachedEnd(d)) << seconds;
    PlayedReach shortOf;
    for (std::int64_t p = 0; p <= d - tail * 1000 - 1000; p += 1000) shortOf.observe(p);
    EXPECT_FALSE(shortOf.reachedEnd(d)) << seconds;
  }
  PlayedReach film;
  // 576 s is 8 percent of two hours and counts as the end only for a film. Over three hours 8
  // percent would be 864 s, yet 601 s left is already too much, so the stretch does not keep
  // growing with the length.
  film.furthest = 7200'000 - 576'000;
  EXPECT_TRUE(film.reachedEnd(7200'000, true));
  EXPECT_FALSE(film.reachedEnd(7200'000, false));
  film.furthest = 10800'000 - 601'000;
  EXPECT_FALSE(film.reachedEnd(10800'000, true));

  PlayedReach seek;
  seek.observe(0);
  seek.observe(1000);
  // The jump owes about 3589 s of play and only 10 s follow, so furthest stays at 1000 although
  // the playhead is in the end stretch.
  seek.seekedTo(3'590'000);
  seek.observe(3'590'000);  // the jump itself moves nothing
  for (std::int64_t p = 3'591'000; p <= 3'600'000; p += 1000) seek.observe(p);
  EXPECT_EQ(seek.furthest, 1000) << "credits rolled after a seek into them are not watched";
  EXPECT_FALSE(seek.reachedEnd(3'600'000));
  EXPECT_TRUE(seek.playheadAtEnd(3'600'000));
  PlayedReach jump;
  jump.observe(0);
  // A leap in position that no seek announced is ignored altogether, and even the playhead stays
  // put.
  jump.observe(3'590'000);
  EXPECT_FALSE(jump.reachedEnd(3'600'000));
  EXPECT_EQ(jump.playhead, 0);
}

// Play after a jump ahead counts once it has run as long as the stretch jumped
// over; a jump back, the opening's start and a skip of a marked stretch owe nothing.
TEST(PlayedReach, PlayAfterAJumpAheadCountsOnceItHasRunAsLongAsTheJump) {
  // Steps of 500 ms stand for continuous play; a much larger step would look like a jump.
  const auto play = [](PlayedReach& r, std::int64_t from, std::int64_t to) {
    for (std::int64_t p = from; p <= to; p += 500) r.observe(p);
  };
  PlayedReach ahead;
  play(ahead, 0, 5'000);
  // Jumping from 5'000 to 15'000 owes 10'000. Play up to 22'000 pays 7'000 of it, so furthest does
  // not move until the rest is paid at 25'000.
  ahead.seekedTo(15'000);
  play(ahead, 15'000, 22'000);
  EXPECT_EQ(ahead.furthest, 5'000);
  EXPECT_EQ(ahead.playhead, 22'000);
  play(ahead, 22'500, 30'000);
  EXPECT_EQ(ahead.furthest, 30'000) << "ten seconds skipped, ten seconds watched since";

  PlayedReach back;
  play(back, 0, 20'000);
  // Going back owes nothing, but furthest holds at 20'000 until play passes it again.
  back.seekedTo(8'000);
  play(back, 8'000, 21'000);
  EXPECT_EQ(back.furthest, 21'000);

  PlayedReach resumed;
  resumed.seekedTo(30'000);  // the opening's start
  // A report of 0 after the opening seek must not discard the start, or play from 30'000 would
  // count as a jump ahead.
  resumed.observe(0);
  play(resumed, 30'000, 32'000);
  EXPECT_EQ(resumed.furthest, 32'000);

  PlayedReach skipped;
  play(skipped, 0, 10'000);
  // Carries the reach across 60 s without owing them, where seekedTo would have held furthest at
  // 10'000.
  skipped.skippedTo(70'000);  // past the intro
  play(skipped, 70'000, 71'000);
  EXPECT_EQ(skipped.furthest, 71'000);
}

TEST(ResumeFallback, ArmsAndFires) {
  EXPECT_FALSE(resumeFallbackWorthArming(8000));
  EXPECT_TRUE(resumeFallbackWorthArming(30'000));
  // Position 5000 still counts as a resume that did not take, and 5001 does not. In the later
  // cases a playhead already past the start, an unknown duration or no pending seek is each enough
  // to prevent the repeat.
  EXPECT_TRUE(resumeFallbackNeeded(3'600'000, 5000, false, 30'000, 30'000));
  EXPECT_FALSE(resumeFallbackNeeded(3'600'000, 5001, false, 30'000, 30'000));
  EXPECT_FALSE(resumeFallbackNeeded(3'600'000, 0, true, 30'000, 30'000));
  EXPECT_FALSE(resumeFallbackNeeded(0, 0, false, 30'000, 30'000));
  EXPECT_FALSE(resumeFallbackNeeded(3'600'000, 0, false, 0, 30'000));
}

}  // namespace
}  // namespace bl
