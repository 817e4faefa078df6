// The watch-party calls against the loopback fake service: what each sends and
// how each reads its answer.
#include "features/watch_party/data/watch_party_api.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"

namespace bl::party {
namespace {

using base::Json;

class WatchPartyApiTest : public ApiClientTest {
 protected:
  // Drives the task to its end and hands back its result, rethrowing what the task threw, which
  // the EXPECT_THROW checks depend on.
  template <typename T>
  T run(base::Task<T> task) {
    return base::runUntil(task);
  }
  // The body as sent, so key order shows.
  std::string bodyOf(const char* path) { return svc.requests("POST", path).at(0).body; }
};

TEST_F(WatchPartyApiTest, EachPostSendsItsKeysInOrder) {
  // One wildcard answer serves every post in this test. create needs the "code"; the calls that
  // drop their answer accept whatever comes back.
  svc.on("POST", "/svc/api/watch-party/*").json({{"code", "AB12"}, {"go", true}});
  EXPECT_EQ(run(WatchPartyApi::create(42)), "AB12");
  EXPECT_EQ(bodyOf("/svc/api/watch-party/"), R"({"contentId":42,"tab":"start"})");
  // bodyOf reads the first recorded request for a path, so without this the next check would see
  // the body of the earlier create again.
  svc.clearRequests();
  run(WatchPartyApi::create(42, {.circleId = 3,
                                 .newCircleName = "Club",
                                 .invite = std::vector<std::string>{"u2"},
                                 .season = 1,
                                 .episode = 2,
                                 .label = "S01E02",
                                 .pos = 12.5}));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/"),
            R"({"contentId":42,"circleId":3,"newCircleName":"Club","invite":["u2"],"season":1,"episode":2,)"
            R"("label":"S01E02","pos":12.5,"tab":"start"})");

  // With pos and v unset, neither key may appear in the body, while the false voice flag must.
  run(WatchPartyApi::heartbeat("P1", "tab1", {.buffering = true, .voice = false}));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/heartbeat"), R"({"tab":"tab1","buffering":true,"voice":false})");
  svc.clearRequests();
  run(WatchPartyApi::heartbeat("P1", "tab1", {.pos = 3.5, .v = 9, .voice = true}));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/heartbeat"),
            R"({"tab":"tab1","buffering":false,"pos":3.5,"v":9,"voice":true})");

  // Two edge cases in one call: a position of 0.0 is set and so must be sent, and the title must
  // not appear in the item. The unset season and label show up as null.
  run(WatchPartyApi::act("P1", "tab1", "item",
                         {.item = PartyItem{.contentId = 7, .title = "T", .episode = 3}, .pos = 0.0}));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/action"),
            R"({"tab":"tab1","type":"item","pos":0.0,"item":{"contentId":7,"season":null,"episode":3,"label":null}})");

  // Six bytes, FF D8 and the four letters, become the eight base64 characters "/9hqcGVn" without
  // padding. The first two are not valid UTF-8, so they could not travel as plain JSON text. The j
  // ends the hex escape, as it is not a hex digit.
  run(WatchPartyApi::moment("P1", 6, std::nullopt, "\xFF\xD8jpeg", "scene"));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/moment"),
            R"({"bucket":6,"cue":null,"type":"image/jpeg","image":"/9hqcGVn","kind":"scene"})");
  run(WatchPartyApi::log("P1", "tab1", Json::array({{{"kind", "sync"}}})));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/log"), R"({"tab":"tab1","source":"app","events":[{"kind":"sync"}]})");
  run(WatchPartyApi::chat("P1", "hi", std::string("m1")));
  EXPECT_EQ(bodyOf("/svc/api/watch-party/P1/chat"), R"({"body":"hi","replyToId":"m1"})");
  // One attempt each, even for a 503.
  svc.on("POST", "/svc/api/watch-party/P1/away").status(503);
  // Also shows that a call which ignores its answer still reports a failed request.
  EXPECT_THROW(run(WatchPartyApi::away("P1", "tab1")), ApiException);
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/away").size(), 1u);
}

TEST_F(WatchPartyApiTest, GetsAreOneAttemptAndNeverCached) {
  // The service gives v 1 first and v 2 next. If the first answer were cached, the second read
  // would return 1 again.
  svc.on("GET", "/svc/api/watch-party/P1/state").json({{"state", {{"v", 1}}}}).then().json({{"state", {{"v", 2}}}});
  EXPECT_EQ(run(WatchPartyApi::state("P1")).v, 1);
  EXPECT_EQ(run(WatchPartyApi::state("P1")).v, 2);
  svc.on("GET", "/svc/api/watch-party/clock").status(503);
  // A 503 throws, in contrast to an answer with an unusable time, which gives an empty result.
  EXPECT_THROW(run(WatchPartyApi::clock()), ApiException);
  EXPECT_EQ(svc.requests("GET", "/svc/api/watch-party/clock").size(), 1u);
}

