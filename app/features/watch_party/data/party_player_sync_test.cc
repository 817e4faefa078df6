// Player sync on the native-video engine (its host faked over the engine's
// channels), the session on the loopback service and the fake clock. The
// party plays "Salt" from 100 s at service time 5000, which is when the
// session joined; the player's commands are recorded, and the player's
// readings come from the events its host sends.
#include "features/watch_party/data/party_player_sync.h"

#include <gtest/gtest.h>

#include "features/player/stream/stream_test_host.h"
#include "features/watch_party/data/party_test_fixture.h"
#include "wiring/wiring.h"

namespace bl::party {
namespace {

using base::Json;

Json stateJson(std::int64_t v, Json extra = Json::object()) { return partyState(v, std::move(extra)); }

struct Player {
  double at = 100;  // seconds on the player's timeline
  bool playing = true;
  bool buffering = false;
  double buffered = 130;
  bool wants = true;
};

class PartySyncTest : public PartyServiceTest {
 protected:
  void SetUp() override {
    PartyServiceTest::SetUp();
    host.serve(true);
    engine = base::runUntil(NativeVideo::open("https://cdn/master.m3u8", true, 0, {}));
    host.send({{"type", "firstFrame"}});
  }
  void TearDown() override {
    sync.reset();
    if (engine) base::runUntil(engine->dispose());
    engine.reset();
    PartyServiceTest::TearDown();
  }
  void join(Json extra = Json::object()) {
    joinWith(stateJson(1, std::move(extra)));
    ASSERT_TRUE(base::runUntil([&] { return events->clients() >= 1 && session->connected(); }, 5000));
  }
  void player(Player p) {
    host.send({{"type", "state"},
               {"position", static_cast<std::int64_t>(std::llround(p.at * 1000))},
               {"duration", 3'600'000},
               {"buffered", static_cast<std::int64_t>(std::llround(p.buffered * 1000))},
               {"playing", p.playing},
               {"buffering", p.buffering},
               {"playWhenReady", p.wants}});
  }
  void startSync(double offset = 0) {
    sync = std::make_unique<PartyPlayerSync>(PartyPlayerSyncOptions{
        .session = session,
        .player = engine,
        .play = [this] { ops.push_back("play"); },
        .pause = [this] { ops.push_back("pause"); },
        .setRate = [this](double r) { ops.push_back("rate " + base::Json(r).dump()); },
        .seekExact = [this](std::int64_t ms) { ops.push_back("seek " + std::to_string(ms)); },
        .wantsPlay = [this] { return engine->playWhenReady; },
        .timelineOffset = offset,
        .playsItem = [](const PartyItem& item) { return item.contentId == 42 && item.episode.value_or(1) == 1; }});
    sync->start();
  }
  void state(const Json& s) {
    const std::int64_t v = s["v"];
    events->send(s.dump(), "state");
    ASSERT_TRUE(base::runUntil([&] { return session->state()->v == v; }, 5000));
  }
  // Time passes with the player playing in step with the party.
  void playOn(Player& p, std::int64_t ms) {
    for (; ms > 0; ms -= 50) {
      p.at += 0.05;
      player(p);
      clock->advance(50);
    }
  }
  std::vector<std::string> take() { return std::exchange(ops, {}); }
  // What the service was sent, by type.
  std::vector<std::string> actions() {
    exchangesEnd();
    std::vector<std::string> out;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/action")) out.push_back(r.json()["type"]);
    return out;
  }
  Json lastAction() { return svc.requests("POST", "/svc/api/watch-party/P1/action").back().json(); }
  // The diagnostics entries, posted when the session closes its log.
  std::vector<Json> entries() {
    const std::size_t before = svc.requests("POST", "/svc/api/watch-party/P1/log").size();
    session->dispose();
    reached("POST", "/svc/api/watch-party/P1/log", before + 1);
    exchangesEnd();  // an error entry's batch went out at once
    std::vector<Json> out;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/log")) {
      const Json body = r.json();
      for (const auto& e : body["events"]) out.push_back(e);
    }
    return out;
  }
  static std::vector<std::string> names(const std::vector<Json>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e["name"]);
    return out;
  }
  static Json named(const std::vector<Json>& entries, const std::string& name) {
    for (const auto& e : entries)
      if (e["name"] == name) return e;
    return nullptr;
  }
  // An entry's detail, its keys in any order.
  static nlohmann::json detail(const std::vector<Json>& entries, const std::string& name) {
    return nlohmann::json::parse(named(entries, name)["detail"].dump());
  }

