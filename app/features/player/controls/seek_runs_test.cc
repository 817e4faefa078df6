/*
 * Checks the timing and targets of SeekRuns with a fake source and a fake clock. Presses are made
 * at chosen moments, the clock is advanced to the commit, flash or drop limits, and the seeks the
 * source received are compared with the targets reported through onSeeked. The expected targets
 * rest on the fake source starting at 20,000 ms.
 */
#include "features/player/controls/seek_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "features/player/controls/fake_controls_source.h"

namespace bl {
namespace {

struct Rig {
  base::ScopedFakeClock clock;
  FakeControlsSource source;
  std::vector<std::int64_t> seeked;
  int wakes = 0;
  // Declared last because it keeps a reference to source and its hooks write to seeked and wakes.
  SeekRuns runs{source, {.onSeeked = [this](std::int64_t t) { seeked.push_back(t); }, .wake = [this] { ++wakes; }}};
};

TEST(FormatClock, MinutesUnderAnHourAndHoursFromOne) {
  EXPECT_EQ(formatClock(0), "0:00");
  EXPECT_EQ(formatClock(65'000), "1:05");
  EXPECT_EQ(formatClock(3'725'000), "1:02:05");
  EXPECT_EQ(signedDelta(0), "+0s");
  EXPECT_EQ(signedDelta(45'000), "+45s");
  EXPECT_EQ(signedDelta(-90'000), "-1:30");
}

TEST(SeekRuns, QuickButtonPressesChainIntoOneSeekAndTheFlashShowsTheTotal) {
  Rig r;
  for (int i = 0; i < 3; ++i) {
    r.runs.fromButton(10);
    r.clock->advance(300);
  }
  EXPECT_EQ(r.runs.flashText(), "+30s");
  // The presses fall at 0, 300 and 600 ms, so the commit is due at 1080 (900 + 180) and the flash
  // ends at 1300, 700 after the last press.
  r.clock->advance(180);
  EXPECT_EQ(r.source.seeks, std::vector<std::int64_t>{50'000});
  EXPECT_EQ(r.seeked, std::vector<std::int64_t>{50'000});
  EXPECT_EQ(r.wakes, 3);
  r.clock->advance(220);
  EXPECT_EQ(r.runs.flashSeconds(), 0);
}

TEST(SeekRuns, ForwardThenBackSendsTheStartAndShowsNoFlash) {
  Rig r;
  r.runs.fromButton(10);
  r.runs.fromButton(-10);
  EXPECT_EQ(r.runs.flashSeconds(), 0);
  r.clock->advance(480);
  // The second press chains from 30,000 back to 20,000. The total is 0, yet the seek is still
  // sent.
  EXPECT_EQ(r.source.seeks, std::vector<std::int64_t>{20'000});
}

TEST(SeekRuns, PressesBeforeTheDurationWaitForItOrAreDropped) {
  Rig r;
  r.source.dur = 0;
  r.runs.fromButton(10);
  r.clock->advance(300);
  r.runs.fromButton(10);
  r.clock->advance(2000);
  EXPECT_TRUE(r.source.seeks.empty());
  // Set before the emit, since SeekRuns reads duration() and ignores the value emitted. The seek
  // then goes out without the commit delay.
  r.source.dur = 100'000;
  r.source.durS.emit(100'000);
  EXPECT_EQ(r.source.seeks, std::vector<std::int64_t>{40'000});

  Rig late;
  late.source.dur = 0;
  late.runs.fromButton(10);
  late.clock->advance(8000);
  EXPECT_EQ(late.runs.flashSeconds(), 0);
  late.source.dur = 100'000;
  late.source.durS.emit(100'000);
  late.clock->advance(1000);
  EXPECT_TRUE(late.source.seeks.empty());
}

TEST(SeekRuns, TapSeeksGoOutAtOnceAndCountFromTheLastTarget) {
  Rig r;
  r.runs.tapSeek(10);
  r.runs.tapSeek(10);
  r.runs.tapSeek(10);
  EXPECT_EQ(r.source.seeks, (std::vector<std::int64_t>{30'000, 40'000, 50'000}));
  EXPECT_EQ(r.runs.flashText(), "+30s");
  EXPECT_EQ(r.wakes, 0);  // the controls stay hidden
  r.runs.tapSeek(-10);    // the other way starts a new run from the last target
  EXPECT_EQ(r.source.seeks.back(), 40'000);
  EXPECT_EQ(r.runs.flashText(), "-10s");
  EXPECT_LT(r.runs.flashAlignX(), 0);
  r.clock->advance(700);
  r.runs.tapSeek(-30);  // a new run, from the position
  // Counting from the last target, 40,000, would give 10,000; 0 shows the count began at the
  // position and was clamped.
  EXPECT_EQ(r.source.seeks.back(), 0);
}

TEST(SeekRuns, ASeekRefusedByAReleasedPlayerIsNotReported) {
  Rig r;
  r.source.released = true;
  r.runs.tapSeek(10);
  r.runs.fromButton(10);
  // Lets the button's commit run, so both seek paths get their refusal.
  r.clock->advance(480);
  EXPECT_TRUE(r.seeked.empty());
}

}  // namespace
}  // namespace bl
