// The screen's pure rules: picture fits, the subtitle cycle and the false-end watch.
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "features/player/screen/false_end_watch.h"
#include "features/player/screen/screen_commands.h"
#include "features/player/screen/seen_tracker.h"
#include "features/player/screen/video_fit.h"

namespace bl {
namespace {

using platform::video::SubtitleTrack;

// The mismatch is one minus the smaller aspect over the larger: 1 - 1.70 / 1.78 is about 0.045 and
// gets cropped, 1 - 1.60 / 1.78 is about 0.10 and is shown whole. The limit for best therefore
// lies between those two values.
TEST(VideoFit, BestCropsOnlyANearMatchAndSmallWindowsPickTheirOwnDefault) {
  struct Case {
    const char* name;
    VideoFit fit;
    std::optional<double> window, video;
    ui::BoxFit want;
  } cases[] = {
      {"1.78 in 1.70 fills (mismatch 0.045)", VideoFit::best, 1.70, 1.78, ui::BoxFit::cover},
      {"1.78 in 1.60 is shown whole", VideoFit::best, 1.60, 1.78, ui::BoxFit::contain},
      {"unknown video aspect is shown whole", VideoFit::best, 1.78, std::nullopt, ui::BoxFit::contain},
      {"fill covers", VideoFit::fill, 1.0, 2.0, ui::BoxFit::cover},
      {"stretch fills", VideoFit::stretch, 1.0, 2.0, ui::BoxFit::fill},
      {"16:9 is contained", VideoFit::wide, 1.0, 2.0, ui::BoxFit::contain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(boxFitFor(c.fit, c.window, c.video), c.want);
  }
  EXPECT_EQ(detailFor(VideoFit::best, ui::BoxFit::cover), "Filling the screen");
  EXPECT_EQ(detailFor(VideoFit::fit, ui::BoxFit::contain), std::nullopt);
  EXPECT_EQ(nextVideoFit(VideoFit::cinema), VideoFit::best);
  EXPECT_EQ(nextPhoneFit(VideoFit::best), VideoFit::fill);
  EXPECT_EQ(defaultVideoFit(false, 1.0, 2.0), VideoFit::best);
  EXPECT_EQ(defaultVideoFit(true, 1.0, std::nullopt), VideoFit::fill);
  // In a small window 0.5 against 1.78 is far off and gives fit, while 1.6 against 1.78 is near
  // enough for fill. An unknown video aspect also gives fill.
  EXPECT_EQ(defaultVideoFit(true, 0.5, 1.78), VideoFit::fit);
  EXPECT_EQ(defaultVideoFit(true, 1.6, 1.78), VideoFit::fill);
}

// A measurement names the aspect it was taken at, and one made at 1.7778 must not be applied to a
// 1.33 picture, which gets the default area instead.
TEST(VideoFit, ActiveAreaOnlyForAMeasurementOfTheSameAspect) {
  const base::Json m = {{"of", 1.7778}, {"w", 1.0}, {"h", 0.75}};
  EXPECT_EQ(activeFor(&m, 1.7778), (ActiveArea{1.0, 0.75}));
  EXPECT_EQ(activeFor(&m, 1.33), ActiveArea{});
  // Out-of-range shares are corrected, not refused: a width of 0.1 is raised to 0.2 and a height
  // of -1 becomes 1.0.
  const base::Json odd = {{"of", 1.5}, {"w", 0.1}, {"h", -1}};
  EXPECT_EQ(activeFor(&odd, 1.5), (ActiveArea{0.2, 1.0}));
  EXPECT_EQ(activeFor(nullptr, 1.5), ActiveArea{});
}

TEST(SubtitleCycle, VisitsOffAndTheTextTracksOnly) {
  auto track = [](std::string id, std::string codec = "subrip") {
    SubtitleTrack t;
    t.id = std::move(id);
    t.codec = std::move(codec);
    return t;
  };
  // The picture track sits between off and the first text track, so the step from "no" to "2"
  // proves that it is passed over. The "auto" entry is not a stop either.
  const std::vector<SubtitleTrack> tracks = {track("auto"), track("no"), track("1", "hdmv_pgs_subtitle"), track("2"),
                                             track("3")};
  auto next = [&](const std::string& current) {
    auto t = nextSubtitleInCycle(tracks, current);
    return t ? t->id : std::string("none");
  };
  EXPECT_EQ(next("no"), "2");
  EXPECT_EQ(next("2"), "3");
  EXPECT_EQ(next("3"), "no");
  EXPECT_EQ(next("1"), "no");  // a current picture track is not in the cycle
  // The codec is matched despite its capitals and surrounding spaces. With no text track left
  // there is nothing to step to, so the result is empty and not "no".
  const std::vector<SubtitleTrack> pictures = {track("auto"), track("no"), track("1", " PGS ")};
  EXPECT_EQ(nextSubtitleInCycle(pictures, "no"), std::nullopt);
}

// The item lasts 100 s, so the rule needs the position at 90 s and 50 s seen. Twenty seconds
// watched twice and the last ten make only 30 s of distinct time, which is why that case never
// counts as watched.
TEST(SeenTracker, CountsEachFiveSecondsOnceAndMeetsTheWatchedRuleOncePerItem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // from, to (ms), ticking every 250 ms
    std::optional<std::int64_t> watchedAt;
  };
  const std::vector<Case> cases = {
      {"straight through", {{0, 100'000}}, 90'000},
      {"a jump to the end", {{0, 4'000}, {91'000, 100'000}}, std::nullopt},
      {"half seen in ticks of one bucket, then the end", {{0, 50'000}, {90'000, 100'000}}, 90'000},
      {"the same twenty seconds seen twice", {{0, 20'000}, {0, 20'000}, {90'000, 100'000}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SeenTracker seen;
    std::optional<std::int64_t> at;
    int times = 0;
    for (const auto& [from, to] : c.runs) {
      for (std::int64_t ms = from; ms <= to; ms += 250) {
        // A true result marks the tick at which the rule is first met. The first such time is kept
        // and the number of them counted, so a tracker that answered true on later ticks as well
        // would fail.
        if (seen.tick(ms, 100'000)) {
          ++times;
          if (!at) at = ms;
        }
      }
    }
    EXPECT_EQ(at, c.watchedAt) << c.name;
    EXPECT_LE(times, 1) << c.name;
    seen.reset();
    EXPECT_FALSE(seen.watched()) << c.name;
  }
}

TEST(FalseEndWatch, TellsASeeksTargetOnceWhenALongStreamJumpsToItsEndJustAfterIt) {
  constexpr std::int64_t kLong = 600'000;
  struct Case {
    const char* name;
    std::int64_t durationMs, seekToMs, afterMs, positionMs;
    std::optional<std::int64_t> told;
  };
  // Each case after the first breaks one condition and leaves the others close to the passing one.
  // For example, 3'001 ms before the end is one millisecond outside the last three seconds.
  const Case cases[] = {
      {"a jump to the end just after a seek to the middle", kLong, 200'000, 1'000, kLong - 1'000, 200'000},
      {"the seek was 8 s ago", kLong, 200'000, 8'000, kLong - 1'000, {}},
      {"the seek aimed near the end", kLong, kLong - 45'000, 1'000, kLong - 1'000, {}},
      {"the tick is not in the last 3 s", kLong, 200'000, 1'000, kLong - 3'001, {}},
      {"a stream of five minutes", 300'000, 100'000, 1'000, 299'000, {}},
  };
  for (const Case& c : cases) {
    // Every case gets its own clock and watch, so neither the time advanced nor an answer already
    // given carries over to the next.
    base::ScopedFakeClock clock;
    FalseEndWatch watch;
    watch.seekedTo(c.seekToMs);
    clock->advance(c.afterMs);
    EXPECT_EQ(watch.falseEnd(c.positionMs, c.durationMs), c.told) << c.name;
  }
  base::ScopedFakeClock clock;
  FalseEndWatch watch;
  EXPECT_EQ(watch.falseEnd(kLong - 1'000, kLong), std::nullopt);  // no seek yet
  watch.seekedTo(100'000);
  EXPECT_EQ(watch.falseEnd(kLong - 1'000, kLong), 100'000);
  // A new seek alone does not arm the watch again after it has answered; only the reset does, and
  // then the target of the latest seek is told.
  watch.seekedTo(150'000);
  EXPECT_EQ(watch.falseEnd(kLong - 1'000, kLong), std::nullopt);  // told once until reset
  watch.reset();
  watch.seekedTo(150'000);
  EXPECT_EQ(watch.falseEnd(kLong - 1'000, kLong), 150'000);
}

}  // namespace
}  // namespace bl
