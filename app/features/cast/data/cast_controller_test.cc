// The cast controller on the fake service through the live server: device reads,
// watching, commands with their optimistic view, start checks, failures and letting go.
#include "features/cast/data/cast_controller.h"

#include "core/api/api_exception.h"
#include "features/cast/data/cast_test_fixture.h"

namespace bl {
namespace {

using base::Json;
using CastControllerTest = CastTest;

// Its seq of 3 sits below the 4 and 5 that the fake service gives accepted commands in these
// tests, so this report never acknowledges a press by itself.
const Json kPlaying = {{"contentId", 42}, {"title", "Film"}, {"position", 100}, {"duration", 1000}, {"seq", 3}};

// Holds the first read open so that a second caller meets it in flight, then steps the clock to
// the edge of the freshness limit.
TEST_F(CastControllerTest, DeviceReadsShareSkipAndRememberTvs) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den"), device("attic", "attic", false)}));
  auto& held = svc.on("GET", "/svc/api/cast/devices").hold();
  svc.on("GET", "/svc/api/cast/devices").json({{"available", true}, {"devices", {device("den", "Den")}}});
  (void)held;
  auto first = c.refresh();
  // Forcing skips the freshness check but not the sharing: it joins the read already in flight,
  // which is why the count below stays at 1.
  auto forced = c.refresh(true);
  ASSERT_TRUE(reached("GET", "/svc/api/cast/devices", 1));
  svc.releaseAll();
  EXPECT_TRUE(base::runUntil(first));
  EXPECT_TRUE(base::runUntil(forced));
  EXPECT_EQ(deviceReads(), 1u);
  EXPECT_TRUE(c.available());
  EXPECT_EQ(known(), true);

