// The connected TV's event stream through the live server: reports, presence, the
// reconnect ladder, the lifecycle's away rule, the offline and idle limits, watch
// parties, markers and posters.
#include "core/api/api_exception.h"
#include "features/cast/data/cast_controller.h"
#include "features/cast/data/cast_test_fixture.h"

namespace bl {
namespace {

using base::Json;

// Gives each test a controller and an idle, online TV "den" whose event stream the test feeds by
// hand. The tests connect on their own, since several change the stream's answer first.
class CastEventsTest : public CastTest {
 protected:
  void SetUp() override {
    CastTest::SetUp();
    make();
    stream = &svc.on("GET", "/svc/api/cast/devices/den/events").events();
    tvs(Json::array({device("den", "Den", true, kIdle)}));
    // Commands are answered with seq 12, so reports with seq 11 count as older than a press and
    // those with 12 as caught up.
    svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 12}});
  }
  // Call this before say(), so that a client is there to receive the event. A failed ASSERT in
  // here leaves just this helper, not the calling test.
  void opened(int clients = 1) {
    ASSERT_TRUE(base::runUntil([&] { return stream->hasClients(clients); }));
  }
  void say(const Json& data, const char* name) { stream->send(data.dump(), name); }
  // Runs the loop until the controller heard what was sent.
  void heardThat(const std::function<bool()>& done) { ASSERT_TRUE(base::runUntil(done)); }
  // Counts requests, so refused opens are included; the ladder test relies on that.
  int opens() { return static_cast<int>(svc.requests("GET", "/svc/api/cast/devices/den/events").size()); }

  // An empty report: the TV has a state but no contentId, which reads as idle.
  static inline const Json kIdle = Json::object();
  fake::EventStream* stream = nullptr;
};

