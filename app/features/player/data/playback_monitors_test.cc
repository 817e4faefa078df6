/*
 * Feeds the playback monitors made-up player readings tick by tick and checks the action each tick
 * returns. The monitors keep their counts between calls, so the order of ticks in a test is part
 * of what it checks, and a case that needs clean counts makes a new monitor. The classifiers, the
 * decoder choice, the sync rule and the buffer texts are checked as plain calls from input to
 * result. The last test needs libmpv, as it opens a real player and halts it.
 */
#include "features/player/data/playback_monitors.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "platform/video/player.h"

namespace bl {
namespace {

// The position moves on 4 s a tick, so nothing is frozen; what stays missing is the duration. The
// reconnect comes on the 12th tick (index 11, 48 s) and the loss 12 ticks later (index 23).
TEST(StallMonitor, StreamWithoutDurationReconnectsThenLoses) {
  StallMonitor m;
  std::vector<StallAction> got;
  for (int i = 1; i <= 24; ++i) got.push_back(m.tick(0, 0, true, i * 4000, true));
  for (int i = 0; i < 24; ++i) {
    StallAction want = i == 11 ? StallAction::reconnect : i == 23 ? StallAction::lostConnection : StallAction::none;
    EXPECT_EQ(got[i], want) << "tick " << i + 1;
  }
  // The same readings with isStream false bring no action, even over 30 ticks.
  StallMonitor local;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(local.tick(0, 0, true, i * 4000, false), StallAction::none);
}

// The buffer ends 60 s past the position, so data is there and the picture alone stands still.
// Three ticks after the position is noted, 12 s, bring the action.
TEST(StallMonitor, FrozenPictureRetriesSoftwareThenGivesUp) {
  StallMonitor m;
  const std::int64_t d = 3'600'000, pos = 60'000, buffer = 120'000;
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);  // notes the position
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::retrySoftware);
  // After this mark the next tick notes the same position afresh, so the software attempt gets 12
  // s of its own before giveUp.
  m.markSoftwareTried();
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);  // notes it again
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);
  EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::giveUp);
  // giveUp is reported once; the ticks after it stay quiet although the position is still frozen.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.tick(buffer, d, true, pos, true), StallAction::none);
  m.reset();
  EXPECT_FALSE(m.gaveUp);
  EXPECT_EQ(m.lastPosition, -1000);
}

TEST(StallMonitor, StuckBufferReconnectsAndRearmsAfterProgress) {
  StallMonitor m;
  const std::int64_t d = 3'600'000, pos = 60'000;
  // The position is as frozen as in the test above, but the buffer ends just 1.5 s ahead of it, so
  // the answer is a reconnect and not a software retry.
  EXPECT_EQ(m.tick(pos + 1500, d, true, pos, true), StallAction::none);  // moved (from -1 s)
  std::vector<StallAction> got;
  for (int i = 0; i < 9; ++i) got.push_back(m.tick(pos + 1500, d, true, pos, true));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], StallAction::none) << i;
  EXPECT_EQ(got[8], StallAction::reconnect);
  // The buffer end moving starts the count again.
  for (int i = 0; i < 5; ++i) m.tick(pos + 1500, d, true, pos, true);
  // Had the five ticks above still counted, the loop below would reach the limit before its end.
  m.tick(pos + 1600, d, true, pos, true);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m.tick(pos + 1600, d, true, pos, true), StallAction::none) << i;
  // Not a second reconnect, because the position has made no progress since the first one.
  EXPECT_EQ(m.tick(pos + 1600, d, true, pos, true), StallAction::lostConnection);  // the 8th count after noting
  // 60 s of progress past the reconnect point re-arms the reconnect.
  StallMonitor r;
  r.reconnected = true;
  r.reconnectAt = pos;
  r.tick(0, d, true, pos + 60'000, true);
  EXPECT_FALSE(r.reconnected);
}

