// The party session against the loopback fake service, on the fake clock.
#include "features/watch_party/data/party_session.h"

#include <gtest/gtest.h>

#include "features/watch_party/data/party_test_fixture.h"

namespace bl::party {
namespace {

using base::Json;

// Every member made here is present; only the host flag varies.
Json member(const char* id, const char* name, bool host = false) {
  return {{"id", id}, {"name", name}, {"present", true}, {"host", host}};
}

// Keys in extra replace whole top-level values. Passing members swaps the entire list and does not
// add to the default two.
Json stateJson(std::int64_t v, Json extra = Json::object()) {
  Json s{{"id", "p1"},
         {"v", v},
         {"status", "live"},
         {"hostId", "host"},
         {"item", {{"contentId", 42}, {"title", "Salt"}}},
         {"members", Json::array({member("me", "Me"), member("host", "Hana", true)})}};
  for (auto& [k, val] : extra.items()) s[k] = val;
  return s;
}

class PartySessionTest : public PartyServiceTest {
 protected:
  // The defaults let a session join at version 1 with voice unavailable. A test that needs another
  // answer sets the route again.
  void SetUp() override {
    PartyServiceTest::SetUp();
    svc.on("GET", "/svc/api/watch-party/available").json({{"voice", false}});
    svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", stateJson(1)}});
  }