TEST_F(WatchPartyApiTest, AnswersAreReadByTheirRules) {
  // Sets the answer for one path under the party root. The test calls it again for the same path
  // and relies on the newer answer being served.
  auto answer = [&](const char* method, const char* path, Json body) {
    svc.on(method, std::string("/svc/api/watch-party") + path).json(std::move(body));
  };
  // canHost is a string on purpose, and limits lacks maxMembers. The premium key is absent too,
  // which must not stop the limits from being read.
  answer("GET", "/available",
         {{"available", true},
          {"canHost", "true"},
          {"voice", true},
          {"limits", {{"maxPartyHours", 3}}},
          {"hostRules", {{"hlsOnly", true}}}});
  PartyAvailability a = run(WatchPartyApi::available());
  EXPECT_TRUE(a.available);
  EXPECT_EQ(a.canHost, std::nullopt);
  EXPECT_TRUE(a.voice);
  // PartyLimits compares both fields, so this also checks that maxMembers stayed empty.
  EXPECT_EQ(a.premiumLimits, (PartyLimits{.hours = 3}));
  EXPECT_TRUE(a.hostRules->hlsOnly);
  // An array instead of an object must read as "nothing available", not fail.
  answer("GET", "/available", Json::array());
  PartyAvailability empty = run(WatchPartyApi::available());
  EXPECT_FALSE(empty.available);
  EXPECT_FALSE(empty.premiumLimits);

  // A string that looks true must not grant the claim; only the boolean in the next answer does.
  answer("POST", "/P1/moment/claim", {{"go", "true"}});
  EXPECT_FALSE(run(WatchPartyApi::claimMoment("P1", 3)));
  answer("POST", "/P1/moment/claim", {{"go", true}});
  EXPECT_TRUE(run(WatchPartyApi::claimMoment("P1", 3)));

  answer("GET", "/clock", {{"now", 1234.9}});
  EXPECT_EQ(run(WatchPartyApi::clock()), 1234);
  answer("GET", "/clock", {{"now", "1234"}});
  EXPECT_EQ(run(WatchPartyApi::clock()), std::nullopt);

  // Mixes good and bad fields: a numeric state and a text superseded are ignored, the absent
  // looking becomes 0, and status and member are still read.
  answer("POST", "/P1/heartbeat", {{"status", "live"}, {"member", true}, {"state", 3}, {"superseded", "yes"}});
  HeartbeatAnswer beat = run(WatchPartyApi::heartbeat("P1", "t", {}));
  EXPECT_TRUE(beat.live);
  EXPECT_TRUE(beat.member);
  EXPECT_EQ(beat.looking, 0);
  EXPECT_FALSE(beat.state);
  EXPECT_FALSE(beat.superseded);

  // With a 409 the recap is simply absent, but the 500 that follows must reach the caller.
  svc.on("GET", "/svc/api/watch-party/P1/recap").status(409);
  EXPECT_EQ(run(WatchPartyApi::recap("P1")), std::nullopt);
  svc.on("GET", "/svc/api/watch-party/P1/recap").status(500);
  EXPECT_THROW(run(WatchPartyApi::recap("P1")), ApiException);
  answer("GET", "/P1/recap", {{"recap", {{"code", "P1"}}}});
  EXPECT_EQ(run(WatchPartyApi::recap("P1")), (Json{{"code", "P1"}}));
}

