// The recovery ladder on a real libmpv player: a dead media address, a frozen
// playhead and a picture that never shows climb their rungs in order.
#include "features/player/screen/recovery_ladder.h"

#include <gtest/gtest.h>

#include "features/player/data/player_prefs.h"
#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

class RecoveryLadderTest : public ScreenTest {
 protected:
  std::vector<std::string> faultsOf(const std::string& code) const {
    std::vector<std::string> out;
    for (const auto& f : screen->faults)
      if (f.starts_with(code + "/")) out.push_back(f);
    return out;
  }
  void startAndWait(const std::function<bool()>& opened) {
    base::runUntil(screen->start());
    ASSERT_TRUE(base::runUntil(opened)) << "the player did not get going";
  }
  // Ticks once playback moved on by at least ms since the last tick.
  void tickAfterPlaying(std::int64_t ms) {
    const std::int64_t from = screen->main->state().position;
    base::runUntil([&] { return screen->main->state().position >= from + ms; }, 5000);
    tick();
  }
};

TEST_F(RecoveryLadderTest, AMediaAddressThatNeverSendsReopensOnceThenShowsTheLostConnectionFace) {
  env.svc.on("GET", "/media/*").hold();
  claimAnswers(3);
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().buffering; });

  // 45 s without a duration: the session is closed as dead and claimed again.
  for (int i = 0; i < 11; ++i) tick();
  EXPECT_TRUE(closes().empty());
  tick();
  ASSERT_TRUE(env.reached("POST", "/api/premium/stream/claim", 2));
  // The close goes out beside the new claim, so it may land just after it.
  ASSERT_TRUE(base::runUntil([&] { return !closes().empty(); }));
  EXPECT_EQ(closes(), (std::vector<std::string>{"tok-1:dead-open"}));
  EXPECT_EQ(faultsOf("stream_stall"), (std::vector<std::string>{"stream_stall/dead_open"}));
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().buffering; }));

  // The same again before any progress: the lost-connection face, no third claim.
  for (int i = 0; i < 12; ++i) tick();
  ASSERT_TRUE(screen->error);
  EXPECT_EQ(*screen->error, "The connection stopped. Check your internet, then try again.");
  EXPECT_TRUE(screen->retryable);
  EXPECT_EQ(faultsOf("stream_stall"),
            (std::vector<std::string>{"stream_stall/dead_open", "stream_stall/dead_open_after_reconnect"}));
  EXPECT_EQ(claimCount(), 2u);
  EXPECT_EQ(closes().size(), 1u);

  // Retry of a stream that had opened a file relaunches the screen where it stood.
  base::runUntil(screen->ladder.retryStart());
  EXPECT_TRUE(screen->relaunchAsked);
  EXPECT_EQ(screen->relaunchAt, 0);

  // With an onEnded hand-off Retry starts again in place, closing the session as "retry".
  screen->onEnded = true;
  screen->relaunchAsked = false;
  base::runUntil(screen->ladder.retryStart());
  ASSERT_TRUE(env.reached("POST", "/api/premium/stream/claim", 3));
  EXPECT_FALSE(screen->error);
  EXPECT_FALSE(screen->relaunchAsked);
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 2; }));
  EXPECT_EQ(closes()[1], "tok-2:retry");
}

TEST_F(RecoveryLadderTest, MidFilmADeadLinkGoesThroughTheConnectionWatch) {
  env.svc.on("GET", "/media/*").hold();
  claimAnswers(3);
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().buffering; });
  screen->played.observe(1000);
  screen->played.observe(2000);

  // Reachable again: one reconnect, closing the session as "reconnect".
  for (int i = 0; i < 12; ++i) tick();
  EXPECT_TRUE(screen->ladder.conn().lostNotice());
  ASSERT_TRUE(base::runUntil([&] {
    clock->flush();
    return claimCount() == 2;
  }));
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 1; }));
  EXPECT_EQ(closes()[0], "tok-1:reconnect");
  EXPECT_FALSE(screen->error);

  // Dead again: the one reconnect is used up, so the watch gives up on the lost-connection face.
  for (int i = 0; i < 12; ++i) tick();
  EXPECT_FALSE(screen->error);
  clock->advance(PlaybackConnection::retryDelayMs);
  ASSERT_TRUE(base::runUntil([&] { return screen->error.has_value(); }));
  EXPECT_EQ(*screen->error, "The connection stopped. Check your internet, then try again.");
  EXPECT_TRUE(screen->retryable);
  EXPECT_EQ(claimCount(), 2u);
}