  testing::FakeEngineHost& host = testing::FakeEngineHost::instance();
  std::shared_ptr<NativeVideo> engine;
  std::unique_ptr<PartyPlayerSync> sync;
  std::vector<std::string> ops;
};

// The first step is fresh (a new action); the player is in step then, and each case moves it
// before the next 500 ms step, which is not fresh. The party is at 100.5 s by then.
TEST_F(PartySyncTest, EachStepTakesOneDecisionAndCarriesItOut) {
  struct Case {
    const char* name;
    Player local;
    std::vector<std::string> ops;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"behind, the party position buffered: seek there and play on", {.at = 95.5}, {"seek 100500"}, "pulled_to_party"},
      {"behind, not buffered: seek 1.5 s ahead and wait paused",
       {.at = 95.5, .buffered = 96},
       {"seek 102000", "pause"},
       "pulled_to_party"},
      {"3 s ahead, not buffered there: wait paused", {.at = 103.5}, {"pause"}, "wait_ahead"},
      {"0.5 s ahead: ease off", {.at = 101.0}, {"rate 0.94"}, "easing"},
      {"0.2 s behind while paused: play", {.at = 100.3, .playing = false}, {"play"}, "followed_play"},
      {"in step: nothing", {.at = 100.5}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    join();
    player({.at = 100});
    startSync();
    EXPECT_EQ(take(), std::vector<std::string>{});
    player(c.local);
    clock->advance(500);
    EXPECT_EQ(take(), c.ops);
    const std::vector<Json> logged = entries();
    if (c.logged) {
      EXPECT_TRUE(named(logged, c.logged).is_object()) << ::testing::PrintToString(names(logged));
    }
    sync.reset();
  }
}

TEST_F(PartySyncTest, EasingEndsOnceTheDriftIsSmallAndAPausedPartyPausesThePlayer) {
  join();
  player({.at = 100});
  startSync();
  player({.at = 101.0});
  clock->advance(500);
  EXPECT_EQ(take(), std::vector<std::string>{"rate 0.94"});
  player({.at = 101.2});  // +0.2 s while easing: keep easing
  clock->advance(500);
  EXPECT_EQ(take(), std::vector<std::string>{});
  player({.at = 101.55});  // +0.05 s: back to the party's rate
  clock->advance(500);
  EXPECT_EQ(take(), std::vector<std::string>{"rate 1.0"});

  // The party pauses at 101.5 s: a state steps at once.
  player({.at = 101.7});
  state(stateJson(2, {{"playing", false}, {"pos", 101.5}, {"at", 6500}}));
  EXPECT_EQ(take(), std::vector<std::string>{"pause"});
  player({.at = 102.5, .playing = false});
  clock->advance(500);
  EXPECT_EQ(take(), (std::vector<std::string>{"seek 101500"}));

  const std::vector<Json> logged = entries();
  EXPECT_EQ(names(logged),
            (std::vector<std::string>{"joined", "easing", "in_step", "followed_pause", "pulled_to_party"}));
  EXPECT_EQ(detail(logged, "easing"), (nlohmann::json{{"drift", -0.5}, {"rate", 0.94}}));
  EXPECT_EQ(detail(logged, "pulled_to_party"),
            (nlohmann::json{{"from", 102.5}, {"to", 101.5}, {"fresh", false}, {"v", 2}}));
}

