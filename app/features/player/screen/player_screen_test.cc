// The full player screen end to end, on the fixture of player_screen_fixture.h.
#include "features/player/screen/player_screen_fixture.h"

#include <chrono>

#include "core/edition.h"
#include "features/amharic/data/am_stats.h"

namespace bl {
namespace {

using base::Json;
using screen_testing::isoAt;
using screen_testing::Screen;

// The opening task stays in a local variable while the test pumps frames, because closeAndWait
// needs that same task at the end to see that the launch itself has ended, not just that the
// screen has left the page.
TEST_F(Screen, ALocalFilePlaysFittedOnOpaqueBlackAndTakesTheKeys) {
  auto opening = open({.title = "Bars", .localPath = testing_media::barsClip()});
  ASSERT_TRUE(pumpUntil([&] { return showing(); }));
  t.pump(200);                                          // the 160 ms fade
  EXPECT_EQ(t.pixel(200, 100), ui::Color(0xff000000));  // nothing yet
  // 320x240 fitted into 1280x720: 960 wide, black beside it.
  // The software path converts colours with a fast scaler: near the pattern's colour, not exact.
  const auto firstBar = [&] {
    // Scaled by 3, the picture is 960x720 and spans x = 160 to 1119, so x = 200 lies 40 pixels
    // inside its left edge, within the first colour bar.
    const ui::Color got = t.pixel(200, 100);
    const unsigned want = testing_media::kBarColours[0];
    // Compares red, green and blue one at a time and leaves alpha out. A channel passes when it is
    // within 24 of the pattern's value, so a wanted 192 accepts 168 to 216.
    for (int shift : {16, 8, 0}) {
      if (std::abs(static_cast<int>((got.argb >> shift) & 0xff) - static_cast<int>((want >> shift) & 0xff)) > 24)
        return false;
    }
    return true;
  };
  ASSERT_TRUE(pumpUntil(firstBar));
  // The black margins cover x = 0 to 159 and 1120 to 1279. These two points are sampled after the
  // first bar has shown, so they prove that the margins stay black with a picture up.
  EXPECT_EQ(t.pixel(80, 360), ui::Color(0xff000000));
  EXPECT_EQ(t.pixel(1200, 360), ui::Color(0xff000000));
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));

  // Space pauses the player, also after something else on its page took the focus from it; the
  // shell under it hears nothing.
  ui::FocusNode* keys = ui::focusManagerOf(screen().context()).primaryFocus();
  // The node is dereferenced on the next line, so the test has to stop here if nothing on the page
  // holds the focus.
  ASSERT_TRUE(keys);
  keys->unfocus();
  t.pump(16);
  t.pump(16);
  t.sendKey("space");
  EXPECT_TRUE(pumpUntil([&] { return !playing(); }));
  // The shell's Focus handles each key it gets and notes the ones pressed down, so an empty list
  // proves that Space did not fall through to the page underneath.
  EXPECT_TRUE(shell().heard.empty());

  closeAndWait(opening);
  EXPECT_TRUE(svc.requests("POST", "/svc/api/premium/stream/close").empty());  // a local file holds no session
}

TEST_F(Screen, AVideoFileFromOutsideOpensOnThisScreenAndItsPictureMoves) {
  // Gives the title search an answer with no matches, so the file opens without being tied to a
  // title of the service.
  svc.on("GET", "/svc/api/search*").json({{"results", Json::array()}});
  auto opening = openExternalVideo(shell().view(), testing_media::longClip());
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  // The moving pattern: some pixel of the fitted picture differs between two moments of playback.
  const auto picture = [&] {
    // Takes 22 pixels along the middle row, from x = 200 to x = 1040. The vectors are compared
    // whole, so one changed pixel is enough to count as movement.
    std::vector<std::uint32_t> row;
    for (int x = 200; x < 1080; x += 40) row.push_back(t.pixel(x, 360).argb);
    return row;
  };
  // The first sample has to come from running playback. Taken earlier, it could catch the black
  // screen, and the first frame to appear would then pass for movement.
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position > 500; }));
  const std::vector<std::uint32_t> before = picture();
  EXPECT_TRUE(pumpUntil([&] { return picture() != before; }));
  closeAndWait(opening);
}