  // Fresh for 20 s unless forced.
  clock->advance(19'000);
  EXPECT_TRUE(base::runUntil(c.refresh()));
  EXPECT_EQ(deviceReads(), 1u);
  clock->advance(1'000);
  // 19 s and 1 s add up to exactly 20 s, and at that age the list already counts as stale, so this
  // unforced refresh reads again.
  EXPECT_TRUE(base::runUntil(c.refresh()));
  EXPECT_EQ(deviceReads(), 2u);

  // The feature switched off while connected lets the TV go without a word.
  c.connect(c.devices().at(0));
  // The trailing false reports the feature as unavailable although a TV is still listed. The
  // controller must then drop its TV, and what was remembered about known TVs goes back to unset
  // instead of to false.
  tvs(Json::array({device("den", "Den")}), false);
  EXPECT_TRUE(base::runUntil(c.refresh(true)));
  EXPECT_FALSE(c.tv());
  EXPECT_EQ(known(), std::nullopt);
  EXPECT_TRUE(heard.empty());

  svc.on("GET", "/svc/api/cast/devices").status(500);
  EXPECT_FALSE(base::runUntil(c.refresh(true)));
  EXPECT_FALSE(c.available());
}

// A reset must cut loose the read in flight: its caller gets false and its list is not taken over,
// or one account would see the TVs of another.
TEST_F(CastControllerTest, AReadOvertakenByAResetIsDropped) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den")}));
  svc.on("GET", "/svc/api/cast/devices").hold();
  auto before = c.refresh();
  // The request has to be at the server before the reset; otherwise nothing would be in flight to
  // overtake.
  ASSERT_TRUE(reached("GET", "/svc/api/cast/devices", 1));
  c.reset();  // the next account signs in
  tvs(Json::array());
  auto after = c.refresh();
  // The count of 2 shows that the refresh after the reset starts its own request instead of
  // joining the abandoned one.
  ASSERT_TRUE(reached("GET", "/svc/api/cast/devices", 2));
  svc.releaseAll();
  EXPECT_FALSE(base::runUntil(before));
  EXPECT_TRUE(base::runUntil(after));
  EXPECT_TRUE(c.devices().empty());
  EXPECT_EQ(known(), std::nullopt);
}

// Follows one running count of reads: 1 from the first watch, 2 from the forced refresh, then one
// for each 45 s step that finds a watcher, a visible app and a listed TV.
TEST_F(CastControllerTest, WatchesPollOnlyWhileWatchedShownAndWithTvs) {
  CastController& c = make();
  tvs(Json::array());
  auto endA = c.watch();
  settle();
  EXPECT_EQ(deviceReads(), 1u);
  advance(45'000);  // no TVs: not polled
  EXPECT_EQ(deviceReads(), 1u);

  tvs(Json::array({device("den", "Den")}));
  EXPECT_TRUE(base::runUntil(c.refresh(true)));
  auto endB = c.watch();
  advance(45'000);
  // The forced refresh made it 2 and one poll made it 3. The second watch adds neither a read of
  // its own nor a second poll.
  EXPECT_EQ(deviceReads(), 3u);
  endA();
  // Ending a watch twice must not take away the other watcher's share; endB is still outstanding,
  // so the next 45 s bring read 4.
  endA();  // counts once
  advance(45'000);
  EXPECT_EQ(deviceReads(), 4u);
  AppLifecycle::set("hidden");
  advance(45'000);
  EXPECT_EQ(deviceReads(), 4u);
  AppLifecycle::set("inactive");  // shown again, without the focus
  settle();
  // Becoming visible again reads at once, without waiting out another 45 s.
  EXPECT_EQ(deviceReads(), 5u);
  endB();
  advance(90'000);
  EXPECT_EQ(deviceReads(), 5u);
}

// Uses two controllers in a row, because the knowledge that a TV exists has to outlive the one
// that learnt it.
TEST_F(CastControllerTest, WakeWatchesOnlyWhenATvWasKnown) {
  tvs(Json::array({device("den", "Den")}));
  {
    CastController& c = make();
    base::runUntil(c.wake());
    settle();
    // No TV has been seen yet, so waking costs no request.
    EXPECT_EQ(deviceReads(), 0u);
    EXPECT_TRUE(base::runUntil(c.refresh()));
    c.dispose();
  }
  CastController& again = make();
  base::runUntil(again.wake());
  settle();
  // The count spans both controllers: one read from the explicit refresh above and one from this
  // wake.
  EXPECT_EQ(deviceReads(), 2u);
}

TEST_F(CastControllerTest, CommandsShowAtOnceUntilTheTvCatchesUp) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den", true, kPlaying)}));
  connectTo("den");
  // Seq 4 is ahead of the 3 in the listed report, so the presses stay laid over the view until
  // their time runs out.
  auto& commands = svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 4}});
  (void)commands;

  // The task is kept and not yet run to its end, so the checks below see the state before any
  // answer has been handled.
  auto pause = c.send(CastPress{"pause"});
  // The press shows before the service answered.
  ASSERT_TRUE(c.view());
  EXPECT_TRUE(c.view()->paused);
  EXPECT_EQ(c.phase(), RemotePhase::paused);
  EXPECT_TRUE(base::runUntil(pause));
  // The answer's seq is written onto the waiting entry; a later report is measured against it to
  // tell whether the TV has caught up.
  EXPECT_EQ(c.pending().at(0)->seq, 4);
  EXPECT_TRUE(base::runUntil(c.send(CastSkip{-10})));
  EXPECT_TRUE(base::runUntil(c.send(CastSeek{754.5})));
  EXPECT_TRUE(base::runUntil(c.send(CastSubs{-1})));
  // The skip and the seek both set a position. Entries are laid on in the order they were sent, so
  // the later 754.5 wins.
  EXPECT_EQ(c.view()->position, 754.5);
  EXPECT_EQ(c.view()->subIndex, -1);
  const auto bodies = commandBodies();
  ASSERT_EQ(bodies.size(), 4u);
  // Bodies are compared as exact text, so the order of the keys and the number format count too:
  // -10 stays whole and 754.5 keeps its fraction.
  EXPECT_EQ(bodies[0], R"({"type":"pause"})");
  EXPECT_EQ(bodies[1], R"({"type":"skip","by":-10})");
  EXPECT_EQ(bodies[2], R"({"type":"seek","to":754.5})");
  EXPECT_EQ(bodies[3], R"({"type":"subs","index":-1})");

  // Presses stop counting after 6 s.
  clock->advance(6'000);
  // At exactly 6,000 ms the pause no longer counts, and the view falls back to the report, which
  // still says playing.
  EXPECT_FALSE(c.view()->paused);
  EXPECT_EQ(c.phase(), RemotePhase::playing);
}

// An id may hold characters that mean something in a URL. Unescaped, the slash would add a path
// segment and the question mark would start a query.
TEST_F(CastControllerTest, DeviceIdsGoIntoPathsAsOneSegment) {
  CastController& c = make();
  tvs(Json::array({device("a/b?c", "Odd")}));
  connectTo("a/b?c");
  // The wildcard answers whatever path is sent, so a wrong escape shows up in the comparison below
  // and not as a failed command.
  svc.on("POST", "/svc/api/cast/devices/*").json({{"seq", 1}});
  EXPECT_TRUE(base::runUntil(c.send(CastPress{"play"})));
  std::vector<std::string> paths;
  for (const auto& r : svc.requests())
    if (r.method == "POST") paths.push_back(r.path);
  EXPECT_EQ(paths, std::vector<std::string>{"/svc/api/cast/devices/a%2Fb%3Fc/command"});
}

// Each case sends one pause on a fresh controller and checks the notice, whether the TV is kept,
// and that the press leaves the view. An empty notice means the user is told nothing.
TEST_F(CastControllerTest, RefusedCommandsTurnIntoNotices) {
  struct Case {
    int status;
    const char* code;
    const char* notice;
    bool letGo;
  };
  // Status alone does not decide: the two 404 rows differ in their code and so in their notice. A
  // 200 without a seq counts as a failure, since no report could ever acknowledge it.
  const std::vector<Case> cases = {
      {409, "offline", "", false},
      {403, "premium", "Playing on a TV is part of Premium.", false},
      {404, "unknown", "Den is not on your account any more.", true},
      {404, "gone", "Playing on a TV is switched off for now.", true},
      {401, "", "Sign in again to use your TV.", true},
      {429, "", "That was a lot of presses. Give it a moment.", false},
      {500, "", "Couldn't reach Brisalune. Check your connection and try again.", false},
      {200, "", "Couldn't reach Brisalune. Check your connection and try again.", false},  // no "seq"
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.status) + " " + k.code);
    // The notices collect across the loop, so they are cleared before each case.
    heard.clear();
    CastController& c = make();
    tvs(Json::array({device("den", "Den", true, kPlaying)}));
    connectTo("den");
    svc.on("POST", "/svc/api/cast/devices/den/command")
        .status(k.status)
        .json(k.status == 200 ? Json{{"ok", true}} : Json{{"code", k.code}});
    EXPECT_FALSE(base::runUntil(c.send(CastPress{"pause"})));
    // The press is gone from the view at once.
    EXPECT_TRUE(c.pending().empty());
    EXPECT_EQ(heard, k.notice[0] ? std::vector<std::string>{k.notice} : std::vector<std::string>{});
    EXPECT_EQ(!c.tv(), k.letGo);
    if (k.status == 409) {
      // The offline refusal keeps the TV connected but marks it offline and drops its last report;
      // that change is the feedback, in place of a notice.
      EXPECT_FALSE(c.tv()->online);
      EXPECT_FALSE(c.state());
    }
    // Disposing and settling before the next round keeps work left over from this controller out
    // of the next case.
    c.dispose();
    settle();
  }
}

TEST_F(CastControllerTest, ABorrowedTvThatLeftSaysHowToComeBack) {
  CastController& c = make();
  // The last argument marks the TV as borrowed. The same 404 "unknown" that says "not on your
  // account" for an own TV here points to the code on its screen.
  tvs(Json::array({device("lounge", "Lounge", true, kPlaying, true)}));
  connectTo("lounge");
  svc.on("POST", "/svc/api/cast/devices/lounge/command").status(404).json({{"code", "unknown"}});
  EXPECT_FALSE(base::runUntil(c.send(CastPress{"play"})));
  EXPECT_EQ(heard, std::vector<std::string>{"Lounge was disconnected. Use the code on its screen to connect again."});
}

TEST_F(CastControllerTest, ALoadThatNeverStartsIsDroppedWithANotice) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den")}));
  connectTo("den");
  svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 9}});
  bool built = false;
  // The load is built by a task, so the title can show as starting before its details are ready;
  // the phase is checked ahead of settle() for that reason.
  EXPECT_TRUE(c.castTitle(std::nullopt, SentTitle{.contentId = 42, .title = "Film"}, [&]() -> base::Task<CastLoad> {
    built = true;
    co_return CastLoad{.contentId = 42, .seasonKey = "s2", .episodeIndex = 3};
  }));
  EXPECT_EQ(c.phase(), RemotePhase::starting);
  settle();
  EXPECT_TRUE(built);
  ASSERT_EQ(commandBodies().size(), 1u);
  EXPECT_EQ(commandBodies()[0],
            R"({"type":"load","contentId":42,"seasonKey":"s2","episodeIndex":3,"from":"computer"})");
  // A second load: only its own start check runs.
  clock->advance(10'000);
  EXPECT_TRUE(base::runUntil(c.send(CastLoad{.contentId = 43})));
  // The first load is now 25 s old, but the second replaced it and is only 15 s old, so there is
  // no notice and the phase stays starting. Ten seconds later the second reaches 25 s itself and
  // is given up, with a single notice.
  advance(15'000);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(c.phase(), RemotePhase::starting);
  advance(10'000);
  EXPECT_EQ(c.phase(), RemotePhase::idle);
  EXPECT_EQ(heard, std::vector<std::string>{"Den did not start it. Check the TV, then try again."});
}

// The builder is held at the gate for the full 25 s a load may wait. Its result then comes too
// late, and sending it would start a title the user has stopped expecting.
TEST_F(CastControllerTest, ALateLoadIsNeverSent) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den")}));
  connectTo("den");
  svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 9}});
  auto gate = std::make_shared<base::Event>();
  c.castTitle(std::nullopt, SentTitle{.contentId = 42}, [gate]() -> base::Task<CastLoad> {
    co_await gate->wait();
    co_return CastLoad{.contentId = 42};
  });
  advance(25'000);
  gate->set();
  settle();
  EXPECT_TRUE(commandBodies().empty());
}