// Follows one pause from press to acknowledgement, with a service clock that runs 60 s ahead of
// the local one.
TEST_F(CastEventsTest, ReportsAndPressesMeetBySeq) {
  connectTo("den");
  opened();
  const std::int64_t serviceNow = clock->wallMs() + 60'000;
  // The hello's "now" teaches the controller the offset between the clocks. Without it the
  // report's "at" would lie in the local future and the position would stand still.
  say({{"now", serviceNow}, {"device", {{"name", "Den TV"}, {"online", true}}}}, "hello");
  heardThat([&] { return controller->tv()->name == "Den TV"; });
  say({{"contentId", 42}, {"position", 100}, {"duration", 1000}, {"seq", 11}, {"at", serviceNow}}, "state");
  heardThat([&] { return controller->state() && controller->state()->contentId; });
  EXPECT_EQ(controller->phase(), RemotePhase::playing);
  clock->advance(2'000);
  // 100 from the report plus 2 s of playing on the service clock.
  EXPECT_EQ(controller->view()->position, 102);  // on the service clock

  EXPECT_TRUE(base::runUntil(controller->send(CastPress{"pause"})));
  // Seq 11 is older than the press with seq 12, so the pause stays on top and keeps the position
  // at the 102 it froze, not the 103 reported here.
  say({{"contentId", 42}, {"position", 103}, {"duration", 1000}, {"seq", 11}, {"at", serviceNow + 3'000}}, "state");
  settle();
  EXPECT_TRUE(controller->view()->paused);
  EXPECT_EQ(controller->view()->position, 102);
  // Seq 12 acknowledges the pause. The entry goes, and the reported 90 shows as it is, since a
  // paused report is not carried forward.
  say({{"contentId", 42}, {"position", 90}, {"duration", 1000}, {"seq", 12}, {"paused", true}, {"at", serviceNow}},
      "state");
  heardThat([&] { return controller->pending().empty(); });
  EXPECT_EQ(controller->view()->position, 90);

  // A report that fails to read is dropped; the stream stays open and the last report stands.
  say({{"contentId", "x"}}, "state");
  say({{"online", false}}, "presence");
  heardThat([&] { return !controller->tv()->online; });
  // Going offline also drops the last report, so no stale title stays on show.
  EXPECT_FALSE(controller->state());
  EXPECT_EQ(controller->phase(), RemotePhase::offline);
  EXPECT_EQ(opens(), 1);
}

TEST_F(CastEventsTest, AHelloWithoutDeviceIsOfflineAndOfflineTvsAreLetGo) {
  connectTo("den");
  opened();
  say({{"now", 1}}, "hello");
  heardThat([&] { return !controller->tv()->online; });
  // The limit is 180 s: one second short of it the TV is kept, and at the full time it goes with a
  // notice.
  advance(179'000);
  EXPECT_TRUE(controller->tv());
  advance(1'000);
  EXPECT_FALSE(controller->tv());
  EXPECT_EQ(heard, std::vector<std::string>{"Den went offline."});
}

TEST_F(CastEventsTest, AnIdleTvIsLetGoQuietly) {
  connectTo("den");
  // An idle TV is kept for 600 s. Unlike the offline limit, this one passes without a notice.
  advance(599'000);
  EXPECT_TRUE(controller->tv());
  advance(1'000);
  EXPECT_FALSE(controller->tv());
  EXPECT_TRUE(heard.empty());
}

// With each open refused, the waits grow through 2, 5, 15 and 30 s and then stay at 30 s.
TEST_F(CastEventsTest, TheStreamReconnectsOnALadderWithAReadBeforeEachOpen) {
  svc.on("GET", "/svc/api/cast/devices/den/events").status(403);
  // The first read's preference write is behind us, so the next timer due is the ladder's.
  ASSERT_TRUE(base::runUntil(controller->refresh(true)));
  clock->advance(1'000);
  connectTo("den");
  // Taken after connecting, as a baseline for counting the reads that the retries add.
  const std::size_t reads = deviceReads();
  int expected = 1;
  auto reopened = [&] { return base::runUntil([&] { return opens() == expected; }); };
  ASSERT_TRUE(reopened());
  for (std::int64_t wait : {2'000, 5'000, 15'000, 30'000, 30'000}) {
    SCOPED_TRACE(wait);
    // The timer must be armed before the clock moves; an advance made earlier would not count
    // towards the wait.
    ASSERT_TRUE(retryArmed(clock.clock, wait));
    // Stopping 1 ms short shows that the retry does not come early; the last millisecond then sets
    // it off.
    clock->advance(wait - 1);
    settle();
    EXPECT_EQ(opens(), expected);
    ++expected;
    clock->advance(1);
    ASSERT_TRUE(reopened());
  }
  // Five retries, each preceded by one device read.
  EXPECT_EQ(deviceReads(), reads + 5);

  // A hello puts the ladder back at its first step.
  stream = &svc.on("GET", "/svc/api/cast/devices/den/events").events();
  ++expected;
  // Merely switching the fake to a working stream resets nothing: the retry already due still
  // waits 30 s.
  ASSERT_TRUE(retryArmed(clock.clock, 30'000));
  clock->advance(30'000);
  ASSERT_TRUE(reopened());
  opened();
  say({{"device", {{"name", "Den"}, {"online", true}}}}, "hello");
  heardThat([&] { return controller->tv()->online; });
  stream->close();
  ++expected;
  // After the hello a closed stream starts over at 2 s instead of 30 s.
  ASSERT_TRUE(retryArmed(clock.clock, 2'000));
  clock->advance(2'000);
  EXPECT_TRUE(reopened());
}

TEST_F(CastEventsTest, ByeReopensAtOnceAndGoneLetsGo) {
  connectTo("den");
  opened();
  const int before = opens();
  say(nullptr, "bye");
  // The clock is not moved here, so the reopening cannot come from a ladder step.
  heardThat([&] { return opens() == before + 1; });
  opened();
  say(nullptr, "gone");
  heardThat([&] { return !controller->tv(); });
  EXPECT_EQ(heard, std::vector<std::string>{"Den is not on your account any more."});
}

// A party on the TV normally ends the connection. While this device's own load is waiting, the
// report may still describe what played before, so the TV is kept.
TEST_F(CastEventsTest, AWatchPartyTakesTheTvUnlessThisDeviceIsLoading) {
  connectTo("den");
  opened();
  // An empty party name is no party.
  say({{"contentId", 42}, {"party", ""}}, "state");
  heardThat([&] { return controller->state() && controller->state()->party; });
  EXPECT_TRUE(controller->tv());
  settle();

  controller->castTitle(std::nullopt, SentTitle{.contentId = 7}, [] { return base::ready(CastLoad{.contentId = 7}); });
  say({{"contentId", 42}, {"party", "P1"}}, "state");
  heardThat([&] { return controller->state()->party == "P1"; });
  EXPECT_TRUE(controller->tv());

  // 25 s use up the load's window; from then on the same party report lets the TV go.
  advance(25'000);
  say({{"contentId", 42}, {"party", "P1"}}, "state");
  heardThat([&] { return !controller->tv(); });
  EXPECT_EQ(heard.back(), "Den is showing a watch party now.");
}

// The time spent hidden decides: after 5 s the open stream is kept, after 20 s it is replaced even
// though the server never closed it.
TEST_F(CastEventsTest, ComingBackAfterAwayReopensTheStream) {
  connectTo("den");
  opened();
  AppLifecycle::set("resumed");
  AppLifecycle::set("hidden");
  clock->advance(5'000);
  AppLifecycle::set("resumed");
  settle();
  EXPECT_EQ(opens(), 1);  // still open: kept
  AppLifecycle::set("hidden");
  clock->advance(20'000);
  AppLifecycle::set("resumed");
  EXPECT_TRUE(base::runUntil([&] { return opens() == 2; }));
}

TEST_F(CastEventsTest, MarkersAreRetriedAtTheirPaceAtMostTwelveTimes) {
  svc.on("GET", "/svc/api/premium/stream/markers").json({{"status", "pending"}, {"retryAfter", 3}});
  connectTo("den");
  opened();
  // The two numbers in "file" travel on as the query parameters c and m, and the season key as
  // season.
  say({{"contentId", 42}, {"seasonKey", "s2"}, {"file", {1001, 77}}}, "state");
  heardThat([&] { return svc.requests("GET", "/svc/api/premium/stream/markers").size() == 1; });
  const auto first = svc.requests("GET", "/svc/api/premium/stream/markers").at(0);
  EXPECT_EQ(first.param("c"), "1001");
  EXPECT_EQ(first.param("m"), "77");
  EXPECT_EQ(first.param("season"), "s2");
  // The answer's retryAfter of 3 does not set the pace here: just under 15 s later there is still
  // one request.
  advance(14'999);
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/markers").size(), 1u);
  for (int i = 0; i < 14; ++i) advance(15'000);
  // One first request and twelve retries. The loop runs 14 rounds, so there was time for more, and
  // none came.
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/stream/markers").size(), 13u);
  EXPECT_FALSE(controller->markers());
}

TEST_F(CastEventsTest, APosterIsAskedOncePerTitleTheTvPlays) {
  svc.on("GET", "/svc/api/content/42").json({{"id", 42}, {"poster", "https://img/42.jpg"}});
  connectTo("den");
  opened();
  say({{"contentId", 42}}, "state");
  heardThat([&] { return controller->posters().count(42) == 1; });
  // The position changed but the contentId did not, so the poster is not asked for again.
  say({{"contentId", 42}, {"position", 3}}, "state");
  settle();
  EXPECT_EQ(svc.requests("GET", "/svc/api/content/42").size(), 1u);
  EXPECT_EQ(controller->posters().at(42), "https://img/42.jpg");
}

TEST_F(CastEventsTest, ARefusedStreamFailsWithItsStatus) {
  svc.on("GET", "/svc/api/cast/devices/den/events").status(403);
  try {
    // Calls the API without the controller, which would turn the refusal into a retry. If nothing
    // is thrown, the next line fails the test.
    base::runUntil(CastApi::events("den"));
    ADD_FAILURE() << "a 403 is no stream";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "cast events 403");
    EXPECT_EQ(e.status(), 403);
  }
}

}  // namespace
}  // namespace bl