// The player is stuck where the sync seeked it: no seek follows for 6 s, and the wait is logged once.
TEST_F(PartySyncTest, ASeekThatHasNotLandedIsWaitedForNotRepeated) {
  join();
  player({.at = 100});
  startSync();
  player({.at = 95.5});
  clock->advance(500);
  EXPECT_EQ(take(), std::vector<std::string>{"seek 100500"});
  player({.at = 100.5, .buffering = true});
  clock->advance(4000);
  EXPECT_EQ(take(), std::vector<std::string>{"rate 1.06"});  // catching up, no second seek
  const std::vector<Json> logged = entries();
  const std::vector<std::string> n = names(logged);
  EXPECT_EQ(std::count(n.begin(), n.end(), "pull_wait"), 1);
  EXPECT_EQ(detail(logged, "pull_wait")["loading"], true);
}

TEST_F(PartySyncTest, StepsLeaveAnotherItemAndTheFilmsEndAloneAndSeeksStayInsideTheFilm) {
  join({{"item", {{"contentId", 42}, {"title", "Salt"}, {"kind", "episodic"}, {"season", 1}, {"episode", 2}}}});
  player({.at = 10});
  startSync();
  clock->advance(1000);
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(session->pos, std::nullopt);

  // The party is past the end: a seek lands 250 ms before it; a timeline offset of -20 s never
  // seeks the player before 0.
  state(stateJson(2, {{"playing", false}, {"pos", 3700.0}, {"at", 6000}}));
  EXPECT_EQ(take(), (std::vector<std::string>{"seek 3599750", "pause"}));
  sync.reset();
  state(stateJson(3, {{"playing", false}, {"pos", 5.0}, {"at", 6000}}));
  startSync(20);
  EXPECT_EQ(take(), (std::vector<std::string>{"seek 0", "pause"}));
}