TEST_F(WatchPartyApiTest, AnAnswerWithoutWhatTheCallNeedsFailsInTheCallsWords) {
  // launch wraps each call in a Task<>, so calls with different result types fit one table. Each
  // body falls short in its own way: a wrong top-level type, a state that is not an object, or a
  // url without a token.
  const struct {
    const char* method;
    const char* path;
    Json body;
    std::function<base::Task<>()> call;
    const char* message;
  } cases[] = {
      {"POST", "/", Json::array(),
       [] { return base::launch([]() -> base::Task<> { co_await WatchPartyApi::create(1); }); },
       "The party could not start."},
      {"GET", "/P1", "x", [] { return base::launch([]() -> base::Task<> { co_await WatchPartyApi::preview("P1"); }); },
       "That watch party could not be opened."},
      {"POST",
       "/P1/join",
       {{"state", 1}},
       [] { return base::launch([]() -> base::Task<> { co_await WatchPartyApi::join("P1", "t"); }); },
       "That watch party could not be reached."},
      {"POST",
       "/P1/voice",
       {{"url", "wss://x"}},
       [] { return base::launch([]() -> base::Task<> { co_await WatchPartyApi::voice("P1"); }); },
       "Voice is not available right now."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    svc.on(c.method, std::string("/svc/api/watch-party") + c.path).json(c.body);
    try {
      base::runUntil(c.call());
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << "expected a failure";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.message(), c.message);
      // The request itself succeeded, so the exception must carry no HTTP status, only the call's
      // own message.
      EXPECT_EQ(e.status(), std::nullopt);
      EXPECT_EQ(e.failure(), ApiFailure::none);
    }
  }
  // A key of the wrong type is a type error, not a refusal.
  svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", {{"v", "7"}}}});
  // The state is an object and so passes the shape check; the text "7" where v needs a number is
  // what fails.
  EXPECT_THROW(run(WatchPartyApi::join("P1", "t")), base::JsonTypeError);
  svc.on("POST", "/svc/api/watch-party/").json({{"code", 5}});
  // A code of 5 is present but not text, so it must not be reported as a party that could not
  // start.
  EXPECT_THROW(run(WatchPartyApi::create(1)), base::JsonTypeError);
}

TEST_F(WatchPartyApiTest, ThePartyCodeIsOneEscapedSegmentAndANonCodeSendsNothing) {
  std::vector<std::string> paths;
  svc.onServed = [&](const fake::RecordedRequest& r, int) { paths.push_back(r.path); };
  // Answers whatever path arrives, so a wrongly built path shows up in the list below instead of
  // as a failed call. An empty state object is enough for join to succeed.
  svc.on("POST", "*").json({{"state", Json::object()}});
  // Unescaped, these would add a segment, climb out of the party root, start a query, start a
  // fragment, or put a bare space in the path.
  for (const char* code : {"a/b", "../../api/account", "x?y=1", "x#y", "a b"}) {
    run(WatchPartyApi::join(code, "t"));
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/svc/api/watch-party/a%2Fb/join",
                                             "/svc/api/watch-party/..%2F..%2Fapi%2Faccount/join",
                                             "/svc/api/watch-party/x%3Fy%3D1/join", "/svc/api/watch-party/x%23y/join",
                                             "/svc/api/watch-party/a%20b/join"}));
  // Drops the paths served so far, so the final check covers only the refused codes.
  paths.clear();
  for (const char* code : {"", ".", ".."}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(run(WatchPartyApi::join(code, "t")), ApiException);
    // The service would answer this call and leave ignores the answer, so the exception can come
    // only from building the path.
    EXPECT_THROW(run(WatchPartyApi::leave(code, "t")), ApiException);
  }
  EXPECT_TRUE(paths.empty());
}

TEST(WatchPartyReactions, QuickReactionsAreANewListOfTheFirstEight) {
  std::vector<std::string> quick = quickReactions();
  EXPECT_EQ(quick, (std::vector<std::string>{"\u2764\uFE0F", "😂", "😮", "😢", "👍", "🔥", "👏", "😱"}));
  // Emptying this copy must not affect the next call, which still returns eight entries.
  quick.clear();
  EXPECT_EQ(quickReactions().size(), 8u);
  EXPECT_EQ(reactionSet().size(), 32u);
  EXPECT_EQ(reactionSet().back(), "💯");
}

TEST(WatchPartyRefusals, ByCodeAndByParty) {
  // Builds a 403 with either field left empty, so each mapping is tested on the one field it
  // reads.
  auto refused = [](std::optional<std::string> code, std::optional<std::string> party) {
    return ApiException("no", {.status = 403, .code = std::move(code), .party = std::move(party)});
  };
  EXPECT_EQ(startRefusalOf(refused("hls_only", {})), PartyStartRefusal::hlsOnly);
  EXPECT_EQ(startRefusalOf(refused("daily_cap", {})), PartyStartRefusal::dailyCap);
  EXPECT_EQ(startRefusalOf(refused("guest_daily_limit", {})), PartyStartRefusal::needsPremium);
  EXPECT_EQ(startRefusalOf(refused("premium_required", {})), PartyStartRefusal::needsPremium);
  // An unknown code must give no refusal instead of a nearest guess.
  EXPECT_EQ(startRefusalOf(refused("other", {})), std::nullopt);
  EXPECT_EQ(passRefusalOf(refused({}, "alone")), PartyPassRefusal::alone);
  EXPECT_EQ(passRefusalOf(refused({}, "hls_only")), PartyPassRefusal::hlsOnly);
  EXPECT_EQ(passRefusalOf(refused({}, "x")), std::nullopt);
}

}  // namespace
}  // namespace bl::party