TEST_F(Screen, AStreamSessionIsRenewedBeforeItExpiresAndClosedOnceOnClose) {
  // The expiry is the clock's present time plus 45 s, so the test's jumps of the clock bring it
  // nearer.
  serveClaim("tok", 45'000);
  // The answer keeps the token but names another path. A GET on that path is how the test later
  // sees that the player really moved to the renewed address.
  svc.on("POST", "/svc/api/premium/stream/renew")
      .json({{"url", svc.origin() + "/media/renewed.mkv"},
             {"sessionToken", "tok"},
             {"expiresAt", isoAt(wallNow() + 600'000)}});
  svc.on("GET", "/media/renewed.mkv").file(testing_media::barsClip(), "video/x-matroska");
  auto opening = open(film());
  // Playing for a while: the start has armed the renewal by then.
  ASSERT_TRUE(pumpUntil([&] { return playing() && screen().position() > 1'000; }));
  // Paused, so that the jumps of the clock below leave no playhead frozen for the health checks.
  t.sendKey("space");
  ASSERT_TRUE(pumpUntil([&] { return !playing(); }));
  EXPECT_EQ(claimCount(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/claim")[0].json()["messageId"], 50);
  // 45 s left when armed: renewed 20 s later (the keeper's own test holds the exact time).
  EXPECT_TRUE(svc.requests("POST", "/svc/api/premium/stream/renew").empty());
  // Passes the 20 s renewal point by one second. The empty request list just before it shows that
  // the renewal was caused by this jump and not sent earlier.
  t.pump(21'000);
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/renew", 1));
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/renew")[0].json()["sessionToken"], "tok");
  // The renewal reopens the file at its place on the renewed address: slow on a busy machine.
  ASSERT_TRUE(pumpUntil([&] { return !svc.requests("GET", "/media/renewed.mkv").empty(); }, 40'000));
  t.pump(6'000);  // at most this long for the reopened file's tracks

  closeAndWait(opening);
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  ASSERT_TRUE(exchangesEnd());  // a second close would be under way
  // Comparing the whole list checks the reason and the count together: a second close would make
  // it two entries long.
  EXPECT_EQ(closeReasons(), std::vector<std::string>{"closed"});
}

TEST_F(Screen, ReturningToTheAppRenewsALinkThatLapsesWithinTwoMinutesAtOnce) {
  // 150 s is 30 s above the two-minute limit, which leaves room for one return to the app on each
  // side of it.
  serveClaim("tok", 150'000);
  svc.on("POST", "/svc/api/premium/stream/renew").json({{"url", ""}});
  auto opening = open(film());
  ASSERT_TRUE(pumpUntil([&] { return playing() && screen().position() > 1'000; }));
  t.setLifecycle(ui::AppLifecycle::hidden);
  t.pump(16);
  t.setLifecycle(ui::AppLifecycle::resumed);  // 150 s left: nothing yet
  t.pump(16);
  ASSERT_TRUE(exchangesEnd());  // a renewal asked for would be under way
  EXPECT_TRUE(svc.requests("POST", "/svc/api/premium/stream/renew").empty());
  // 150 s less 31 s leaves at most 119 s, just under the limit of 120 s. The time already played
  // only lowers it further.
  t.pump(31'000);  // 119 s left
  t.setLifecycle(ui::AppLifecycle::hidden);
  t.pump(16);
  t.setLifecycle(ui::AppLifecycle::resumed);
  t.pump(16);
  EXPECT_TRUE(reached("POST", "/svc/api/premium/stream/renew", 1));
  closeAndWait(opening);
}

TEST_F(Screen, AScreenClosedWhileItsClaimIsInFlightClosesThatSessionAsAbandoned) {
  // hold() takes the request but keeps the answer back, so the claim is still open when the screen
  // goes away.
  auto& held = svc.on("POST", "/svc/api/premium/stream/claim")
                   .json({{"url", svc.origin() + "/media/bars.mkv"}, {"sessionToken", "late"}})
                   .hold();
  auto opening = open(film());
  ASSERT_TRUE(pumpUntil([&] { return held.held() >= 1; }));
  closeAndWait(opening);
  // The answer must come after the screen is gone. Released sooner, it would reach a live screen
  // and start an ordinary session. The late token still stands for an open session on the service,
  // so it has to be closed even though no screen uses it.
  held.release();
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  base::drainLoop();
  EXPECT_EQ(closeReasons(), std::vector<std::string>{"abandoned"});
}

TEST_F(Screen, ALinkThatLapsesBeforePlaybackIsClaimedAgainOnceThenShowsItsText) {
  // A refused file is a lapsed link, whether the link expires within two minutes or in two hours.
  svc.on("GET", "/media/bars.mkv").status(403).body("Forbidden");
  // Claims counted up to the end of the previous pass. The service keeps its request log for the
  // whole test, so the counts below are measured from here: 0 in the first pass, 2 in the second.
  std::size_t before = 0;
  for (const std::int64_t lifetime : {90'000, 7'200'000}) {
    serveClaim("tok", lifetime);
    // The file's requests pile up across passes as well, so this pass starts from its own base.
    const std::size_t asked = svc.requests("GET", "/media/bars.mkv").size();
    auto opening = open(film());
    // Each opening's errors are collected for 8 s into one verdict.
    for (std::size_t claims = 1; claims <= 2; ++claims) {
      // The refused file reached the service; libmpv's error starts the collection.
      ASSERT_TRUE(pumpUntil([&] {
        // Both halves are needed: the claim shows that a new session was asked for, and the GET
        // shows that the player has already tried the new link and met the 403.
        return claimCount() == before + claims && svc.requests("GET", "/media/bars.mkv").size() >= asked + claims;
      })) << lifetime << " " << claims;
      // The condition is never true, so this simply runs 300 ms of real time for libmpv to report
      // its error. It has to come before the 8 s jump of the fake clock: a jump made before the
      // error arrives would be over before the collection begins.
      pumpUntil([] { return false; }, 300);
      t.pump(8'000);
      base::drainLoop();
    }
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Could not start the stream.")); })) << lifetime;
    EXPECT_EQ(claimCount(), before + 2);
    const std::vector<std::string> reasons = closeReasons();
    // Each pass claims twice and closes one session as lapsed, while the reasons pile up over the
    // test. The count expected is 0 / 2 + 1 = 1 after the first pass and 2 / 2 + 1 = 2 after the
    // second.
    EXPECT_EQ(static_cast<std::size_t>(std::count(reasons.begin(), reasons.end(), "link-lapsed")), before / 2 + 1)
        << lifetime;
    EXPECT_TRUE(t.exists(ui::find::text("Close")));
    // A link refused twice ends in a text with Close alone, unlike a lost connection, which offers
    // Retry.
    EXPECT_FALSE(t.exists(ui::find::text("Retry")));
    t.tap(ui::find::text("Close"));
    closeAndWait(opening);
    before = claimCount();
  }
}

TEST_F(Screen, AMediaAddressThatNeverSendsIsClaimedAgainOnceThenOffersRetry) {
  serveClaim("tok");
  // The request is accepted but no byte is sent, so the player neither fails nor learns a duration
  // and keeps buffering. That leaves the health ticks as the way to notice the dead address.
  svc.on("GET", "/media/bars.mkv").hold();
  auto opening = open(film());
  ASSERT_TRUE(pumpUntil([&] { return showing() && screen().player().state().buffering; }));
  // 45 s without a duration once playback was asked for: the session is closed as dead and a new one claimed.
  waitForPlayAsked();
  // The twelve ticks together have to cover more than the 45 s limit, so a change to
  // RecoveryLadder::kTickMs also changes how many are needed here.
  healthTicks(12);
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  EXPECT_EQ(closeReasons(), std::vector<std::string>{"dead-open"});
  ASSERT_TRUE(pumpUntil([&] { return claimCount() == 2; }));
  // Dead again before any progress: the lost-connection face with Retry, no third claim.
  waitForPlayAsked();
  const auto lostFace = [&] {
    return t.exists(ui::find::text("The connection stopped. Check your internet, then try again."));
  };
  // Ticks until the face, bounded in real time: a slow machine may spend early ticks before the
  // second session starts counting, so a fixed number of them proves nothing.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!lostFace() && std::chrono::steady_clock::now() < giveUp) healthTicks(1);
  // Checks the face once more after the loop, since the loop also ends when its 60 s of real time
  // run out.
  ASSERT_TRUE(pumpUntil(lostFace));
  EXPECT_TRUE(t.exists(ui::find::text("Retry")));
  EXPECT_EQ(claimCount(), 2u);
  // Still one entry: the second failure leads to the lost-connection face and not to another close
  // and claim.
  EXPECT_EQ(closeReasons(), std::vector<std::string>{"dead-open"});
  closeAndWait(opening);
}

TEST_F(Screen, AQualitySwitchRefusedTwiceKeepsThePlayingCopyAndSaysSo) {
  // The answers are used in order: the first claim starts playback, the second is the switch being
  // refused, and the third is its retry being refused as well.
  serveClaim("tok").then().status(429).json({{"error", "slow down"}}).then().status(429).json({{"error", "slow down"}});
  OpenPlayerArgs args = film();
  // Option 0 is message 50 at 1080p and plays first. The switch below asks for option 1, message
  // 51 at 720p.
  args.options = {StreamOption::bare(5, 50, "Bars.2020.1080p.mkv", 2000),
                  StreamOption::bare(5, 51, "Bars.2020.720p.mkv", 1000)};
  auto opening = open(std::move(args));
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  auto switching = screen().parts().quality.switchQuality(1);
  ASSERT_TRUE(pumpUntil([&] { return switching.done(); }));
  EXPECT_EQ(claimCount(), 3u);  // the first refusal is retried once
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Couldn't switch quality")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Still playing the 1080p copy.")));
  EXPECT_EQ(screen().parts().optionIndex(), 0);
  EXPECT_TRUE(playing());
  // The playing copy's session must outlive the refused switch. A close sent before the new claim
  // was granted would leave the viewer with neither copy.
  EXPECT_TRUE(closeReasons().empty());
  closeAndWait(opening);
}

TEST_F(Screen, TheQualityButtonOpensTheQualityPanelAndItsPickSwitchesTheCopy) {
  serveClaim("tok");
  OpenPlayerArgs args = film();
  args.options = {StreamOption::bare(5, 50, "Bars.2020.1080p.mkv", 2000),
                  StreamOption::bare(5, 51, "Bars.2020.720p.mkv", 1000)};
  auto opening = open(std::move(args));
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  // Moving the pointer over the picture brings up the controls, so that the quality button is
  // there to be tapped.
  t.hover({640, 360});
  t.tap(ui::find::byKey("player-quality"));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("720p")); }));
  t.pump(300);  // slid in
  EXPECT_EQ(screen().panelsOpen(), 1);
  t.tap(ui::find::text("720p"));
  // The two conditions belong together, because playing() alone already holds for the old copy
  // before the switch has happened.
  ASSERT_TRUE(pumpUntil([&] { return screen().parts().optionIndex() == 1 && playing(); }));
  EXPECT_EQ(screen().panelsOpen(), 0);
  // One claim for the copy that started and one for the copy picked.
  EXPECT_EQ(claimCount(), 2u);
  closeAndWait(opening);
}

TEST_F(Screen, TheEpisodesButtonOpensTheBrowserAndTheEpisodePickedPlays) {
  serveClaim("tok");
  auto catalogue = std::make_shared<SeriesCatalogue>(
      SeriesCatalogue::fromJson({{"seasons", {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}}}}}));
  const std::vector<StreamEpisode> episodes = {
      StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}}),
      StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 71}, {"label", "S01E02"}})};
  // The last field is the place in the episode list, counted from 0, so playback starts with
  // S01E01, message 70.
  auto opening = open({.contentId = 77, .title = "Show", .series = SeriesPlayback{catalogue, "s1", episodes, 0}});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  t.hover({640, 360});
  t.tap(ui::find::byKey("player-episodes"));
  // The card's key counts from 1, while episodeIndex counts from 0: card 2 is the episode at index
  // 1, message 71.
  const ui::Finder second = ui::find::byKey(ui::Key("episode-card-2"));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(second); }));
  t.pump(400);  // faded in
  EXPECT_EQ(screen().panelsOpen(), 1);
  t.tap(second);
  // Waiting for the second claim as well keeps the first episode, which may still be playing, from
  // ending the wait too soon.
  ASSERT_TRUE(pumpUntil([&] { return claimCount() == 2u && playing(); }));
  EXPECT_EQ(screen().item().episodeIndex, 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/claim").back().json()["messageId"], 71);
  EXPECT_EQ(screen().panelsOpen(), 0);
  closeAndWait(opening);
}

TEST_F(Screen, AnIntroMarkerOffersSkipIntroWhileTheIntroPlays) {
  serveClaim("tok");
  // Takes over the route that SetUp gave the short clip. The claim hands out this same address, so
  // the longer clip has to be in place before the screen opens.
  svc.on("GET", "/media/bars.mkv").file(testing_media::longClip(), "video/x-matroska");
  svc.on("GET", "/svc/api/premium/stream/markers")
      .json({{"status", "ready"}, {"intro", {{"startMs", 2'000}, {"endMs", 9'000}, {"confidence", 0.9}}}});
  auto opening = open(film());
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  const SkipMarkers& skips = screen().parts().skips;
  ASSERT_TRUE(pumpUntil([&] { return skips.markers().has_value(); }));
  // The markers are asked for by message id, here the 50 of the one option in film().
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/markers")[0].param("m"), "50");
  ASSERT_TRUE(pumpUntil([&] { return skips.introOffered(); }));
  // Read as soon as the offer is seen. The intro runs from 2 s to 9 s, so the bounds allow the
  // offer up to 500 ms early and also leave time for a slow poll, while still proving that it came
  // during the intro.
  const std::int64_t at = screen().player().state().position;
  EXPECT_GE(at, 1'500);
  EXPECT_LT(at, 7'000);
  closeAndWait(opening);
}

TEST_F(Screen, SkipIntroJumpsPastTheIntroOnAClickAndOnReturn) {
  serveClaim("tok");
  svc.on("GET", "/media/bars.mkv").file(testing_media::longClip(), "video/x-matroska");
  svc.on("GET", "/svc/api/premium/stream/markers")
      .json({{"status", "ready"}, {"intro", {{"startMs", 1'000}, {"endMs", 30'000}, {"confidence", 0.9}}}});
  const ui::Finder pill = ui::find::text("Skip Intro");
  for (const bool byKey : {false, true}) {
    OpenPlayerArgs args = film();
    // Both passes play title 77. Without starting over, the second could resume from the place the
    // first one left, near the end of the intro, where the pill may no longer be offered.
    args.startOver = true;
    auto opening = open(std::move(args));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(pill); })) << byKey;
    t.hover({640, 360});  // the controls show over the picture, as for a viewer about to click
    t.pump(300);
    if (byKey) {
      t.sendKey("Return");
    } else {
      t.tap(pill);
    }
    // The target is 1 s short of the intro's end at 30 s, as a seek need not land exactly. Playing
    // there from about 1 s would take some 28 s, so arriving within 5 s proves a jump.
    EXPECT_TRUE(pumpUntil([&] { return screen().player().state().position >= 29'000; }, 5000)) << byKey;
    EXPECT_FALSE(t.exists(pill)) << byKey;
    closeAndWait(opening);
  }
}

// Episodes of one season on a 40 s clip whose credits begin at 30 s.
struct CreditsSeries {
  // One season is enough here: the next episode is in the list already handed over, so no other
  // season has to be fetched.
  std::shared_ptr<SeriesCatalogue> catalogue = std::make_shared<SeriesCatalogue>(
      SeriesCatalogue::fromJson({{"seasons", {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}}}}}));
  std::vector<StreamEpisode> episodes = {
      StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}}),
      StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 71}, {"label", "S01E02"}})};
  // Copies the episode list and shares the catalogue, so the result stays valid after the
  // CreditsSeries it came from is gone, as when openCreditsSeries calls this on a temporary.
  OpenPlayerArgs args() const {
    return {.contentId = 77, .title = "Show", .series = SeriesPlayback{catalogue, "s1", episodes, 0}};
  }
};

// The series above playing, with every progress report it sends collected.
class CreditsEpisodes : public Screen {
 protected:
  // The callback writes into a vector that lives in the test's body and is gone by now, also when
  // an ASSERT left the test early. It has to be cleared before the base class closes the screens,
  // since closing one may still send a report.
  void TearDown() override {
    cw().onReport = nullptr;
    Screen::TearDown();
  }
  // Sets up the routes and the report callback before opening, so that the first requests and
  // reports are caught. The vector is held by reference and must outlive the callback. Both
  // episodes get the same file, because the claim's answer names one address.
  base::Task<> openCreditsSeries(std::vector<ContinueEntry>& reports) {
    serveClaim("tok");
    svc.on("GET", "/media/bars.mkv").file(testing_media::longClip(), "video/x-matroska");
    svc.on("GET", "/svc/api/premium/stream/markers")
        .json({{"status", "ready"}, {"credits", {{"startMs", 30'000}, {"endMs", 40'000}, {"confidence", 0.9}}}});
    cw().onReport = [&reports](const ContinueEntry& e) { reports.push_back(e); };
    return open(CreditsSeries().args());
  }
};

TEST_F(CreditsEpisodes, TheAutomaticNextEpisodeShowsNoPromptAndIsRecordedFromItsStart) {
  std::vector<ContinueEntry> reports;
  auto opening = openCreditsSeries(reports);
  ASSERT_TRUE(pumpUntil([&] { return playing() && screen().parts().skips.markers().has_value(); }));
  // At ten times the speed the credits at 30 s are reached in about 3 s of real time. Playback
  // runs into them without a seek, which is what makes the next episode start by itself.
  base::runUntil(screen().player().setRate(10));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Play now")); }));
  // Back to normal speed before the switch. If the rate carried over, the 1.5 s watched below
  // would reach 15 s and break the 10 s limit on the new episode's reports.
  base::runUntil(screen().player().setRate(1));
  ASSERT_TRUE(pumpUntil([&] { return claimCount() == 2u && playing(); }));
  EXPECT_EQ(screen().item().episodeIndex, 1u);
  // Lets the next episode run for 1.5 s of real time, so that a prompt or a report that comes late
  // is still caught by the checks below.
  pumpUntil([] { return false; }, 1500);
  EXPECT_FALSE(t.exists(ui::find::text("Play now")));
  EXPECT_FALSE(t.exists(ui::find::text("Watch credits")));
  for (const ContinueEntry& e : reports) {
    if (e.episodeIndex == 1) {
      // Report positions are in seconds, while the player's are in milliseconds. A report for
      // episode 1 that still carried the previous episode's place would show about 30 here.
      EXPECT_LT(e.position, 10) << "the next episode started at 0";
    }
  }
  cw().onReport = nullptr;
  closeAndWait(opening);
}

TEST_F(CreditsEpisodes, AKeySeekPastTheCreditsIsNotWatchingToThem) {
  std::vector<ContinueEntry> reports;
  auto opening = openCreditsSeries(reports);
  ASSERT_TRUE(pumpUntil([&] { return playing() && screen().parts().skips.markers().has_value(); }));
  // The key jumps to 32 s of the 40 s clip, 2 s past the start of the credits, so playback never
  // runs through the 30 s point itself.
  t.sendKey("8");
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position >= 32'000; }));
  // The 8 s that are left pass in about 2 s of real time.
  base::runUntil(screen().player().setRate(4));
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().completed; }));
  // Gives an unwanted switch one second of real time to show itself before its absence is checked.
  pumpUntil([] { return false; }, 1000);
  EXPECT_EQ(claimCount(), 1u) << "no switch to the next episode";
  EXPECT_FALSE(t.exists(ui::find::text("Play now")));
  // A position equal to the duration is how an episode is recorded as played through, so each
  // report has to stay below it.
  for (const ContinueEntry& e : reports) EXPECT_LT(e.position, e.duration) << "not recorded as played to its end";
  EXPECT_FALSE(screen().conn().lostNotice()) << "an end reached by a seek is no dead end";
  cw().onReport = nullptr;
  closeAndWait(opening);
}