TEST_F(PartySyncTest, AGuestsPauseIsRefusedWithOneNoticeAndThePlayerIsPlayedAgain) {
  join();
  Player p{.at = 100};
  player(p);
  startSync();
  playOn(p, 2000);
  sync->viewerPause();
  player({.at = 102, .playing = false, .wants = false});  // the screen paused the engine
  EXPECT_EQ(session->notice(), "Hana controls playback in this party");
  clock->advance(49);
  EXPECT_EQ(take(), std::vector<std::string>{});
  clock->advance(1);
  EXPECT_EQ(take(), std::vector<std::string>{"play"});
  EXPECT_TRUE(session->state()->playing);

  p = {.at = 102.05};
  playOn(p, 3500);  // the notice has gone; a second refusal within 4 s shows none
  sync->viewerSeeked(200'000);
  EXPECT_EQ(session->notice(), std::nullopt);
  playOn(p, 500);
  sync->viewerRate(1.5);
  EXPECT_EQ(session->notice(), "Hana controls playback in this party");
  EXPECT_EQ(actions(), std::vector<std::string>{});
  EXPECT_EQ(take(), std::vector<std::string>{});

  const std::vector<Json> logged = entries();
  EXPECT_EQ(detail(logged, "control_refused"), (nlohmann::json{{"type", "pause"}, {"control", "host"}}));
  EXPECT_EQ(named(logged, "pause")["kind"], "click");
  EXPECT_EQ(detail(logged, "seek"), (nlohmann::json{{"at", 105.55}, {"to", 200.0}, {"via", "bar"}}));
}

TEST_F(PartySyncTest, AControllersSeekIsSentAndHeldThroughTheOwnWindowThenAnotherMemberSnapsItBack) {
  join({{"control", "everyone"}});
  Player p{.at = 100};
  player(p);
  startSync();
  playOn(p, 2000);
  sync->viewerSeeked(130'000, "skip_intro");
  EXPECT_EQ(actions(), std::vector<std::string>{"seek"});
  EXPECT_EQ(lastAction()["pos"], 130.0);
  player({.at = 150});  // far from the party, yet inside the window nothing pulls it
  clock->advance(3500);
  EXPECT_EQ(take(), std::vector<std::string>{});

  // Hana seeks back to 100 s: the window closes and the player follows.
  const std::int64_t now = session->serverNow();
  state(stateJson(2,
                  {{"control", "everyone"}, {"at", now}, {"last", {{"action", "seek"}, {"by", "host"}, {"at", now}}}}));
  EXPECT_EQ(take(), std::vector<std::string>{"seek 100000"});
  const std::vector<Json> logged = entries();
  EXPECT_EQ(detail(logged, "seek"), (nlohmann::json{{"at", 102.0}, {"to", 130.0}, {"via", "skip_intro"}}));
  EXPECT_EQ(detail(logged, "snap_back"),
            (nlohmann::json{{"wanted", 130.0}, {"pulledTo", 100.0}, {"msAfter", 3500}, {"v", 2}}));
  EXPECT_EQ(named(logged, "snap_back")["kind"], "error");
}

TEST_F(PartySyncTest, AControllersRateAndPlayPauseAreSentUnlessTheRateIsThePartys) {
  join({{"control", "everyone"}});
  player({.at = 100});
  startSync();
  sync->viewerRate(1.0);
  sync->viewerRate(1.25);
  EXPECT_EQ(actions(), (std::vector<std::string>{"rate"}));
  EXPECT_EQ(lastAction()["rate"], 1.25);
  sync->viewerPause();
  EXPECT_EQ(actions(), (std::vector<std::string>{"rate", "pause"}));
  EXPECT_EQ(lastAction()["pos"], 100.0);
  sync->viewerPicked("audio", "eng");
  EXPECT_EQ(detail(entries(), "audio"), (nlohmann::json{{"label", "eng"}, {"at", 100.0}}));
}

TEST_F(PartySyncTest, APauseFromOutsideTheControlsIsSentAfterItsCheckUnlessThePlayerJumped) {
  join({{"control", "everyone"}});
  Player p{.at = 100, .playing = false};
  player(p);
  startSync();
  EXPECT_EQ(take(), std::vector<std::string>{"play"});
  p.playing = true;  // the first play is only noted
  playOn(p, 2000);
  player({.at = 102, .playing = false, .wants = false});  // a media key
  clock->advance(699);
  EXPECT_EQ(actions(), std::vector<std::string>{});
  clock->advance(1);
  EXPECT_EQ(actions(), std::vector<std::string>{"pause"});
  EXPECT_EQ(lastAction()["pos"], 102.0);

  // The party plays on; the player pauses with a jump: a seek, not a pause.
  sync->quietFor();
  clock->advance(5000);
  state(stateJson(2, {{"control", "everyone"}, {"at", session->serverNow()}, {"pos", 102.0}}));
  p = {.at = 102};
  playOn(p, 2000);
  player({.at = 104, .playing = false, .wants = false});
  player({.at = 110, .playing = false, .wants = false});
  clock->advance(700);
  EXPECT_EQ(actions(), std::vector<std::string>{"pause"});
  const std::vector<std::string> logged = names(entries());
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "pause_outside_controls"), 1);
}

TEST_F(PartySyncTest, AStallIsReportedAfter700MsAndReadinessOnceAVersionDuringAHold) {
  join();
  player({.at = 100});
  startSync();
  player({.at = 100.3, .buffering = true});
  clock->advance(600);
  player({.at = 100.4});  // recovered in time: nothing sent
  clock->advance(300);
  EXPECT_EQ(actions(), std::vector<std::string>{});

  player({.at = 101, .buffering = true});
  clock->advance(700);
  EXPECT_EQ(actions(), std::vector<std::string>{"buffering"});
  EXPECT_TRUE(session->buffering);
  clock->advance(300);
  player({.at = 101});
  EXPECT_EQ(actions(), (std::vector<std::string>{"buffering", "ready"}));
  EXPECT_FALSE(session->buffering);

  // A hold for this member: "ready" once for the version, near the held position only.
  state(stateJson(2, {{"pos", 120.0}, {"at", 7000}, {"hold", {{"until", 99999}, {"users", {"me"}}}}}));
  player({.at = 120});
  clock->advance(1500);
  state(stateJson(3, {{"pos", 101.0}, {"at", 8500}, {"hold", {{"until", 99999}, {"users", {"me"}}}}}));
  player({.at = 101});
  clock->advance(1500);
  state(stateJson(4, {{"pos", 200.0}, {"at", 10000}, {"hold", {{"until", 99999}, {"users", {"me"}}}}}));
  clock->advance(1000);
  EXPECT_EQ(actions(), (std::vector<std::string>{"buffering", "ready", "ready", "ready"}));

  const std::vector<Json> logged = entries();
  EXPECT_EQ(detail(logged, "buffering"), (nlohmann::json{{"at", 101.0}}));
  EXPECT_EQ(detail(logged, "buffering_over"), (nlohmann::json{{"ms", 300}}));
}