TEST_F(CastControllerTest, NothingIsSentToAnOfflineTvWithoutADevice) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den", false)}));
  connectTo("den");
  // The refusal comes back directly as false, and no entry is left that would show the TV as
  // starting.
  EXPECT_FALSE(c.castTitle(std::nullopt, SentTitle{.contentId = 42}, [] { return base::ready(CastLoad{}); }));
  EXPECT_TRUE(c.pending().empty());
  settle();
  // Settling first gives a stray request the time to arrive, so the empty list means something.
  EXPECT_TRUE(commandBodies().empty());
}

TEST_F(CastControllerTest, StopHidesTheStoppedTitleOnlyWhenTheTvTookIt) {
  CastController& c = make();
  tvs(Json::array({device("den", "Den", true, kPlaying)}));
  connectTo("den");
  // A refused stop says so, keeps the TV and hides nothing.
  svc.on("POST", "/svc/api/cast/devices/den/command").status(500);
  // A failed stop must leave the report in both places, on the connected TV and in the device
  // list, because the title is still playing.
  base::runUntil(c.stop());
  EXPECT_EQ(heard, std::vector<std::string>{"Couldn't reach Brisalune. Check your connection and try again."});
  ASSERT_TRUE(c.tv());
  EXPECT_TRUE(c.state());
  EXPECT_TRUE(c.devices().at(0).state);

  svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 5}});
  base::runUntil(c.stop());
  EXPECT_EQ(commandBodies().back(), R"({"type":"stop"})");
  // An accepted stop also lets go of the TV, and with its title hidden the TV is no longer offered
  // for connecting.
  EXPECT_FALSE(c.tv());
  EXPECT_FALSE(c.devices().at(0).state);
  EXPECT_FALSE(c.offer());
  // The service still lists the last title: hidden for 15 s, then shown again.
  clock->advance(10'000);
  EXPECT_TRUE(base::runUntil(c.refresh(true)));
  EXPECT_FALSE(c.devices().at(0).state);
  clock->advance(5'000);
  EXPECT_TRUE(base::runUntil(c.refresh(true)));
  // 10 s and 5 s reach the 15 s limit exactly, and the title the service kept listing counts
  // again, as does the offer.
  EXPECT_TRUE(c.devices().at(0).state);
  EXPECT_EQ(c.offer()->id, "den");
}

// An offer skips TVs in a watch party and TVs the user declined, and takes the next in the list.
TEST_F(CastControllerTest, OffersDeclinesAndReleases) {
  CastController& c = make();
  Json party = kPlaying;
  party["party"] = "P1";
  Json noParty = kPlaying;
  noParty["party"] = "";
  tvs(Json::array({device("a", "A", true, party), device("b", "B", true, noParty), device("c", "C", true, kPlaying)}));
  EXPECT_TRUE(base::runUntil(c.refresh()));
  // A is passed over for its party "P1"; B carries an empty party, which counts as none.
  EXPECT_EQ(c.offer()->id, "b");
  c.decline("b");
  EXPECT_EQ(c.offer()->id, "c");

  // A 404 means the TV is already gone, which is what the release wanted, so it stays quiet. The
  // 500 further down does give a notice.
  svc.on("POST", "/svc/api/cast/devices/c/release").status(404);
  base::runUntil(c.release("c"));
  EXPECT_TRUE(heard.empty());
  svc.on("POST", "/svc/api/cast/devices/b/release").status(500);
  base::runUntil(c.release("b"));
  EXPECT_EQ(heard, std::vector<std::string>{"Couldn't disconnect that TV. Check your connection and try again."});
  // Every release re-reads the list.
  EXPECT_EQ(deviceReads(), 3u);
}

}  // namespace
}  // namespace bl