  // Returns when the join has succeeded or failed. The event stream may still be opening then, so
  // tests that send events wait for streamOpen as well.
  void startSession() {
    session = PartySession::create("P1", "me");
    base::runUntil(session->start());
  }
  // Both sides must agree: the service counts a client, and the session has taken in the answer.
  // The count alone could be true a moment too early.
  bool streamOpen(int n = 1) {
    return base::runUntil([&] { return events->clients() >= n && session->connected(); }, 5000);
  }
  void send(const Json& data, const char* name) { events->send(data.dump(), name); }
  bool until(const std::function<bool()>& f) { return base::runUntil(f, 5000); }
  // Entries are uploaded in batches, so the names of all requests are joined into one list. An
  // entry still waiting in the session does not show up here.
  std::vector<std::string> logged() {
    std::vector<std::string> names;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/log")) {
      const nlohmann::json body = r.json();
      for (const auto& e : body["events"]) names.push_back(e["name"].get<std::string>());
    }
    return names;
  }
  std::size_t requests(const char* method, const char* path) {
    return svc.requests(method, std::string("/svc/api/watch-party/P1") + path).size();
  }
};

// Follows one session from its join to its end, and checks that the version rule holds while live
// and is lifted after the end.
TEST_F(PartySessionTest, JoinsFollowsStatesAndIgnoresOlderVersionsWhileLive) {
  startSession();
  EXPECT_EQ(session->phase(), PartyPhase::live);
  EXPECT_EQ(session->joins(), 1);
  EXPECT_EQ(svc.requests("GET", "/svc/api/watch-party/clock").size(), 3u);
  EXPECT_TRUE(session->clock().known());
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/join").at(0).json(), (nlohmann::json{{"tab", session->tab}}));
  ASSERT_TRUE(streamOpen());
  EXPECT_EQ(svc.requests("GET", "/svc/api/watch-party/P1/events").at(0).param("tab"), session->tab);

  int heard = 0;
  auto unlisten = session->onState([&] { ++heard; });
  // Version 4 arrives after 5 and is dropped, so three events reach the listener twice, for 5 and
  // 6.
  for (int v : {5, 4, 6}) send(stateJson(v), "state");
  ASSERT_TRUE(until([&] { return session->state()->v == 6; }));
  EXPECT_EQ(heard, 2);
  // Removed before the final states, which is why the count is still 2 at the end of the test.
  unlisten();
  send(stateJson(9, {{"status", "ended"}, {"endedReason", "host"}}), "state");
  ASSERT_TRUE(until([&] { return session->phase() == PartyPhase::ended; }));
  EXPECT_TRUE(session->stopped());
  // Ended: an older version applies again.
  base::runUntil(session->refresh());
  // Version 3 is below the 9 already held and would be ignored in a live party.
  svc.on("GET", "/svc/api/watch-party/P1/state").json({{"state", stateJson(3, {{"status", "ended"}})}});
  base::runUntil(session->refresh());
  EXPECT_EQ(session->state()->v, 3);
  EXPECT_EQ(heard, 2);
}

// The two 403 cases differ only in their message, so the text decides between being removed and a
// plain error.
TEST_F(PartySessionTest, AFailedJoinNamesItsEnd) {
  const struct {
    int status;
    const char* message;
    PartyPhase phase;
  } cases[] = {
      {403, "You were removed from this party", PartyPhase::kicked},
      {403, "Not invited", PartyPhase::error},
      {410, "Gone", PartyPhase::ended},
      {404, "Missing", PartyPhase::ended},
      {500, "Oops", PartyPhase::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    svc.on("POST", "/svc/api/watch-party/P1/join").status(c.status).json({{"message", c.message}});
    startSession();
    EXPECT_EQ(session->phase(), c.phase);
    EXPECT_EQ(session->joins(), 0);
    // For the 500 the shown text is not compared with the service's message.
    if (c.status < 500) {
      EXPECT_EQ(session->errorText(), c.message);
    }
    session->dispose();
  }
  // Each of the five sessions logs one entry, and disposing it sends that entry without moving the
  // clock.
  EXPECT_TRUE(until([&] { return logged().size() == 5; }));
  EXPECT_EQ(logged().front(), "join_failed");
}

TEST_F(PartySessionTest, ADroppedStreamIsRetriedOnTheLadder) {
  // The first three attempts fail and the fourth opens a stream, so the waits grow to 8 s before
  // the first success.
  events = &svc.on("GET", "/svc/api/watch-party/P1/events")
                .status(503)
                .then()
                .status(503)
                .then()
                .status(503)
                .then()
                .events();
  startSession();
  // Checks a wait from both sides. For 2000 the clock moves 1999 ms and no new request may come
  // within 30 ms of real time; one more millisecond must bring it.
  auto retriedAfter = [&](std::int64_t ms) {
    EXPECT_TRUE(until([&] { return session->retryPending(); }));
    // Counted before the clock moves, so only requests made by this retry are compared.
    const std::size_t n = requests("GET", "/events");
    clock->advance(ms - 1);
    base::drainLoop();
    const bool early = base::runUntil([&] { return requests("GET", "/events") > n; }, 30);
    clock->advance(1);
    return !early && until([&] { return requests("GET", "/events") > n; });
  };
  EXPECT_TRUE(retriedAfter(2000));
  EXPECT_TRUE(retriedAfter(4000));
  EXPECT_TRUE(retriedAfter(8000));
  ASSERT_TRUE(streamOpen());
  events->close();
  EXPECT_TRUE(retriedAfter(2000));  // a 200 answer started the count again
  ASSERT_TRUE(streamOpen());
  svc.on("GET", "/svc/api/watch-party/P1/events").status(503);
  events->close();
  // After 16 s the wait stays at 30 s, and the repeats show that the session does not give up.
  for (std::int64_t ms : {2000, 4000, 8000, 16000, 30000, 30000, 30000}) EXPECT_TRUE(retriedAfter(ms)) << ms;
  session->dispose();
  EXPECT_TRUE(until([&] {
    auto names = logged();
    // Down at the start, after each close; back after each 200 answer.
    return std::count(names.begin(), names.end(), "stream_dropped") == 3 &&
           std::count(names.begin(), names.end(), "stream_back") == 2;
  }));
}

TEST_F(PartySessionTest, ByeReopensAtOnceAndEndingEventsStopTheSession) {
  startSession();
  ASSERT_TRUE(streamOpen());
  // The clock does not move before the second request, so the reopening cannot come from the retry
  // timer.
  send(Json::object(), "bye");
  ASSERT_TRUE(until([&] { return requests("GET", "/events") == 2; }));
  ASSERT_TRUE(streamOpen());
  send(Json::object(), "chat");
  send(Json::object(), "chat");
  ASSERT_TRUE(until([&] { return session->chatCount() == 2; }));
  // The presence list replaces the members: the host disappears and x takes the second place.
  send(Json::array({member("me", "Me"), member("x", "Xu")}), "presence");
  ASSERT_TRUE(until([&] { return session->state()->members.size() == 2 && session->state()->members[1].id == "x"; }));
  EXPECT_EQ(session->notice(), std::nullopt);  // presence announces nothing
  send(Json::object(), "kicked");
  ASSERT_TRUE(until([&] { return session->phase() == PartyPhase::kicked; }));
  EXPECT_FALSE(session->connected());
  // The service notices a closed connection when it writes, so each round sends an event stream
  // comment, which carries no event, and then looks again.
  EXPECT_TRUE(until([&] { return events->clients() == 0 || (events->sendRaw(":\n"), false); }));
  session->dispose();
  EXPECT_TRUE(until([&] {
    auto names = logged();
    // A bye is logged as a renewal and must not count as a drop.
    return std::find(names.begin(), names.end(), "removed_by_host") != names.end() &&
           std::find(names.begin(), names.end(), "stream_renewed") != names.end() &&
           std::find(names.begin(), names.end(), "stream_dropped") == names.end();
  }));
}

TEST_F(PartySessionTest, HeartbeatsEveryFifteenSecondsAndTheirAnswersDecide) {
  startSession();
  ASSERT_TRUE(streamOpen());
  // Set before the clock moves, so that the first beat carries it.
  session->pos = 12.5;
  clock->advance(15000);
  ASSERT_TRUE(until([&] { return requests("POST", "/heartbeat") == 1; }));
  // Compared as text, so the order of the keys and the form of the numbers matter too.
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/heartbeat").at(0).body,
            R"({"tab":")" + session->tab + R"(","buffering":false,"pos":12.5,"v":1,"voice":false})");

  // Two failures followed by a good answer, which also brings a newer state.
  svc.on("POST", "/svc/api/watch-party/P1/heartbeat")
      .status(500)
      .then()
      .status(500)
      .then()
      .json({{"status", "live"}, {"member", true}, {"looking", 2}, {"state", stateJson(4)}});
  // Waits for each beat before moving the clock again, so they arrive one at a time. The count
  // includes the first beat above, hence 2 to 4.
  for (int i = 2; i <= 4; ++i) {
    clock->advance(15000);
    ASSERT_TRUE(until([&] { return requests("POST", "/heartbeat") == static_cast<std::size_t>(i); }));
  }
  ASSERT_TRUE(until([&] { return session->looking() == 2 && session->state()->v == 4; }));

  // Lets the log's delay pass so that its entries are uploaded. Two failed beats in a row give a
  // single entry.
  clock->advance(PartyLog::kDelayMs);
  EXPECT_TRUE(until([&] {
    auto names = logged();
    return std::count(names.begin(), names.end(), "heartbeat_failed") == 1 &&
           std::count(names.begin(), names.end(), "heartbeat_back") == 1;
  })) << testing::PrintToString(logged());
  for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/log")) {
    const nlohmann::json body = r.json();
    for (const auto& e : body["events"])
      if (e["name"] == "heartbeat_back") {
        // The recovery entry carries the number of beats that failed before it.
        EXPECT_EQ(e["detail"]["failed"], 2);
      }
  }

