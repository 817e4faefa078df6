// Quality switching on real libmpv players against the fake service: the
// viewer's pick with its paced 429 retry, a screen gone during the claim, the
// problem report row, and the seamless hand-over through a standby player.
#include "features/player/screen/quality_switch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

// Sets up a screen with two copies of one film, index 0 in 1080p and index 1 in 720p, whose media
// requests all answer with the same real clip. A switch can therefore open any path a claim names,
// and a test can register a narrower route to delay one file.
class QualitySwitchTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    env.svc.on("GET", "/media/*").file(testing_media::longSmallClip(), "video/x-matroska");
    StreamOption high = StreamOption::bare(5, 70, "Film.1080p.mkv", 60'000'000);
    StreamOption low = StreamOption::bare(5, 71, "Film.720p.mkv", 30'000'000);
    // An option counts as a rung for automatic quality only if its length matches the playing
    // file, so both get 60 s here. The last test breaks that match on purpose.
    high.durationMs = low.durationMs = 60'000;
    screen->opts = {high, low};
    // Both recorders outlive a single test, so they are cleared on each side of it. In TearDown
    // the clearing comes after the base class's teardown, so anything recorded while the screen
    // closes is dropped too.
    ErrorBox::resetForTest();
    QoeFault::resetForTest();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    ErrorBox::resetForTest();
    QoeFault::resetForTest();
  }
  // Starting the screen makes the first claim, which yields tok-1. The claim counts in the tests
  // therefore begin at one, not zero.
  void play() {
    base::runUntil(screen->start());
    ASSERT_TRUE(base::runUntil([&] { return screen->main->state().playing; }));
  }
};

TEST_F(QualitySwitchTest, AClaimAnswered429TwiceIsRetriedOnceThenToldWhilePlaybackGoesOn) {
  play();
  // Applies to the claims after the one play() has already used, so both the switch's first try
  // and its retry are refused.
  claims->then().status(429).json({{"error", "slow down"}});
  auto task = screen->quality.switchQuality(1);
  ASSERT_TRUE(env.reached("POST", "/api/premium/stream/claim", 2));
  // The paced retry waits 600 to 850 ms.
  ASSERT_TRUE(base::runUntil([&] { return clock->nextDueIn() >= 600 && clock->nextDueIn() <= 850; }));
  // The exact wait is read from the fake clock because only its range is fixed. For a wait of 700
  // ms, advancing 699 must still show two claims, and one more millisecond brings the third.
  const std::int64_t wait = clock->nextDueIn();
  clock->advance(wait - 1);
  base::drainLoop();
  EXPECT_EQ(claimCount(), 2u);
  clock->advance(1);
  base::runUntil(task);
  EXPECT_EQ(claimCount(), 3u);
  EXPECT_EQ(screen->faults, (std::vector<std::string>{"stream_claim_refused/status=429"}));
  EXPECT_EQ(screen->snacks, (std::vector<std::string>{"Couldn't switch quality | Still playing the 1080p copy."}));
  // No session was granted for the other file, so there is nothing to close, and the old session
  // must stay open because it is still playing.
  EXPECT_TRUE(closes().empty());
  EXPECT_EQ(screen->index, 0);
  EXPECT_TRUE(screen->handOvers.empty());
  EXPECT_TRUE(screen->main->state().playing);
  EXPECT_FALSE(screen->quality.switchInFlight());
}

TEST_F(QualitySwitchTest, AScreenGoneWhileTheSwitchClaimRanClosesThatSessionAsAbandoned) {
  play();
  // Holding the answer keeps the switch suspended inside its claim, which is the moment the screen
  // has to disappear.
  nextClaim("tok-2", "/media/b.mkv").hold();
  base::spawn(screen->quality.switchQuality(1));
  ASSERT_TRUE(base::runUntil([&] { return claims->held() == 1; }));
  // Destroys the switch while its request is still out. The service grants tok-2 anyway, and with
  // no screen left to use it, the claim's own code has to give the session back.
  screen.reset();
  claims->release();
  ASSERT_TRUE(base::runUntil([&] { return !closes().empty(); }));
  EXPECT_EQ(closes(), (std::vector<std::string>{"tok-2:abandoned"}));
}