TEST_F(Screen, ARefusedClaimShowsItsTextAndAConnectionFailureOffersRetry) {
  struct Case {
    int status;  // 0: the connection drops
    Json body;
    std::string text;
    bool retry;
  };
  const std::vector<Case> cases = {
      {429, {{"error", "busy"}, {"code", "restricted"}}, "Could not start playback. Try again.", false},
      {403, {{"error", "no"}}, "Streaming needs an active Premium subscription.", false},
      {0, {}, "Could not reach the server. Check the connection and try again.", true},
  };
  for (const Case& c : cases) {
    // Each pass registers the claim route again, so its answer takes the place of the previous
    // case's.
    auto& claim = svc.on("POST", "/svc/api/premium/stream/claim");
    if (c.status) {
      claim.status(c.status).json(c.body);
    } else {
      claim.drop();
    }
    auto opening = open(film());
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text(c.text)); })) << c.text;
    // Retry goes with the dropped connection alone. The two refusals are answers from the service
    // and show their text without it.
    EXPECT_EQ(t.exists(ui::find::text("Retry")), c.retry) << c.text;
    closeAndWait(opening);
  }
  // Checked once for the three cases together: no claim was granted, so there is no session to
  // close.
  EXPECT_TRUE(svc.requests("POST", "/svc/api/premium/stream/close").empty());
}