// A guest's refusal (its 50 ms step), a stall and a play/pause check are all
// waiting when the sync stops: none of them reaches the player or the party.
TEST_F(PartySyncTest, StopEndsEveryTimerAndListener) {
  join();
  Player p{.at = 100};
  player(p);
  startSync();
  playOn(p, 2000);
  take();
  player({.at = 102, .playing = false, .buffering = true});
  sync->viewerPause();
  sync->stop();
  clock->advance(5000);
  state(stateJson(2, {{"pos", 10.0}, {"at", 7000}, {"last", {{"action", "seek"}, {"by", "host"}, {"at", 7000}}}}));
  player({.at = 102, .playing = true});
  player({.at = 102, .playing = false});
  clock->advance(1000);
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(actions(), std::vector<std::string>{});
  EXPECT_FALSE(session->buffering);
  sync.reset();
  state(stateJson(3));
}

// The stream player screen's join, as the wiring room fills it: the screen's
// side is played by hand here.
class StreamPartyJoinTest : public PartySyncTest {
 protected:
  void SetUp() override {
    PartySyncTest::SetUp();
    wiring::watchParty(fills);
    PartyPlaySlots::follow = [this] { ++follows; };
    PartyPlaySlots::replay = [this] { ++replays; };
  }
  void TearDown() override {
    if (link.stop) link.stop();
    fills.clear();
    PartySyncTest::TearDown();
  }
  StreamPartyLink joinAs(std::optional<std::int64_t> contentId, std::optional<SeasonEpisode> place = std::nullopt) {
    return StreamScreenHooks::joinParty(
        StreamPartyJoin{.contentId = contentId,
                        .place = place,
                        .label = "S1 E3",
                        .engine = engine,
                        .closeForParty = [this] { ++closes; },
                        .locked = &locked,
                        .showing = [] { return true; },
                        .captionLines = [] { return std::vector<std::string>{"<i>Run</i>"}; },
                        .rebuild = [this] { ++rebuilds; }});
  }

  base::Subscriptions fills;
  base::Value<bool> locked{false};
  StreamPartyLink link;
  int closes = 0, follows = 0, replays = 0, rebuilds = 0;
};