TEST_F(QualitySwitchTest, PicksDuringARunningSwitchLeaveOnlyTheLastToRunAfterIt) {
  // Adds indexes 2 and 3, so that each of the three picks has a different target.
  for (std::int64_t m : {72, 73}) {
    StreamOption more = StreamOption::bare(5, m, "Film.480p.mkv", 20'000'000);
    more.durationMs = 60'000;
    screen->opts.push_back(more);
  }
  play();
  auto& held = nextClaim("tok-2", "/media/b.mkv").hold();
  nextClaim("tok-3", "/media/d.mkv");
  auto first = screen->quality.switchQuality(1);
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }));
  // Returns at once although the first switch is still held, because a pick made during a running
  // switch is only noted. The next pick overwrites it, as there is room for a single pending
  // index.
  base::runUntil(screen->quality.switchQuality(2));
  base::runUntil(screen->quality.switchQuality(3));
  held.release();
  base::runUntil(first);
  // Index 2 was replaced before it could run, so it never claims: one claim from play(), one for
  // index 1 and one for index 3 make three.
  EXPECT_EQ(screen->handOvers, (std::vector<int>{1, 3}));
  EXPECT_EQ(claimCount(), 3u);
  EXPECT_EQ(screen->held->sessionToken, "tok-3");
}

TEST_F(QualitySwitchTest, PanelAnswers) {
  play();
  // A problem report that went out is thanked for.
  screen->panelAnswer = QualityPick{.problem = PlaybackProblem::unplayable};
  base::runUntil(screen->quality.pickQuality());
  EXPECT_EQ(screen->snacks, (std::vector<std::string>{"Reported | Thank you — the file it happened on went with it."}));
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::recorded()[0].error, "reported_unplayable (file=1:2 content=77)");

  // A hand pick turns automatic quality off and hands the screen over to the file.
  nextClaim("tok-2", "/media/b.mkv");
  screen->panelAnswer = QualityPick{.option = 1};
  base::runUntil(screen->quality.pickQuality());
  EXPECT_FALSE(screen->quality.automatic());
  EXPECT_EQ(screen->handOvers, (std::vector<int>{1}));
  // The close request reaches the service after the hand-over has finished, so the test waits for
  // it instead of checking right away.
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 1; }));
  EXPECT_EQ(closes()[0], "tok-1:quality-switch");

  screen->panelAnswer = QualityPick{.automatic = true};
  base::runUntil(screen->quality.pickQuality());
  EXPECT_TRUE(screen->quality.automatic());
}

TEST_F(QualitySwitchTest, ASeamlessSwitchHandsOverToTheStandbyPlayer) {
  play();
  nextClaim("tok-2", "/media/b.mkv");
  bool sawStandby = false;
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().position > 300; }));

  auto task = screen->quality.seamlessSwitch(1);
  ASSERT_TRUE(runInStep(
      [&] {
        // The standby picture shows only during part of the switch, so it is sampled on each step.
        // A check after the task is done would find it already gone.
        sawStandby = sawStandby || screen->quality.switching();
        return task.done();
      },
      40000));
  EXPECT_TRUE(task.result());
  EXPECT_TRUE(sawStandby);
  EXPECT_EQ(screen->handOvers, (std::vector<int>{1}));
  EXPECT_EQ(screen->index, 1);
  EXPECT_EQ(screen->held->sessionToken, "tok-2");
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 1; }));
  EXPECT_EQ(closes()[0], "tok-1:quality-switch");
  // The main player plays the new file with its sound back; the standby is gone.
  EXPECT_TRUE(base::runUntil(screen->main->getProperty("path")).ends_with("/media/b.mkv"));
  // The restored volume reaches the player's state with libmpv's next property event.
  EXPECT_TRUE(base::runUntil([&] { return screen->main->state().volume == 100; }));
  // The position is taken after the hand-back and must then grow by more than 300 ms, which shows
  // that the main player is really running and not just parked on the new file.
  const std::int64_t handedAt = screen->main->state().position;
  EXPECT_TRUE(base::runUntil([&] { return screen->main->state().position > handedAt + 300; }));
  EXPECT_FALSE(screen->quality.switching());
  EXPECT_FALSE(screen->quality.switchInFlight());
  EXPECT_TRUE(screen->faults.empty()) << screen->faults.front();
}

