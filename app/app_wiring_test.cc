// Which doors the program still leaves to their stand-ins: each later
// subsystem fills its own in its wiring file and takes its group off this list.
#include "app_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_main.h"
#include "base/async/run_until.h"
#include "base/observe/slot.h"
#include "core/api/api_test_fixture.h"
#include "core/deep_links.h"
#include "core/episode_alerts.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/error_box.h"
#include "core/theme/app_theme.h"
#include "core/theme/appearance_prefs.h"
#include "core/update/update_check.h"
#include "core/widgets/content_card.h"
#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/player/data/playback_env.h"
#include "features/player/launch/external_video.h"
#include "features/player/launch/launch_services.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/watch_party/data/party_launch.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// Compares the list of waiting doors with this exact text, so a door that gets filled, or a new
// one left empty, fails here until the text is changed with it. The second half then walks the
// registered slots by role.
TEST(Wiring, OnlyLaterSubsystemsDoorsStayOnTheirStandIns) {
  AppStorage::resetForTest();
  AuthService::instance();
  playbackEnv();
  wireApp();
  {
    // The inner scope ends the tester, and with it the view tree, before unwireAppForTest empties
    // the slots the views call.
    ui::Tester t({.size = {1280, 720}});
    t.mount(ui::make<BrisaluneApp>());
    t.pump();  // the home's placeholder shimmers while it loads: the frame never settles
    // What later subsystems owe: each one that lands fills its doors and takes its group off.
    EXPECT_EQ(base::SlotBase::waitingList(),
              "Cast and TV pairing:\n"
              "  StreamScreenHooks.playOnTv\n"
              "  StreamScreenHooks.watchCast\n"
              "Watch-party session and sync:\n"
              "  LaunchHooks.partyWaiting\n");
    // Every other door is filled, by the wiring room or the screen on stage; a seam only by tests.
    for (const base::SlotBase* slot : base::SlotBase::all()) {
      // A slot that is neither a door nor a seam passes through this loop unchecked.
      if (slot->kind().role == base::SlotRole::door) {
        EXPECT_TRUE(slot->filled()) << slot->name() << " is empty";
      } else if (slot->kind().role == base::SlotRole::seam) {
        EXPECT_FALSE(slot->filled()) << slot->name() << " is a seam, filled at " << slot->filledAt();
      }
    }
    t.mount(ui::Nothing());
    t.pumpAndSettle();
  }
  unwireAppForTest();
  AppStorage::resetForTest();
}

// The wiring room filled, against the fake service.
class WiredApp : public ApiClientTest {
 protected:
  // The base goes first because it brings up the fake service that the lines below configure.
  void SetUp() override {
    ApiClientTest::SetUp();
    AppStorage::resetForTest();
    PlayerLaunchGate::resetForTest();
    // Unmatched requests get a 404, which ApiClient treats as final: below 500 it throws at once,
    // so no test sits through the 400 ms and 800 ms waits between tries.
    svc.on("*", "/*").status(404);
    wireApp();
  }
  // Undoes SetUp in reverse: the slots are emptied while the stores and the fake service they
  // reach still stand.
  void TearDown() override {
    unwireAppForTest();
    PlayerLaunchGate::resetForTest();
    AppStorage::resetForTest();
    ApiClientTest::TearDown();
  }
  // Pumps frames and the loop until the test holds.
  static bool pumpUntil(ui::Tester& t, const std::function<bool()>& done) {
    return base::runUntil(
        [&] {
          // A frame is pumped before the check, so the condition sees what the loop's last turn
          // delivered. A false result means the bound ran out; callers that index into results
          // afterwards use ASSERT_TRUE for that reason.
          t.pump();
          return done();
        },
        8000);
  }
};