TEST_F(Screen, ASeriesCrossingSeasonsAsksTheSeasonOnceAndClosesTheOldSessionForTheSwitch) {
  serveClaim("tok");
  // Playback is handed the episodes of s1 alone. Those of s2 are known just by their season entry
  // and have to be fetched when playback crosses over.
  auto catalogue = std::make_shared<SeriesCatalogue>(
      SeriesCatalogue::fromJson({{"seasons",
                                  {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}},
                                   {{"key", "s2"}, {"label", "Season 2"}, {"season", 2}}}}}));
  svc.on("GET", "/svc/api/premium/stream/77/season/s2")
      .json({{"episodes", {{{"channelId", 5}, {"messageId", 80}, {"label", "S02E01"}, {"sizeBytes", 10}}}}});
  const StreamEpisode first = StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 70}, {"label", "S01E01"}});
  auto opening = open({.contentId = 77, .title = "Show", .series = SeriesPlayback{catalogue, "s1", {first}, 0}});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  // S01E01 is the last episode in the list handed over, yet there is a next one, because the
  // catalogue holds a later season. Nothing precedes it, so there is no previous one.
  EXPECT_TRUE(screen().parts().episodes.hasNext());
  EXPECT_FALSE(screen().parts().episodes.hasPrev());

  // Runs one step to its end and checks which message the newest claim asked for, so each step is
  // tied to its own claim in the growing log.
  const auto step = [&](bool next, std::int64_t message) {
    auto stepping = next ? screen().parts().episodes.next() : screen().parts().episodes.prev();
    ASSERT_TRUE(pumpUntil([&] { return stepping.done(); }));
    stepping.result();
    const auto claims = svc.requests("POST", "/svc/api/premium/stream/claim");
    EXPECT_EQ(claims.back().json()["messageId"], message);
  };
  step(true, 80);
  EXPECT_EQ(screen().item().seasonKey, "s2");
  EXPECT_FALSE(screen().parts().episodes.hasNext());  // the last season's last episode
  // Goes back over the season border and forward again, so the steps ask for messages 80, 70 and
  // 80. The second crossing into s2 is there to show that its episode list is not fetched again.
  step(false, 70);
  step(true, 80);
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/77/season/s2").size(), 1u);
  closeAndWait(opening);
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 4));
  // The three steps each close the session they leave, and closing the screen ends the fourth, in
  // this order.
  EXPECT_EQ(closeReasons(), (std::vector<std::string>{"episode-switch", "episode-switch", "episode-switch", "closed"}));
}

