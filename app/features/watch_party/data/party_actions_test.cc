// The session's actions, own-action window, announcements and reactions, on the
// loopback service and the fake clock (the service's clock reads 5000 at the start).
#include <gtest/gtest.h>

#include "features/watch_party/data/party_test_fixture.h"

namespace bl::party {
namespace {

using base::Json;

Json member(const char* id, const char* name) { return partyMember(id, name); }
Json stateJson(std::int64_t v, Json extra = Json::object()) { return partyState(v, std::move(extra)); }

class PartyActionsTest : public PartyServiceTest {
 protected:
  // The wait for one event client matters: the tests send their events straight away, and a
  // session not yet connected would have no stream to read them from.
  void SetUp() override {
    PartyServiceTest::SetUp();
    joinWith(stateJson(1));
    EXPECT_TRUE(base::runUntil([&] { return events->clients() == 1; }, 5000));
  }
  // Sends a state event and waits until the session holds its version. The version must differ
  // from the one already held, or the wait would end at once, before the new state is read. A
  // failed assertion here leaves this helper, not the calling test.
  void state(const Json& s) {
    const std::int64_t v = s["v"];
    events->send(s.dump(), "state");
    ASSERT_TRUE(base::runUntil([&] { return session->state()->v == v; }, 5000));
  }
  bool act(const char* type, ActOptions o = {}) { return base::runUntil(session->act(type, o)); }
  // Reads the body of the latest action request, so at least one action must have been sent
  // before.
  std::string lastAction() { return svc.requests("POST", "/svc/api/watch-party/P1/action").back().body; }
};

TEST_F(PartyActionsTest, SteeringChangesTheStateAtOnceAndSendsOnlyWhatWasGiven) {
  clock->advance(3000);
  // The task is kept rather than run to its end, so the next checks see the state before the
  // service's answer is waited for. The clock went from 5000 to 8000, which is the new stamp, and
  // the position is frozen where the party had got to by then.
  auto pausing = session->act("pause");
  EXPECT_FALSE(session->state()->playing);
  EXPECT_DOUBLE_EQ(session->state()->pos, 103);
  EXPECT_EQ(session->state()->at, 8000);
  EXPECT_GT(session->ownUntil(), 0);
  EXPECT_TRUE(base::runUntil(pausing));
  EXPECT_EQ(lastAction(), R"({"tab":")" + session->tab + R"(","type":"pause"})");

  // The hold lasts until 99999, far past the clock's 8000, so the party stands at 50 although it
  // is playing. The pause must keep that 50 and drop the hold.
  state(stateJson(2, {{"hold", {{"until", 99999}}}, {"playing", true}, {"pos", 50.0}}));
  act("pause");
  EXPECT_DOUBLE_EQ(session->state()->pos, 50);
  EXPECT_FALSE(session->state()->hold);
  act("seek", {.pos = 70.0});
  EXPECT_DOUBLE_EQ(session->state()->pos, 70);
  EXPECT_EQ(lastAction(), R"({"tab":")" + session->tab + R"(","type":"seek","pos":70.0})");
  EXPECT_DOUBLE_EQ(session->partyPos(), 70);  // paused: the same whatever the time
  clock->advance(10000);
  EXPECT_DOUBLE_EQ(session->partyPos(), 70);
}

TEST_F(PartyActionsTest, ARefusedActionIsToldExceptReadinessAndAnotherTabEndsTheSession) {
  svc.on("POST", "/svc/api/watch-party/P1/action").status(400).json({{"message", "Not now"}});
  EXPECT_FALSE(act("ready"));
  // A refused "ready" returns false like the refused seek below, but leaves no notice.
  EXPECT_EQ(session->notice(), std::nullopt);
  EXPECT_FALSE(act("seek", {.pos = 10.0}));
  EXPECT_EQ(session->notice(), "Not now");
  // The refusal also leaves no own-action window open.
  EXPECT_EQ(session->ownUntil(), 0);
  // A notice stays for 3500 ms: it is still there after 3499 and gone one millisecond later.
  clock->advance(3499);
  EXPECT_EQ(session->notice(), "Not now");
  clock->advance(1);
  EXPECT_EQ(session->notice(), std::nullopt);

  // Status 409 is not handled like the 400 above: it stops the session, and the service's message
  // is not shown as a notice.
  svc.on("POST", "/svc/api/watch-party/P1/action").status(409).json({{"message", "Playing in another tab"}});
  EXPECT_FALSE(act("play"));
  EXPECT_EQ(session->phase(), PartyPhase::superseded);
  EXPECT_TRUE(session->stopped());
  EXPECT_EQ(session->notice(), std::nullopt);
}

TEST_F(PartyActionsTest, TheOwnActionWindowClosesWhenTheServiceHasSeenItOrAnotherSteered) {
  // Every row is the last action of a state that arrives after an own pause. The clock reads 10000
  // to 25000 during the loop, so a stamp of 99000 lies after the pause and 1000 before it. A late
  // stamp alone is not enough to close the window, as the pick row shows.
  const struct {
    const char* what;
    Json last;
    bool closes;
  } cases[] = {
      {"another member pressed play later", {{"action", "play"}, {"by", "host"}, {"at", 99000}}, true},
      {"the echo of the own pause", {{"action", "pause"}, {"by", "me"}, {"at", 99000}}, true},
      {"an unrelated action", {{"action", "pick:host"}, {"by", "host"}, {"at", 99000}}, false},
      {"another's play from before", {{"action", "play"}, {"by", "host"}, {"at", 1000}}, false},
  };
  // Starts above the version 1 of the join and grows with each row, because state() waits for a
  // version it has not seen.
  std::int64_t v = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock->advance(5000);
    act("pause");
    // Without this check a window that never opened would pass for one that closed.
    ASSERT_GT(session->ownUntil(), 0);
    state(stateJson(++v, {{"last", c.last}}));
    EXPECT_EQ(session->ownUntil() == 0, c.closes);
  }
}

TEST_F(PartyActionsTest, AnnouncementsNameWhoDidWhatOnce) {
  auto lastBy = [](const char* action, const char* by, std::int64_t at) {
    return Json{{"last", {{"action", action}, {"by", by}, {"at", at}}}};
  };
  state(stateJson(2, lastBy("pause", "host", 10)));
  EXPECT_EQ(session->notice(), "Hana paused");
  clock->advance(3500);
  // A new version with the same last action, still stamped 10. The first notice has run out by
  // now, so an empty notice proves that the pause was not announced a second time.
  state(stateJson(3, lastBy("pause", "host", 10)));
  EXPECT_EQ(session->notice(), std::nullopt);
  Json passed = lastBy("host_passed", "host", 20);
  passed["hostId"] = "me";
  state(stateJson(4, passed));
  EXPECT_EQ(session->notice(), "You is the host now");
  state(stateJson(5, lastBy("host_away", "zed", 30)));
  EXPECT_EQ(session->notice(), "Someone lost connection \u2014 waiting for them");
  // This state brings both a new play and two new members; the notice tells of the joining.
  Json four = stateJson(6, lastBy("play", "host", 40));
  four["members"].push_back(member("a", "Ana"));
  four["members"].push_back(member("b", "Ben"));
  state(four);
  EXPECT_EQ(session->notice(), "Ana, Ben joined");
  // The notice uses the item's label, S1E2, in preference to its title.
  Json item = lastBy("item", "host", 50);
  item["item"] = {{"contentId", 9}, {"title", "Dune"}, {"label", "S1E2"}};
  state(stateJson(7, item));
  EXPECT_EQ(session->notice(), "Hana started S1E2");
}

TEST_F(PartyActionsTest, ReactionsFloatAtMostTwentyFourForThreeSecondsAndTheOwnEchoFloatsNothing) {
  // Ids count from 1, so with 25 reactions and room for 24 the first one is dropped and id 2 is at
  // the front.
  for (int i = 0; i < 25; ++i) session->react("🔥");
  EXPECT_EQ(session->floating().size(), 24u);
  EXPECT_EQ(session->floating().front().id, 2);
  EXPECT_EQ(session->floating().front().name, "You");
  for (const auto& f : session->floating()) {
    EXPECT_GE(f.x, 0.15);
    EXPECT_LE(f.x, 0.85);
  }
  clock->advance(3200);
  EXPECT_TRUE(session->floating().empty());
  // The own echo goes out first. Once the host's reaction floats, the echo has been read too, so a
  // size of one shows that it added nothing.
  events->send(R"({"userId":"me","emoji":"👍","name":"Me"})", "reaction");
  events->send(R"({"userId":"host","emoji":"😂","name":"Hana","color":"#102030"})", "reaction");
  ASSERT_TRUE(base::runUntil([&] { return !session->floating().empty(); }, 5000));
  ASSERT_EQ(session->floating().size(), 1u);
  EXPECT_EQ(session->floating()[0].emoji, "😂");
  // The six-digit colour gets full opacity, FF, in front.
  EXPECT_EQ(session->floating()[0].color, ui::Color(0xFF102030));
  // The limit on floating reactions does not limit sending: all 25 are posted.
  EXPECT_TRUE(base::runUntil([&] { return svc.requests("POST", "/svc/api/watch-party/P1/react").size() == 25; }, 5000));
}

TEST_F(PartyActionsTest, WhoMaySteerAndPick) {
  EXPECT_FALSE(session->canControl());
  EXPECT_TRUE(session->canPick());
  EXPECT_FALSE(session->isHost());
  // The two rights are independent: this state grants steering to a member who is not the host and
  // takes picking away.
  state(stateJson(2, {{"control", "everyone"}, {"pick", "host"}}));
  EXPECT_TRUE(session->canControl());
  EXPECT_FALSE(session->canPick());
  EXPECT_EQ(session->colorOf("nobody"), fallbackColor("nobody"));
}

}  // namespace
}  // namespace bl::party