TEST_F(WiredApp, AVideoFileGivenAtLaunchOrLinkedLaterOpensThePlayerOnIt) {
  const std::string clip = (home / "clip.mp4").string();
  std::ofstream(clip) << "not really a video";
  std::vector<std::optional<std::string>> opened;
  // Stands in for the player page and records the path it was given. The empty PlayerRelaunch it
  // answers means the closed player asks for nothing more. It captures opened by reference, so the
  // subscription is declared after the vector and goes first.
  base::Subscription player = PlayerPageHooks::present.fill([&](LaunchView, PlayerScreenConfig config) {
    opened.push_back(config.localPath);
    return base::ready(std::optional<PlayerRelaunch>());
  });
  // The switch ahead of the path shows that the file is found among other arguments. It is noted
  // before the app is mounted, as appMain does at start-up.
  ExternalLaunch::note({"--verbose", clip});
  ui::Tester t({.size = {1280, 720}});
  t.mount(ui::make<BrisaluneApp>());
  ASSERT_TRUE(pumpUntil(t, [&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0], clip);
  EXPECT_FALSE(ExternalLaunch::take());  // taken once

  // A file link handed to the running program.
  auto delivering = DeepLinks::deliver("file://" + clip);
  // The delivery task stays in a local while the frames are pumped. The first clip is still in the
  // list, so the second opening makes the size 2.
  ASSERT_TRUE(pumpUntil(t, [&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[1], clip);
  t.mount(ui::Nothing());
  t.pumpAndSettle();
}

// A player that closes asking for another app ends in the cannot-play sheet,
// whose hand-off this host refuses with a notice under the sheet.
TEST_F(WiredApp, AFileThatAsksForAnotherAppEndsInTheCannotPlaySheet) {
  const std::string clip = (home / "Broken.mkv").string();
  std::ofstream(clip) << "not really a video";
  base::Subscription player = PlayerPageHooks::present.fill([&](LaunchView, PlayerScreenConfig config) {
    // This player closes at once and asks for another app with the path it was given, which leads
    // to the sheet without decoding anything.
    return base::ready(std::optional<PlayerRelaunch>(PlayerRelaunch{.otherApp = true, .localPath = config.localPath}));
  });
  ExternalLaunch::note({clip});
  ui::Tester t({.size = {1280, 720}});
  t.mount(ui::make<BrisaluneApp>());
  ASSERT_TRUE(pumpUntil(t, [&] { return t.exists(ui::find::text("This phone can't play this file in Brisalune")); }));
  // Gives the sheet time to finish coming in, so that the tap meets the button where it comes to
  // rest.
  t.pump(400);
  t.tap(ui::find::byKey("cannot-play-elsewhere"));
  ASSERT_TRUE(pumpUntil(t, [&] { return t.exists(ui::find::text("No other video app on this phone.")); }));
  // The refused hand-off must leave the sheet open: the notice and the sheet's own text are on
  // screen together.
  EXPECT_TRUE(t.exists(ui::find::text("This phone can't play this file in Brisalune")));
  t.mount(ui::Nothing());
  t.pumpAndSettle();
}

// Mounts a single card on a bare navigator in place of the whole app, so that what reaches the
// service and the store comes from the card's hooks as wireApp filled them.
TEST_F(WiredApp, APostersStreamReachesTheLauncherAndItsMarksTheStore) {
  ui::Tester t({.size = {600, 900}});
  auto card = ui::make<ContentCard>(ContentCard::Fields{.title = "Dune", .width = 150, .contentId = 77});
  t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                       .initialRoutes = {ui::pageRoute({.builder = [card](ui::Context&) {
                                         return ui::Align({.alignment = ui::Alignment::topLeft}, card);
                                       }})}}))));
  t.tap(ui::find::byKey(ui::Key("poster-stream")));
  const auto launchAsked = [&] {
    // The card's id in a request path is proof enough that the launcher ran. The catch-all's 404
    // ends that launch, which doesn't matter here.
    for (const auto& r : svc.requests())
      if (r.path.find("77") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(pumpUntil(t, launchAsked));

  // Signed in, the marks reach the store (the stream button spins while its launch runs).
  svc.on("POST", "/svc/api/interactions/*").json(base::Json::object());
  svc.on("DELETE", "/svc/api/interactions/*").json(base::Json::object());
  // The overriding fill makes the card see a signed-in viewer without a real session, for as long
  // as the subscription lives.
  base::Subscription viewer = PosterHooks::signedIn.fill(base::overriding, [] { return true; });
  t.tap(ui::find::byKey(ui::Key("poster-watchlist")));
  t.pump(500);
  EXPECT_TRUE(InteractionsStore::instance().has(Interaction::watchlist, 77));
  t.tap(ui::find::byKey(ui::Key("poster-watched")));
  t.pump(500);
  EXPECT_TRUE(InteractionsStore::instance().has(Interaction::watched, 77));
  // Marking a title watched also takes it off the watchlist: 77 was on it a moment ago and must be
  // gone now, though nothing tapped the watchlist button again.
  EXPECT_FALSE(InteractionsStore::instance().has(Interaction::watchlist, 77));
  t.mount(ui::Nothing());
  t.pump(500);
}

// Sets the user on AuthService alone and reads the result from ErrorBox and UpdateCheck, so it
// passes only while the wiring joins them. The staff role is what makes this viewer a beta tester.
TEST_F(WiredApp, TheSignedInViewerNamesReportsAndBetaTestersReadTheBetaFeed) {
  EXPECT_EQ(ErrorBox::userId(), std::nullopt);
  EXPECT_FALSE(UpdateCheck::betaTester());
  AuthService::instance().setUser(std::make_shared<const AuthUser>(AuthUser{.id = "A", .role = "staff"}));
  EXPECT_EQ(ErrorBox::userId(), "A");
  EXPECT_TRUE(UpdateCheck::betaTester());
  // Signed out again, because the service is a singleton and the user would otherwise carry over
  // into later tests.
  AuthService::instance().setUser(nullptr);
}

TEST_F(WiredApp, TheShellStartsEpisodeAlertsAndPushesALookPickedOffline) {
  svc.on("GET", "/svc/api/me/alerts").json({{"alerts", base::Json::array()}});
  svc.on("PUT", "/svc/api/me/appearance").json(base::Json::object());
  // A stored look with its pending mark is the state a pick made offline leaves behind. Both are
  // written before the user is set and the app mounted, so they are there when the shell starts.
  AppStorage::prefs()->setString(std::string(AppearancePrefs::kLookKey), "light");
  AppStorage::prefs()->setBool(std::string(AppearancePrefs::kPendingKey), true);
  AuthService::instance().setUser(std::make_shared<const AuthUser>(AuthUser{.id = "A"}));
  ui::Tester t({.size = {1280, 720}});
  t.mount(ui::make<BrisaluneApp>());
  EXPECT_TRUE(pumpUntil(t, [&] { return !svc.requests("GET", "/svc/api/me/alerts").empty(); }));
  EXPECT_TRUE(pumpUntil(t, [&] { return !svc.requests("PUT", "/svc/api/me/appearance").empty(); }));
  // The mark has to fall after the PUT is answered; if it stayed, the same look would still count
  // as unsent.
  EXPECT_TRUE(pumpUntil(t, [] { return !AppStorage::prefs()->getBool(std::string(AppearancePrefs::kPendingKey)); }));
  t.mount(ui::Nothing());
  t.pumpAndSettle();
  // The alerts were started by the shell and are stopped by hand, so they don't go on asking the
  // service in a later test.
  EpisodeAlerts::stop();
  AuthService::instance().setUser(nullptr);
}

TEST_F(WiredApp, ALaunchsSnackBarShowsInTheWindow) {
  ui::Tester t({.size = {1280, 720}});
  t.mount(Themed(AppTheme::dark(),
                 ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                     .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("page"); }})}}))));
  // The view holds a guard of this flag, so the flag is declared first and kept to the end of the
  // test.
  base::AliveFlag alive;
  LaunchHooks::snackBar(LaunchView(&t.one(ui::find::text("page")), alive.guard()),
                        {.title = "Could not start the stream.", .kind = AppSnackKind::error, .detail = "Try again."});
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("Could not start the stream.")));
  EXPECT_TRUE(t.exists(ui::find::text("Try again.")));
  // Runs the clock well on, so the notice can time out before the tester goes.
  t.pump(6000);
}