TEST_F(RecoveryLadderTest, AFrozenLocalPlayheadReopensWithSoftwareDecodingThenGivesUp) {
  screen->localPath = testing_media::frozenClip();
  screen->ladder.arm();
  int plays = 0;
  auto counting = screen->main->stream.playing.connect([&](bool playing) { plays += playing; });
  startAndWait([&] { return plays == 1 && screen->main->state().duration > 0; });

  // 12 s frozen while playing: a reopen here with software decoding.
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(screen->starts, 1);
  tick();
  ASSERT_TRUE(base::runUntil([&] { return screen->starts == 2; }));
  EXPECT_TRUE(screen->software);
  EXPECT_EQ(base::runUntil(screen->main->getProperty("hwdec")), "no");
  ASSERT_TRUE(base::runUntil([&] { return plays == 2; }));

  // Frozen again with software decoding: the would-not-play face, Close only.
  for (int i = 0; i < 8 && !screen->error; ++i) tick();
  ASSERT_TRUE(screen->error);
  EXPECT_EQ(*screen->error, "local face");
  EXPECT_FALSE(screen->retryable);
  EXPECT_EQ(faultsOf("stream_stall"), (std::vector<std::string>{"stream_stall/decoder", "stream_stall/decoder"}));
  // A local file holds no session to close.
  EXPECT_TRUE(closes().empty());
}

TEST_F(RecoveryLadderTest, AFrozenMainPlayerBehindTheStandbyPictureCausesNoStep) {
  screen->localPath = testing_media::frozenClip();
  screen->standbyShown = true;
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().playing && screen->main->state().duration > 0; });
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_TRUE(faultsOf("stream_stall").empty());
  EXPECT_EQ(screen->starts, 1);
  // Once the standby has gone, the frozen playhead counts from the start.
  screen->standbyShown = false;
  for (int i = 0; i < 4; ++i) tick();
  ASSERT_TRUE(base::runUntil([&] { return screen->starts == 2; }));
  EXPECT_EQ(faultsOf("stream_stall"), (std::vector<std::string>{"stream_stall/decoder"}));
}

TEST_F(RecoveryLadderTest, DecodedFramesThatNeverShowRelaunchWithSoftwareRendering) {
  PlayerRenderPrefs::_resetForTest();
  screen->localPath = testing_media::longSmallClip();
  screen->picture = false;
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().playing; });
  base::runUntil(screen->main->setRate(8));

  for (int i = 0; i < 12 && !screen->relaunchAsked; ++i) tickAfterPlaying(1500);
  ASSERT_TRUE(screen->relaunchAsked);
  EXPECT_EQ(faultsOf("no_picture"), (std::vector<std::string>{"no_picture/decoded_not_displayed"}));
  EXPECT_EQ(screen->snacks,
            (std::vector<std::string>{
                "Switched to software rendering for this device. | The picture should appear in a moment."}));
  EXPECT_GT(screen->relaunchAt.value_or(0), 0);
  EXPECT_TRUE(PlayerRenderPrefs::instance().softwareRender);
  EXPECT_EQ(screen->starts, 1);
  PlayerRenderPrefs::_resetForTest();
}

TEST_F(RecoveryLadderTest, WithSoftwareRenderingNoPictureClimbsToSoftwareDecodingThenTheNoPictureFace) {
  screen->localPath = testing_media::longSmallClip();
  screen->picture = false;
  screen->softwareRendering = true;
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().playing; });
  base::runUntil(screen->main->setRate(8));

  for (int i = 0; i < 12 && screen->starts < 2; ++i) tickAfterPlaying(1500);
  ASSERT_EQ(screen->starts, 2);
  EXPECT_TRUE(screen->software);
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().playing; }));

  for (int i = 0; i < 12 && !screen->error; ++i) tickAfterPlaying(1500);
  ASSERT_TRUE(screen->error);
  EXPECT_EQ(*screen->error, "No picture from this file on this device. Try another copy.");
  EXPECT_FALSE(screen->retryable);
  EXPECT_EQ(faultsOf("no_picture"),
            (std::vector<std::string>{"no_picture/no_video_decoded", "no_picture/no_picture_giveup"}));
  EXPECT_FALSE(screen->relaunchAsked);
}

TEST_F(RecoveryLadderTest, APictureSeenOnceStopsThePictureWatchForTheOpening) {
  screen->localPath = testing_media::longSmallClip();
  screen->ladder.arm();
  startAndWait([&] { return screen->main->state().playing; });
  base::runUntil(screen->main->setRate(8));
  tickAfterPlaying(500);
  screen->picture = false;
  for (int i = 0; i < 8; ++i) tickAfterPlaying(1500);
  EXPECT_TRUE(faultsOf("no_picture").empty());
  EXPECT_FALSE(screen->relaunchAsked);
  EXPECT_EQ(screen->starts, 1);
}

}  // namespace
}  // namespace bl::testing