TEST_F(Screen, PlayingThroughTheCreditsPointRecordsTheEpisodeAsPlayedToItsEnd) {
  // A local file gets its markers from an address of its own, not from the one used for streams.
  svc.on("GET", "/svc/api/premium/stream/markers/local")
      .json({{"status", "ready"}, {"credits", {{"startMs", 30'000}, {"endMs", 40'000}, {"confidence", 0.9}}}});
  std::vector<ContinueEntry> reports;
  cw().onReport = [&](const ContinueEntry& e) { reports.push_back(e); };
  const std::string clip = testing_media::longClip();
  // The run holds a single episode, so passing the credits point cannot start another one and the
  // report stays with S01E01.
  auto opening = open({.contentId = 77,
                       .title = "Show",
                       .localPath = clip,
                       .localRun = LocalEpisodeRun({LocalEpisode{"S01E01", clip, "Show"}}, 0),
                       .localIsSeries = true});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  base::runUntil(screen().player().setRate(20));
  // One second past the credits' start at 30 s, so the pause that follows comes after that point
  // has been played through.
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position > 31'000; }));
  t.sendKey("space");  // a pause records where playback is
  ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports.back().duration, 40);
  // Paused at about 31 s of 40 s, the report still says 40 of 40: once the credits point is
  // passed, the position recorded is the full duration.
  EXPECT_EQ(reports.back().position, reports.back().duration);
  // Played to its end also marks the episode as watched, under the season key and label that the
  // local run gives it.
  EXPECT_TRUE(watched().isWatched(77, "local:S01", 1, "S01E01"));
  // Screen's own TearDown leaves this callback in place, so it is cleared here, while the vector
  // it writes to still exists.
  cw().onReport = nullptr;
  closeAndWait(opening);
}

TEST_F(Screen, TheAppClosingRecordsThePositionOnceAndNeverFromTheShutPlayer) {
  std::vector<ContinueEntry> reports;
  cw().onReport = [&](const ContinueEntry& e) { reports.push_back(e); };
  auto opening = open({.contentId = 77, .title = "Film", .localPath = testing_media::longClip()});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  base::runUntil(screen().player().setRate(10));
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position > 20'000; }));
  // The order matters: the close sequence records the position while the player still runs, then
  // the closing flag is set, and the screen goes last. The screen's own closing must not add a
  // second record.
  base::runUntil(MacWindow::runCloseSequence());  // the window's will-close flush
  AppClosing::closing().set(true);
  closeAndWait(opening);
  base::drainLoop();
  ASSERT_EQ(reports.size(), 1u);
  // In seconds: playback had passed 20'000 ms when the window began to close, so a smaller value
  // would mean that the place was read from a player already shut.
  EXPECT_GE(reports[0].position, 20);
  cw().onReport = nullptr;
}