// The party's failed-start notice, without and with the watch-party screen's retry.
TEST_F(WiredApp, APartysFailedStartNoticeOffersARetryOnlyWhenOneIsSet) {
  const auto dir = testing_pictures::galleryDir() / "party";
  std::filesystem::create_directories(dir);
  int retried = 0;
  // The first round leaves the retry unset and the second sets it. Each has a tester of its own,
  // so a notice from one can't be found in the other.
  for (const bool retry : {false, true}) {
    ui::Tester t({.size = {1280, 720}});
    t.mount(
        Themed(AppTheme::dark(),
               ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                   .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("page"); }})}}))));
    base::AliveFlag alive;
    if (retry) party::PartyPlaySlots::retry = [&] { ++retried; };
    const LaunchView view(&t.one(ui::find::text("page")), alive.guard());
    // The verb is asked of the view, so the expected text follows the wording the notice itself
    // picks for this window.
    const std::string again = LaunchHooks::tapVerb(view) + " to try again.";
    party::showPartyStreamFailed(view);
    t.pump(400);
    EXPECT_TRUE(t.exists(ui::find::text("Could not start the stream.")));
    // Compares with the round's flag, so the first round asserts that no retry is offered rather
    // than merely skipping the check.
    EXPECT_EQ(t.exists(ui::find::text(again)), retry);
    EXPECT_TRUE(t.paintPng(
        (dir / (retry ? "party-start-failed-retry-1280x720.png" : "party-start-failed-1280x720.png")).string()));
    if (retry) t.tap(ui::find::text(again));
    t.pump(6000);
    // The slot is static and its callback refers to a local of this test, so it is emptied after
    // each round.
    party::PartyPlaySlots::clear();
  }
  // Zero from the first round and one tap from the second.
  EXPECT_EQ(retried, 1);
}

TEST_F(WiredApp, TheStartOverQuestionAnswersTheViewersChoice) {
  ui::Tester t({.size = {1280, 720}});
  t.mount(Themed(AppTheme::dark(),
                 ui::make<ui::Navigator>(ui::NavigatorOptions{
                     .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("page"); }})}})));
  base::AliveFlag alive;
  const StartOverQuestion q{.title = "You're near the end",
                            .text = "About 5 minutes of Dune is left.",
                            .startOver = "Start over",
                            .resume = "Resume"};
  for (const bool startOver : {true, false}) {
    // The task is kept and not awaited: the question stays open while the test pumps frames and
    // taps an answer.
    auto asking = LaunchHooks::askStartOver(LaunchView(&t.one(ui::find::text("page")), alive.guard()), q);
    t.pumpAndSettle();
    EXPECT_TRUE(t.exists(ui::find::text("You're near the end")));
    t.tap(ui::find::text(startOver ? "Start over" : "Resume"));
    t.pumpAndSettle();
    // Asserted before the result is read, as an unfinished task has none.
    ASSERT_TRUE(asking.done());
    // The answer is true for "Start over" and false for "Resume". The second round asks on the
    // same page, so the first dialog must have closed.
    EXPECT_EQ(asking.result(), startOver);
  }
}

}  // namespace
}  // namespace bl