TEST_F(StreamPartyJoinTest, OnlyTheLivePartysTitleOrTheOneBeingLaunchedJoinsAndThenTheSyncSteersTheEngine) {
  join({{"control", "everyone"}});
  EXPECT_FALSE(joinAs(42).stop);  // no live party in the process
  PartyPlaySlots::setParty(session);
  EXPECT_FALSE(joinAs(std::nullopt).stop);
  EXPECT_FALSE(joinAs(43).stop);
  PartyPlaySlots::launchingTitle = 43;
  StreamPartyLink launched = joinAs(43);
  ASSERT_TRUE(launched.stop);
  launched.stop();

  player({.at = 90});
  link = joinAs(42);
  ASSERT_TRUE(link.stop);
  EXPECT_TRUE(link.canControl());
  EXPECT_TRUE(base::runUntil([&] { return host.seeks == std::vector<std::int64_t>{100'000}; }));
  link.viewerSeeked(130'000, "bar");
  EXPECT_EQ(actions(), std::vector<std::string>{"seek"});
  EXPECT_EQ(closes, 0);
}

TEST_F(StreamPartyJoinTest, TheLockDuckingAndMomentsReachTheSessionUntilTheScreenStops) {
  join();
  PartyPlaySlots::setParty(session);
  player({.at = 100});
  link = joinAs(42);
  ASSERT_TRUE(link.stop);
  EXPECT_FALSE(link.canControl());

  locked.set(true);
  EXPECT_TRUE(session->voice().locked());
  locked.set(false);
  EXPECT_FALSE(session->voice().locked());

  ASSERT_TRUE(session->voice().onDuck);
  session->voice().onDuck(0.3);
  EXPECT_TRUE(base::runUntil([&] { return host.called("volume"); }));
  EXPECT_DOUBLE_EQ(engine->boost().duck, 0.3);

  // A moment picture: a frame 1280 wide is asked for (the fake engine has none to give).
  ASSERT_TRUE(session->momentShot && session->momentLight);
  EXPECT_EQ(base::runUntil(session->momentShot()), std::nullopt);
  EXPECT_TRUE(host.called("frame"));
  host.calls.clear();
  player({.at = 96});  // 4 s from the party: not the party's moment
  EXPECT_EQ(base::runUntil(session->momentShot()), std::nullopt);
  EXPECT_FALSE(host.called("frame"));

  locked.set(true);
  link.stop();
  link = {};
  EXPECT_FALSE(session->voice().locked());
  EXPECT_FALSE(session->voice().onDuck);
  EXPECT_FALSE(session->momentShot);
  EXPECT_FALSE(session->momentLight);
}

TEST_F(StreamPartyJoinTest, TheScreenClosesForTheEndANewTitleOrARejoinAndFollowsThePartyAfterward) {
  join();
  PartyPlaySlots::setParty(session);
  player({.at = 100});
  link = joinAs(42);
  state(stateJson(2, {{"item", {{"contentId", 43}, {"title", "Pepper"}}}}));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(follows, 1);
  state(stateJson(3, {{"status", "ended"}}));
  EXPECT_EQ(closes, 1);  // once only
  link.stop();

  join();
  PartyPlaySlots::setParty(session);
  link = joinAs(42);
  state(stateJson(2, {{"status", "ended"}}));
  EXPECT_EQ(session->phase(), PartyPhase::ended);
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(follows, 1);
  link.stop();

  join();
  PartyPlaySlots::setParty(session);
  link = joinAs(42);
  base::runUntil(session->start());
  EXPECT_EQ(closes, 3);
  EXPECT_EQ(replays, 1);
}

TEST_F(StreamPartyJoinTest, AControllerOnAnotherEpisodeMakesItThePartysAndAGuestFollowsTheParty) {
  const Json episode2{{"contentId", 42}, {"title", "Salt"}, {"kind", "episodic"}, {"season", 1}, {"episode", 2}};
  join({{"control", "everyone"}, {"item", episode2}});
  PartyPlaySlots::setParty(session);
  link = joinAs(42, SeasonEpisode{1, 3});
  ASSERT_TRUE(link.stop);
  EXPECT_EQ(actions(), std::vector<std::string>{"item"});
  const Json sent = lastAction();
  EXPECT_EQ(sent["pos"], 0.0);
  EXPECT_EQ(sent["item"]["season"], 1);
  EXPECT_EQ(sent["item"]["episode"], 3);
  session->flash("Hana joined");  // the session changes before the service's next state
  EXPECT_EQ(closes, 0);
  Json episode3 = episode2;
  episode3["episode"] = 3;
  state(stateJson(2, {{"control", "everyone"}, {"item", episode3}}));
  EXPECT_EQ(closes, 0);
  link.stop();

  // A refused announcement leaves the party on its episode, and the screen follows it.
  join({{"control", "everyone"}, {"item", episode2}});
  PartyPlaySlots::setParty(session);
  svc.on("POST", "/svc/api/watch-party/P1/action").status(400).json({{"message", "Not now"}});
  link = joinAs(42, SeasonEpisode{1, 3});
  EXPECT_TRUE(base::runUntil([&] { return closes == 1; }, 5000));
  EXPECT_EQ(follows, 1);
  link.stop();

  // A guest on episode 3 while the party plays episode 2: closes and follows.
  join({{"item", episode2}});
  PartyPlaySlots::setParty(session);
  link = joinAs(42, SeasonEpisode{1, 3});
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(follows, 2);
}

}  // namespace
}  // namespace bl::party