TEST_F(Screen, ARelaunchReopensAFreshScreenWithSoftwareDecodingAtItsPosition) {
  auto opening = open({.title = "Bars", .localPath = testing_media::barsClip()});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  // Kept just to be compared with the later state's address, which shows that the screen was
  // replaced and not merely reconfigured.
  const PlayerScreenState* first = &screen();
  screen().relaunchWith(1'500, true);
  screen().relaunchWith(2'500, true);  // a second request in the same step is refused
  // The count is tested first because the old and the new screen can both be up during the change.
  // screen() is not asked until a single one is left.
  ASSERT_TRUE(
      pumpUntil([&] { return t.count(ui::find::byType<PlayerScreen>()) == 1 && &screen() != first && playing(); }));
  EXPECT_TRUE(screen().config().softwareDecode);
  // The second request asked for 2'500, so 1'500 here proves that the first one won.
  EXPECT_EQ(screen().config().atMs, 1'500);
  // Read from libmpv itself, to show that the setting reached the player and not just the screen's
  // configuration.
  EXPECT_EQ(base::runUntil(screen().player().getProperty("hwdec")), "no");
  closeAndWait(opening);
}

// The library's list for the title, and the text of each of its subtitles.
void serveLibrary(fake::FakeService& svc, const Json& tracks, int contentId = 77) {
  // The title's id is part of both addresses, so a test that goes through several titles has to
  // register them for each. The file address gives the same text whichever track is asked for.
  const std::string base = "/svc/api/premium/stream/" + std::to_string(contentId);
  svc.on("GET", base + "/catalogue-subs").json({{"tracks", tracks}});
  svc.on("GET", base + "/catalogue-subs/file")
      .body("WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nLibrary cue\n", "text/vtt");
}

// lastCueMs tells where the subtitle's last cue ends. The default of 3 s fits inside the clips,
// while the 200 s passed by one case lies far beyond the 40 s clip and marks the subtitle as made
// for something else.
Json libraryTrack(const std::string& key, const std::string& language, std::int64_t lastCueMs = 3'000) {
  return {{"key", key}, {"language", language}, {"label", "Library " + language}, {"lastCueMs", lastCueMs}};
}

TEST_F(Screen, ALibrarySubtitleLoadsByItselfOnlyInABetterLanguageThanTheFilesOwn) {
  struct Case {
    const char* name;
    bool fileHasEnglishText;  // the bars clip; else a clip without subtitles
    std::vector<std::string> languages;
    Json library;
    std::optional<std::string> loads;  // the library language that comes up, or none
  };
  const std::vector<Case> cases = {
      {"a French library subtitle beats the file's English",
       true,
       {"fre", "eng"},
       Json::array({libraryTrack("fr.vtt", "fre")}),
       "fre"},
      {"an English one never displaces the file's English",
       true,
       {"eng"},
       Json::array({libraryTrack("en.vtt", "eng")}),
       {}},
      {"the English fallback when the file has no text",
       false,
       {"fre"},
       Json::array({libraryTrack("en.vtt", "eng")}),
       "eng"},
      {"a subtitle running a minute past the end",
       false,
       {"fre"},
       Json::array({libraryTrack("fr.vtt", "fre", 200'000)}),
       {}},
  };
  int contentId = 70;  // a title each, so that no answer comes from the client's cache
  for (const Case& c : cases) {
    // Saved before the opening, since the screen weighs the library's languages against these as
    // it starts.
    base::runUntil(SubtitleLanguagePrefs::save(c.languages, false));
    // The id goes up before it is used, so the four cases play titles 71 to 74.
    serveLibrary(svc, c.library, ++contentId);
    const std::string clip = c.fileHasEnglishText ? testing_media::barsClip() : testing_media::longClip();
    auto opening = open({.contentId = contentId, .title = "Film", .localPath = clip});
    const std::string listing = "/svc/api/premium/stream/" + std::to_string(contentId) + "/catalogue-subs";
    ASSERT_TRUE(pumpUntil([&] { return playing() && !svc.requests("GET", listing).empty(); })) << c.name;
    if (c.loads) {
      // The track's data tells a library subtitle from one inside the file: the clip's own English
      // text leaves it unset, as the case where English stays in place checks.
      ASSERT_TRUE(pumpUntil([&] { return screen().player().state().track.subtitle.data && screen().captionsOn(); }))
          << c.name;
      const platform::video::SubtitleTrack& shown = screen().player().state().track.subtitle;
      EXPECT_TRUE(shown.data) << c.name;
      EXPECT_EQ(shown.language, *c.loads) << c.name;
    } else {
      // Nothing happening has to be proved differently from something loading: the exchanges are
      // left to end first, and after that an empty request list means that the library's file was
      // not asked for at all.
      ASSERT_TRUE(exchangesEnd()) << c.name;  // a fetch of the file would be under way
      t.pump(16);
      const std::string file = "/svc/api/premium/stream/" + std::to_string(contentId) + "/catalogue-subs/file";
      EXPECT_TRUE(svc.requests("GET", file).empty()) << c.name;
      EXPECT_FALSE(screen().player().state().track.subtitle.data) << c.name;
    }
    closeAndWait(opening);
  }
}

TEST_F(Screen, ASubtitleFileAddedTwiceKeepsOneRowAndAnUnreadableOneGivesTheEarlierPickBack) {
  auto opening = open({.title = "Bars", .localPath = testing_media::barsClip()});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  const auto file = platform::video::SubtitleTrack::fromUri(testing_media::webVttFile(), "Outside", "eng");
  auto adding = screen().parts().subtitles.add(file);
  ASSERT_TRUE(pumpUntil([&] { return adding.done(); }));
  // An empty result means success. Otherwise the result is the text shown to the viewer.
  EXPECT_EQ(adding.result(), std::nullopt);
  // The number of rows and the chosen track's id are kept as the reference for the two attempts
  // below.
  const std::size_t rows = screen().player().state().tracks.subtitle.size();
  const std::string landed = screen().player().state().track.subtitle.id;
  EXPECT_TRUE(screen().captionsOn());

  adding = screen().parts().subtitles.add(file);
  ASSERT_TRUE(pumpUntil([&] { return adding.done(); }));
  EXPECT_EQ(adding.result(), std::nullopt);
  EXPECT_EQ(screen().player().state().tracks.subtitle.size(), rows);
  // The second add settles on the row that is already there, so the id stays the same as well as
  // the count.
  EXPECT_EQ(screen().player().state().track.subtitle.id, landed);

  adding = screen().parts().subtitles.add(platform::video::SubtitleTrack::fromUri("/nonexistent/none.vtt", "Missing"));
  ASSERT_TRUE(pumpUntil([&] { return adding.done(); }));
  EXPECT_EQ(adding.result(), "The player could not read that subtitle file.");
  // The failed add must not leave the viewer without subtitles: the track chosen before it is
  // selected again.
  EXPECT_EQ(screen().player().state().track.subtitle.id, landed);
  closeAndWait(opening);
}

TEST_F(Screen, ASyncedLibraryCopyTakesThePlaceOfAKeptCopyThatWasNot) {
  base::runUntil(SubtitleLanguagePrefs::save({"eng"}, false));
  const std::filesystem::path folder = *base::runUntil(supportFolder("download-subtitles"));
  std::filesystem::create_directories(folder);
  // The file has to exist on disk, because the hook below offers it by this path and the player
  // opens it from there.
  const std::string keptPath = (folder / "bars.eng.loose.vtt").string();
  std::ofstream(keptPath) << "WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nKept cue\n";
  const std::string clip = testing_media::longClip();  // no text of its own
  // The lambda refers to locals of this test. The subscription goes into hooks, which TearDown
  // clears before it closes the screens, so the hook is not called after those locals are gone.
  hooks += PlayerScreenHooks::keptSubtitles.fill([&](std::string path) {
    EXPECT_EQ(path, clip);
    return std::vector<CatalogueSubTrack>{
        {.key = "file:" + keptPath, .language = "eng", .label = "English (kept)", .synced = false}};
  });
  std::vector<std::string> keptCalls;
  hooks += PlayerScreenHooks::keepSubtitle.fill(
      [&](std::string path, std::string language, std::string, bool synced) -> base::Task<bool> {
        keptCalls.push_back(path + " " + language + (synced ? " synced" : " loose"));
        co_return true;
      });
  // Names the file of the service that the download matches, message 90. The library's list is
  // then asked for that message.
  svc.on("GET", "/svc/api/premium/stream/markers/local")
      .json({{"status", "ready"}, {"file", {{"channelId", 5}, {"messageId", 90}}}});
  Json synced = libraryTrack("en-synced.vtt", "eng");
  // libraryTrack leaves this field out. Setting it is what lets the library's copy replace the
  // kept one, which is marked as not synced.
  synced["synced"] = true;
  serveLibrary(svc, Json::array({synced}));

  auto opening = open({.contentId = 77, .title = "Film", .localPath = clip});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  const auto rowTitled = [&](const std::string& title) {
    for (const auto& row : screen().player().state().tracks.subtitle) {
      if (row.title == title) return true;
    }
    return false;
  };
  // First the library's copy is chosen, then the kept one's row goes, so both are waited for in
  // turn.
  ASSERT_TRUE(pumpUntil([&] { return screen().player().state().track.subtitle.title == "Library eng"; }));
  EXPECT_TRUE(pumpUntil([&] { return !rowTitled("English (kept)"); }));
  const auto lists = svc.requests("GET", "/svc/api/premium/stream/77/catalogue-subs");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].param("m"), "90");  // asked for the service's file that the download matched
  // The copy that won is handed on to be kept beside the download, once, and marked as synced.
  EXPECT_EQ(keptCalls, std::vector<std::string>{clip + " eng synced"});
  closeAndWait(opening);
}

TEST_F(Screen, TheViewersLibraryPickIsKeptBesideTheDownloadAndRemembered) {
  svc.on("GET", "/svc/api/premium/stream/77/catalogue-subs/file")
      .body("WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nLibrary cue\n", "text/vtt");
  std::vector<std::string> keptCalls;
  hooks += PlayerScreenHooks::keepSubtitle.fill(
      [&](std::string path, std::string language, std::string vtt, bool synced) -> base::Task<bool> {
        // The first six characters of the text are enough to prove that the subtitle's content was
        // passed on and not its key or address.
        keptCalls.push_back(path + " " + language + (synced ? " synced " : " loose ") + vtt.substr(0, 6));
        co_return true;
      });
  const std::string listing = "/svc/api/premium/stream/77/catalogue-subs";
  svc.on("GET", listing)
      .json({{"tracks", Json::array({{{"key", "subs/77/fr.vtt"}, {"language", "fre"}, {"label", "French"}}})}});
  const std::string clip = testing_media::barsClip();
  auto opening = open({.contentId = 77, .title = "Bars", .localPath = clip});
  ASSERT_TRUE(pumpUntil([&] { return playing() && !svc.requests("GET", listing).empty(); }));
  pumpUntil([] { return false; }, 300);  // the list taken in
  // A pick is checked against the list fetched last. The German key is not in it, so the viewer is
  // told to open the panel again and nothing is loaded or kept.
  auto picking = screen().parts().library.pick({.key = "subs/77/de.vtt", .language = "ger", .label = "German"});
  ASSERT_TRUE(pumpUntil([&] { return picking.done(); }));
  EXPECT_EQ(picking.result(), "That subtitle list has changed. Open the panel again.");
  const CatalogueSubTrack track{.key = "subs/77/fr.vtt", .language = "fre", .label = "French"};
  picking = screen().parts().library.pick(track);
  ASSERT_TRUE(pumpUntil([&] { return picking.done(); }));
  EXPECT_EQ(picking.result(), std::nullopt);
  EXPECT_TRUE(screen().captionsOn());
  EXPECT_EQ(screen().player().state().track.subtitle.title, "French");
  // One entry for two picks: the refused one was not kept.
  EXPECT_EQ(keptCalls, std::vector<std::string>{clip + " fre loose WEBVTT"});
  // The language is stored under the title's id, 77.
  EXPECT_EQ(base::runUntil(CatalogueSubChoice::load(77)), "fre");
  closeAndWait(opening);
}

// The heading names the episode from the guide; an unlabelled one counts from its season's number.
TEST_F(Screen, ASeriesEpisodesHeadingCarriesItsTitleFromTheGuide) {
  serveClaim("tok");
  const std::string guide = "/svc/api/content/77/episode-guide";
  svc.on("GET", guide).json({{"episodes", {{{"season_number", 2}, {"episode_number", 1}, {"title", "Pilot"}}}}});
  const struct {
    const char* label;
    const char* heading;
  } cases[] = {{"S02E01", "Show  ·  S02E01  ·  Pilot"}, {"", "Show  ·  Pilot"}};
  for (const auto& c : cases) {
    // Both are reset in each pass, so that what the first opening learned about title 77 does not
    // stand in for the second one's own request to the guide.
    EpisodeMetaResolver::_reset();
    BrisaluneEpisodeApi::_reset();
    Json season = {{"key", "s2"}, {"label", "Season 2"}, {"season", 2}};
    auto catalogue = std::make_shared<SeriesCatalogue>(SeriesCatalogue::fromJson({{"seasons", {season}}}));
    const StreamEpisode first = StreamEpisode::fromJson({{"channelId", 5}, {"messageId", 70}, {"label", c.label}});
    auto opening = open({.contentId = 77, .title = "Show", .series = SeriesPlayback{catalogue, "s2", {first}, 0}});
    ASSERT_TRUE(pumpUntil([&] { return playing() && t.exists(ui::find::text(c.heading)); })) << c.label;
    EXPECT_EQ(svc.requests("GET", guide).back().param("season"), "2");
    closeAndWait(opening);
  }
}

// What a watch party or a TV remote will hold: the face moves the playing clip and its
// signal tells each change, also the next episode the viewer starts.
TEST_F(Screen, TheControlFaceSeeksPausesSetsTheRateAndFollowsTheItemPlaying) {
  const std::string first = testing_media::longClip(), second = testing_media::barsClip();
  auto opening = open(
      {.contentId = 77,
       .title = "Show",
       .localPath = first,
       .localRun = LocalEpisodeRun({LocalEpisode{"S01E01", first, "Show"}, LocalEpisode{"S01E02", second, "Show"}}, 0),
       .localIsSeries = true});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  // The face belongs to the screen that is up. The pointer is null without one, as the last check
  // of this test shows.
  PlayerControl* face = PlayerControl::shown().get();
  ASSERT_NE(face, nullptr);
  std::vector<PlaybackState> heard;
  // The connection is declared after the vector it fills, so it is destroyed first and no signal
  // can reach a vector that has gone.
  auto sub = face->stateChanged().connect([&](const PlaybackState& s) { heard.push_back(s); });
  const auto last = [&] { return heard.empty() ? PlaybackState{} : heard.back(); };
  EXPECT_TRUE(face->playing());
  EXPECT_EQ(face->item(), (PlayingItem{.contentId = 77, .title = "Show", .episodeIndex = 0, .localPath = first}));
  ASSERT_TRUE(pumpUntil([&] { return face->duration() > 30'000; }));

  auto pausing = face->pause();
  // The task ending is not enough: the test also waits for the signal, and then for the getter,
  // since listeners and callers who ask both have to see the pause.
  ASSERT_TRUE(pumpUntil([&] { return pausing.done() && !last().playing; }));
  EXPECT_TRUE(pumpUntil([&] { return !face->playing(); }));
  const std::int64_t heldAt = face->position();
  pumpUntil([] { return false; }, 300);
  // The place must be the same after another 300 ms of real time, which shows that the clip really
  // stands still and not just that the flag says so.
  EXPECT_EQ(face->position(), heldAt);

  auto resuming = face->play();
  ASSERT_TRUE(pumpUntil([&] { return resuming.done() && last().playing; }));
  auto speeding = face->setRate(2);
  ASSERT_TRUE(pumpUntil([&] { return speeding.done() && last().rate == 2; }));
  EXPECT_EQ(face->rate(), 2);

  // The viewer's own next-episode press: the face follows the item.
  t.hover({640, 360});
  t.tap(ui::find::byKey("player-next"));
  // The signal has to carry the new item without being asked, as a listener would otherwise go on
  // following the first episode.
  ASSERT_TRUE(pumpUntil([&] { return last().item.episodeIndex == 1u && face->playing(); }));
  EXPECT_EQ(last().item.localPath, second);
  EXPECT_EQ(face->item().localPath, second);

  // Last, as a loaded machine may hold playback back after a seek: the state sent carries the new place.
  ASSERT_TRUE(pumpUntil([&] { return face->duration() > 2'000; }));
  // Taken from the duration of the clip now playing, so the target lies inside it whatever its
  // length.
  const std::int64_t target = face->duration() / 2;
  auto seeking = face->seek(target);
  ASSERT_TRUE(pumpUntil([&] { return seeking.done(); }));
  EXPECT_TRUE(seeking.result());
  // Looks at the position in the signal, not in the getter, and allows it to be 1 s short of the
  // target because a seek need not land exactly.
  EXPECT_TRUE(pumpUntil([&] { return last().positionMs >= target - 1'000; }));
  closeAndWait(opening);
  EXPECT_EQ(PlayerControl::shown().get(), nullptr);
}

// In the Amharic edition (its switch set here; the desktop never starts that edition) each
// 10 s progress tick while the title plays counts: a play at the first, a beat for each minute.
TEST_F(Screen, InTheAmharicEditionPlayingCountsOnePlayAndABeatEachMinute) {
  // The edition is a process-wide switch and the statistics queue is shared too, so both are put
  // back at the end for the tests that follow.
  AppEdition::amharic = true;
  AmStats::resetForTest();
  auto opening = open({.contentId = 101, .title = "Long", .localPath = testing_media::longSmallClip()});
  ASSERT_TRUE(pumpUntil([&] { return playing(); }));
  const auto kinds = [] {
    std::vector<std::string> out;
    for (const base::Json& e : AmStats::queued()) out.push_back(e["t"]);
    return out;
  };
  // Five ticks make 50 s: the first counts the play, and the other four add nothing because no
  // full minute has passed yet.
  for (int i = 0; i < 5; ++i) t.pump(10'000);
  ASSERT_EQ(kinds(), std::vector<std::string>{"play"});
  EXPECT_EQ(AmStats::queued()[0]["c"], 101);
  EXPECT_EQ(AmStats::queued()[0]["e"], nullptr);  // a film has no episode
  t.pump(10'000);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"play", "beat"}));
  // The sixth tick completes the minute, and the beat carries the 60 s it stands for.
  EXPECT_EQ(AmStats::queued()[1]["n"], 60);
  AppEdition::amharic = false;
  AmStats::resetForTest();
  closeAndWait(opening);
}

}  // namespace
}  // namespace bl