  // A beat answered with 404 ends the party for this session, without any event from the stream.
  svc.on("POST", "/svc/api/watch-party/P1/heartbeat").status(404);
  session->beat();
  ASSERT_TRUE(until([&] { return session->phase() == PartyPhase::ended; }));
  EXPECT_TRUE(session->stopped());
  const std::size_t beats = requests("POST", "/heartbeat");
  // Four heartbeat intervals pass, and none may bring another request.
  clock->advance(60000);
  base::drainLoop();
  EXPECT_EQ(requests("POST", "/heartbeat"), beats);
}

TEST_F(PartySessionTest, AHeartbeatSayingTheViewerIsNoMemberRejoins) {
  startSession();
  ASSERT_TRUE(streamOpen());
  // The party is still live but no longer counts the viewer, so the session joins again instead of
  // ending.
  svc.on("POST", "/svc/api/watch-party/P1/heartbeat").json({{"status", "live"}, {"member", false}});
  session->beat();
  ASSERT_TRUE(until([&] { return session->joins() == 2; }));
  EXPECT_EQ(session->phase(), PartyPhase::live);
  session->dispose();
  EXPECT_TRUE(until([&] {
    auto names = logged();
    return std::count(names.begin(), names.end(), "rejoined") == 1;
  }));
}

// Hiding must report the viewer away and upload the waiting log entry without moving the clock.
// Coming back must send a beat and reopen the stream.
TEST_F(PartySessionTest, HiddenTellsAwayAndShownBeatsAndReopensADroppedStream) {
  startSession();
  ASSERT_TRUE(streamOpen());
  session->log("sync", "queued");
  AppLifecycle::set("resumed");
  AppLifecycle::set("hidden");
  ASSERT_TRUE(until([&] { return requests("POST", "/away") == 1 && !logged().empty(); }));
  svc.on("GET", "/svc/api/watch-party/P1/events").status(503);
  events->close();
  ASSERT_TRUE(until([&] { return !session->connected(); }));
  // The stream would succeed again, but the clock stands still and the retry keeps waiting, so the
  // new request must come from the return to the foreground.
  svc.on("GET", "/svc/api/watch-party/P1/events").events();
  const std::size_t opened = requests("GET", "/events");
  AppLifecycle::set("resumed");
  ASSERT_TRUE(until([&] { return requests("POST", "/heartbeat") == 1 && requests("GET", "/events") > opened; }));
}

TEST_F(PartySessionTest, AStateWithoutTheViewerRejoinsWithoutAnnouncing) {
  startSession();
  ASSERT_TRUE(streamOpen());
  // The state also names a new play by the host, which would normally raise a notice. Because the
  // viewer is missing from the members, the session rejoins and stays silent.
  send(stateJson(2, {{"members", Json::array({member("host", "Hana", true)})},
                     {"last", {{"action", "play"}, {"by", "host"}, {"at", 10}}}}),
       "state");
  ASSERT_TRUE(until([&] { return session->joins() == 2; }));
  EXPECT_EQ(session->notice(), std::nullopt);
}

// Covers two ways of never having joined: a join that failed and then a leave, and a session
// disposed before it was started.
TEST_F(PartySessionTest, LeaveAndDisposeOfASessionThatNeverJoinedStillPost) {
  svc.on("POST", "/svc/api/watch-party/P1/join").status(500);
  startSession();
  base::runUntil(session->leave());
  EXPECT_EQ(requests("POST", "/leave"), 1u);
  auto other = PartySession::create("P1", "me");
  other->dispose();
  EXPECT_TRUE(until([&] { return requests("POST", "/away") == 1; }));
}

// Checks the length and the alphabet, and that two calls differ.
TEST(PartySessionTab, SixteenBase36CharactersNewEachTime) {
  const std::string a = PartySession::makeTab(), b = PartySession::makeTab();
  EXPECT_NE(a, b);
  for (const auto& t : {a, b}) {
    EXPECT_EQ(t.size(), 16u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  }
}

}  // namespace
}  // namespace bl::party