TEST_F(QualitySwitchTest, AStandbyThatIsNeverReadyLeavesTheOldFilePlayingAndAbandonsItsSession) {
  play();
  // The standby's request for the file is never answered, so the standby cannot become ready and
  // the switch has to run into its time limit.
  env.svc.on("GET", "/media/b.mkv").hold();
  nextClaim("tok-2", "/media/b.mkv");
  const std::int64_t began = clock->nowMs();
  auto task = screen->quality.seamlessSwitch(1);
  ASSERT_TRUE(base::runUntil([&] { return screen->quality.switchInFlight() && claimCount() == 2; }));
  // The readiness wait polls every 150 ms for 25 s of fake time.
  ASSERT_TRUE(base::runUntil([&] {
    const std::int64_t due = clock->nextDueIn();
    // Only timers due within one poll interval are advanced, so fake time moves in steps of at
    // most 150 ms. At full steps the 25 s limit takes about 167 polls, with little real time
    // spent.
    if (due >= 0 && due <= 150) clock->advance(due);
    return task.done();
  }));
  EXPECT_FALSE(task.result());
  EXPECT_GE(clock->nowMs() - began, 25'000);
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 1; }));
  EXPECT_EQ(closes()[0], "tok-2:abandoned");
  EXPECT_TRUE(screen->handOvers.empty());
  // The old session must outlive the failed attempt, since the main player never left its file.
  EXPECT_EQ(screen->held->sessionToken, "tok-1");
  EXPECT_FALSE(screen->quality.switching());
  EXPECT_FALSE(screen->quality.switchInFlight());
  EXPECT_TRUE(screen->main->state().playing);
}

TEST_F(QualitySwitchTest, TheAutomaticReadoutNeedsTwoRungsAndShowsTheRateOnceTwoSecondsOfSamplesAreIn) {
  std::ifstream clip(testing_media::longSmallClip(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(clip)), std::istreambuf_iterator<char>());
  // Sending the clip in small paced pieces stretches the download, which gives the throughput
  // estimate samples to work with.
  env.svc.on("GET", "/media/*").body(bytes, "video/x-matroska").paced(4096, 100);
  // Paused by the viewer, so the loop only measures and never steps.
  screen->paused = true;
  screen->opts[1].durationMs = 30'000;
  base::runUntil(screen->start());
  screen->quality.armAbr();

  // The other file is of another length: one rung, no readout. Each tick's
  // reads are back once a later read of the same player is.
  for (int i = 0; i < 3; ++i) {
    clock->advance(1000);
    base::runUntil(screen->main->getProperty("pause"));
  }
  EXPECT_FALSE(screen->quality.automaticLabel());

  // With equal lengths again there are two rungs, so the readout appears: first the bare
  // resolution, then the rate beside it once enough samples are in.
  screen->opts[1].durationMs = 60'000;
  ASSERT_TRUE(runInStep([&] { return screen->quality.automaticLabel().has_value(); }, 3000));
  EXPECT_EQ(*screen->quality.automaticLabel(), "1080p");
  ASSERT_TRUE(runInStep([&] { return screen->quality.automaticLabel()->ends_with(" kbps"); }, 8000));
  EXPECT_TRUE(screen->quality.automaticLabel()->starts_with("1080p · "));
  // The viewer's pause keeps the loop from stepping, so the measuring alone must cause neither a
  // hand-over nor a second claim.
  EXPECT_TRUE(screen->handOvers.empty());
  EXPECT_EQ(claimCount(), 1u);
}

}  // namespace
}  // namespace bl::testing