TEST(PictureMonitor, PlayedTimeWithoutAPicture) {
  PictureMonitor m;
  std::vector<PictureAction> got;
  // Ticks at 0, 2, 4, 6 and 8 s: the first has no earlier position to measure from, so the blank
  // time reaches 8 s on the fifth.
  for (std::int64_t t = 0; t <= 8000; t += 2000) got.push_back(m.tick(false, false, true, t, false, false, false, {}));
  EXPECT_EQ(got.back(), PictureAction::retrySoftwareDecode);
  EXPECT_EQ(std::count(got.begin(), got.end(), PictureAction::none), 4);
  EXPECT_EQ(m.tick(false, false, true, 10'000, false, false, false, {}), PictureAction::none);  // never twice
  // The flags tell the monitor what was tried: with software decoding done it moves on to software
  // rendering, and with both done it gives up.
  EXPECT_EQ(m.tick(false, false, true, 12'000, true, false, false, 1920), PictureAction::retrySoftwareRender);
  EXPECT_EQ(m.tick(false, false, true, 14'000, true, true, false, 1920), PictureAction::giveUp);
  EXPECT_TRUE(m.gaveUp);

  PictureMonitor decoderFailed;
  decoderFailed.tick(true, false, true, 0, false, false, false, {});
  // A decoder failure already seen shortens the wait: 3 s of blank playback are enough here,
  // against 8 s above.
  EXPECT_EQ(decoderFailed.tick(true, false, true, 3000, false, false, false, {}), PictureAction::retrySoftwareDecode);

  PictureMonitor seek;
  seek.tick(false, false, true, 0, false, false, false, {});
  // 40 s between two ticks is taken as a seek and not as played time, so it adds nothing to
  // blankMs.
  EXPECT_EQ(seek.tick(false, false, true, 40'000, false, false, false, {}), PictureAction::none);  // a jump
  EXPECT_EQ(seek.blankMs, 0);
  seek.tick(false, false, true, 45'000, false, false, true, {});  // paused by the viewer
  EXPECT_EQ(seek.blankMs, 0);
  seek.tick(false, true, true, 46'000, false, false, false, {});
  EXPECT_TRUE(seek.pictureSeen);
}

TEST(MpvErrors, Classifiers) {
  EXPECT_TRUE(mpvErrorLooksFatal("Failed to open http://x"));
  EXPECT_TRUE(mpvErrorLooksFatal("file not on whitelist"));
  EXPECT_FALSE(mpvErrorLooksFatal("audio underrun"));
  EXPECT_TRUE(mpvErrorIsNetwork("tcp: Connection reset"));
  EXPECT_TRUE(mpvErrorIsNetwork("Connection refused"));
  // The "tcp:" that marks a network error at the start of a text does not count in the middle of
  // one.
  EXPECT_FALSE(mpvErrorIsNetwork("a tcp: thing"));
  EXPECT_TRUE(mpvErrorLooksLikeVideoDecoderFailure("Could not open codec."));
  EXPECT_FALSE(mpvErrorLooksLikeVideoDecoderFailure("Failed to open"));
}

TEST(VideoDecoder, ChoiceAndReport) {
  // The texts already reported outlive a single test, so the firstThisLaunch() checks below depend
  // on this reset.
  VideoDecoder::_resetForTest();
  EXPECT_EQ(VideoDecoder::forPlayer(true), "no");
  EXPECT_EQ(VideoDecoder::forPlayer(false), "auto-safe");
  // 10-bit h264 and av1 give no detail although hwdec reads "no".
  EXPECT_EQ(VideoDecoder::softwareDetail("h264", "no", 1080, "yuv420p10"), std::nullopt);
  EXPECT_EQ(VideoDecoder::softwareDetail("hevc", "no", 2160, "yuv420p10le"), "hevc 10-bit 2160p");
  // A height of 0 is left out of the text.
  EXPECT_EQ(VideoDecoder::softwareDetail("h264", "no", 0, "yuv420p"), "h264");
  EXPECT_EQ(VideoDecoder::softwareDetail("hevc", "vaapi", 2160, "p010"), std::nullopt);
  EXPECT_EQ(VideoDecoder::softwareDetail("av1", "no", 2160, "yuv420p"), std::nullopt);
  EXPECT_TRUE(VideoDecoder::firstThisLaunch("h264 1080p"));
  EXPECT_FALSE(VideoDecoder::firstThisLaunch("h264 1080p"));
}

TEST(AvSync, NudgesAndReseeks) {
  EXPECT_EQ(decideAvSync(false, true, 0, 0.05).action, AvSyncAction::none);
  auto nudge = decideAvSync(false, true, 0, 0.5);
  EXPECT_EQ(nudge.action, AvSyncAction::nudge);
  EXPECT_DOUBLE_EQ(nudge.correction, 0.25);
  EXPECT_EQ(decideAvSync(false, true, 0, 1.2).action, AvSyncAction::reseek);
  // The 0.5 that nudged from 0 changes nothing here, as a correction this large is not raised
  // further.
  EXPECT_EQ(decideAvSync(false, true, 0.995, 0.5).action, AvSyncAction::none);
  EXPECT_EQ(decideAvSync(true, true, 0, 0.5).action, AvSyncAction::none);
  EXPECT_EQ(decideAvSync(false, false, 0, 0.5).action, AvSyncAction::none);
  EXPECT_EQ(parseAvSync(" -0.25 "), -0.25);
  EXPECT_EQ(parseAvSync(""), std::nullopt);
  // "nan" can parse as a floating-point number, but it is no usable reading.
  EXPECT_EQ(parseAvSync("nan"), std::nullopt);
}

TEST(BufferReadout, FiguresAndTexts) {
  BufferSnapshot s{.position = 10'000, .bufferEnd = 15'000, .duration = 100'000, .playing = true};
  EXPECT_DOUBLE_EQ(s.ahead(), 5);
  EXPECT_DOUBLE_EQ(s.readiness(), 0.5);
  // 5 s of 100 s is a twentieth of the file: 1000 MB / 20 = 50.0 MB, with a MB of 1048576 bytes.
  EXPECT_EQ(bufferBytesLabel(s, 1000ll * 1048576), "≈ 50.0 MB buffered");
  EXPECT_EQ(bufferBytesLabel(s, 0), std::nullopt);
  EXPECT_EQ(bufferBytesLabel(BufferSnapshot{.position = 20'000, .bufferEnd = 10'000}, 5), std::nullopt);
  // A buffer end 10 s behind the position reads as 0 ahead, not as -10.
  EXPECT_EQ(BufferSnapshot({.position = 20'000, .bufferEnd = 10'000}).ahead(), 0);
  EXPECT_EQ(bufferSpeedLabel(1048576), "1.0 MB/s");
  EXPECT_EQ(bufferSpeedLabel(500 * 1024), "500 KB/s");
  EXPECT_EQ(bufferSpeedLabel(0), std::nullopt);
  EXPECT_EQ(bufferSpeedLabel(std::nullopt), std::nullopt);
}

TEST(MpvHalt, QuitsARealPlayerWithoutWaiting) {
  platform::video::Player player;
  EXPECT_TRUE(base::runUntil(MpvRead::read(player, "volume")).has_value());
  EXPECT_EQ(base::runUntil(MpvRead::read(player, "no-such-property")), std::nullopt);
  // The halt is sent while the player still exists; after dispose() a read ends with none and does
  // not throw.
  base::runUntil(MpvHalt::now(player));
  player.dispose();
  EXPECT_EQ(base::runUntil(MpvRead::read(player, "volume")), std::nullopt);
}

}  // namespace
}  // namespace bl
