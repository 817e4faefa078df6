/*
 * Exercises the fake service end to end: each test starts its own service, registers routes or
 * loads fixtures, and sends requests with the HttpClient to the service's origin. Requests are
 * asynchronous tasks, and base::runUntil turns the loop until a task finishes or a condition
 * holds. Checks then look at the answer and, in some tests, at what the service recorded or still
 * holds. Tests about timing first wait until the service has the request and only then release,
 * advance or drop, because otherwise the outcome would depend on which side ran first. FixtureDir
 * supplies the folder on disk for the tests that serve files.
 */
#include "testing/fake_service/fake_service.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "platform/http/http_client.h"
#include "testing/fake_service/me_routes.h"
#include "testing/fake_service/standalone.h"

namespace bl::fake {
namespace {

using platform::FullResponse;
using platform::HttpClient;
using platform::HttpError;
using platform::HttpFailure;

TEST(FakeService, AnswersInTurnAndRecordsRequests) {
  FakeService svc;
  // then() begins the route's next answer, so the first matching POST gets 503 and the second gets
  // 201.
  svc.on("POST", "/svc/api/*").status(503).then().status(201).json({{"ok", true}});
  svc.on("POST", "/svc/api/special").status(202);  // later routes win
  HttpClient client;
  auto post = [&](std::string path) {
    return base::runUntil(client.fetch({.method = "POST",
                                        .url = svc.origin() + path,
                                        .headers = {{"X-Trace", "t1"}},
                                        .body = platform::Body::json(nlohmann::json{{"n", 1}})}));
  };
  // The query takes no part in matching: the path alone fits the wildcard route, and this call
  // uses up the 503.
  EXPECT_EQ(post("/svc/api/a?lang=am&q=a+b%21").status, 503);
  // The wildcard also spans slashes, so "b/c" reaches the same route and takes its second answer.
  FullResponse second = post("/svc/api/b/c");
  EXPECT_EQ(second.status, 201);
  EXPECT_EQ(second.json()["ok"], true);
  EXPECT_EQ(post("/svc/api/d").status, 201);  // the last answer repeats
  EXPECT_EQ(post("/svc/api/special").status, 202);
  // No route fits, which gives 404, yet the request is still recorded and makes the fifth entry
  // below. With no method given, the client sends GET.
  EXPECT_EQ(base::runUntil(client.fetch({.url = svc.origin() + "/nothing"})).status, 404);

  auto all = svc.requests();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].path, "/svc/api/a");
  // The query is kept as it was sent, while param() decodes it: "+" becomes a space and "%21"
  // becomes "!".
  EXPECT_EQ(all[0].query, "lang=am&q=a+b%21");
  EXPECT_EQ(all[0].param("q"), "a b!");
  EXPECT_EQ(all[0].header("x-trace"), "t1");
  EXPECT_EQ(all[0].json()["n"], 1);
  EXPECT_EQ(all[4].method, "GET");
  EXPECT_EQ(svc.requests("POST", "/svc/api/b/c").size(), 1u);
}

// A handler that passes a request on leaves it to the older route below it.
TEST(FakeService, AHandlerPassesARequestOnToTheRouteBelow) {
  FakeService svc;
  // This must be registered before the handler, since the later route is asked first and passes
  // down to the older one. The reference is used again at the end, so it has to stay valid while
  // further routes are added.
  Route& stored = svc.on("GET", "/svc/api/title/*").json({{"stored", true}});
  svc.on("GET", "/svc/api/title/*").handle([](const RecordedRequest& r) {
    if (r.header("authorization")) return jsonAnswer({{"message", "no"}}, 403);
    Answer pass;
    pass.passOn = true;
    return pass;
  });
  HttpClient client;
  FullResponse plain = base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/title/7"}));
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.json()["stored"], true);
  FullResponse refused = base::runUntil(
      client.fetch({.url = svc.origin() + "/svc/api/title/7", .headers = {{"Authorization", "Bearer x"}}}));
  EXPECT_EQ(refused.status, 403);
  // Only the plain request got this far; the refused one was answered by the handler and does not
  // count as a hit here.
  EXPECT_EQ(stored.hits(), 1);
}

TEST(FakeService, ClearingAKindOfMarksEmptiesItAndCountsThem) {
  FakeService svc;
  installMeRoutes(svc, {{"marks", {{"watched", {101, 102}}, {"liked", {103}}}}}, nlohmann::json::object(),
                  [](const RecordedRequest&) { return true; });
  HttpClient client;
  auto call = [&](std::string method, std::string path) {
    return base::runUntil(client.fetch({.method = method, .url = svc.origin() + path}));
  };
  EXPECT_EQ(call("DELETE", "/svc/api/interactions/watched").json()["removed"], 2);
  // Clearing a kind that has no marks is not an error and reports 0 removed.
  EXPECT_EQ(call("DELETE", "/svc/api/interactions/watchlist").json()["removed"], 0);
  const nlohmann::json left = call("GET", "/svc/api/interactions").json();
  // A cleared kind stays in the listing as an empty array, and the other kinds keep their marks.
  EXPECT_EQ(left["watched"], nlohmann::json::array());
  EXPECT_EQ(left["liked"], nlohmann::json::array({103}));
}

TEST(FakeService, HeldAndDelayedAnswers) {
  FakeService svc;
  Route& held = svc.on("GET", "/held").body("released").hold();
  svc.on("GET", "/late").body("late").delay(5000);
  HttpClient client;

  auto a = client.fetch({.url = svc.origin() + "/held"});
  auto b = client.fetch({.url = svc.origin() + "/held"});
  // Both requests must be parked before release() is called, or one could arrive after it. One
  // release then answers both.
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 2; }));
  EXPECT_FALSE(a.done());
  held.release();
  EXPECT_EQ(base::runUntil(a).body, "released");
  EXPECT_EQ(base::runUntil(b).body, "released");
  EXPECT_EQ(svc.held(), 0);

  // Installed before the delayed request is sent, so that its delay of 5000 runs on the fake clock
  // and passes only through advance().
  base::ScopedFakeClock clock;
  auto c = client.fetch({.url = svc.origin() + "/late"});
  // Waits for the request to arrive before moving the clock; time advanced earlier would not count
  // towards its delay.
  ASSERT_TRUE(base::runUntil([&] { return svc.requests("GET", "/late").size() == 1; }));
  clock->advance(4999);
  // The condition is never true, so this only turns the loop for a while and gives an answer sent
  // too early the chance to show up. 4999 of 5000 has passed, and the next advance of 1 completes
  // it.
  base::runUntil([] { return false; }, 50);
  EXPECT_FALSE(c.done());
  clock->advance(1);
  EXPECT_EQ(base::runUntil(c).body, "late");
}

TEST(FakeService, EventStreamsStayOpenAndCarryEvents) {
  FakeService svc;
  EventStream& events = svc.on("GET", "/events").events();
  HttpClient client;
  // send() hands over the response while its body is still open; fetch() gathers the whole body,
  // which an open stream does not finish.
  platform::Response r = base::runUntil(client.send({.url = svc.origin() + "/events"}));
  EXPECT_EQ(r.header("content-type"), "text/event-stream");
  ASSERT_TRUE(base::runUntil([&] { return events.clients() == 1; }));
  events.send("{\"a\":1}\n{\"b\":2}", "state", "7");
  // A chunk need not line up with an event, so chunks are joined until the blank line that ends
  // one.
  std::string got;
  while (got.find("\n\n") == std::string::npos) got += *base::runUntil(r.next());
  // An event's data cannot hold a raw newline, so each line of the text gets its own "data:"
  // field.
  EXPECT_EQ(got, "event: state\nid: 7\ndata: {\"a\":1}\ndata: {\"b\":2}\n\n");
  events.close();
  EXPECT_FALSE(base::runUntil(r.next()).has_value());
}

TEST(FakeService, DropsConnectionsOnDemand) {
  FakeService svc;
  // The hold keeps the request in flight, so there is a connection to drop.
  Route& held = svc.on("GET", "/held").hold();
  HttpClient client;
  auto t = client.fetch({.url = svc.origin() + "/held"});
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }));
  svc.dropConnections(true);
  try {
    base::runUntil(t);
    FAIL();
  } catch (const HttpError& e) {
    // A dropped connection reaches the caller as an exception of kind offline, not as a response
    // with a status.
    EXPECT_EQ(e.kind(), HttpFailure::offline);
  }
}

// A temporary fixtures folder that lives as long as the object. The process id keeps test
// processes running side by side apart, but two objects in one process would share the folder, and
// the first one destroyed would delete it for both.
struct FixtureDir {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-fixtures-" + std::to_string(getpid()));
  FixtureDir() {
    std::filesystem::create_directories(dir / "svc/api");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before a service loads them.
    std::ofstream(dir / "svc/api/home.json") << R"({"rails":[1,2]})";
    std::ofstream(dir / "svc/api/links.json") << R"({"self":"$ORIGIN/svc/api/links","again":"$ORIGIN"})";
    std::ofstream(dir / "routes.json") << R"([{"method":"POST","path":"/svc/api/login","status":401,
                                             "body":{"message":"Wrong password"}}])";
  }
  ~FixtureDir() { std::filesystem::remove_all(dir); }
};

// Sizes are read when answered, so media in a folder loaded later count.
TEST(FakeService, FixtureSizesNameTheServedFile) {
  FixtureDir fx;
  std::filesystem::path media = fx.dir / "later";
  std::filesystem::create_directories(media / "clips");
  // The raw string needs its own delimiter "j", because the text itself contains a closing
  // parenthesis followed by a quote.
  std::ofstream(fx.dir / "svc/api/files.json") << R"j({"a":"$SIZE(/clips/a.mp4)","none":"$SIZE(/clips/b.mp4)"})j";
  FakeService svc;
  svc.loadFixtures(fx.dir.string());
  std::ofstream(media / "clips/a.mp4") << std::string(1234, 'x');
  // From the first folder this clip would be "/later/clips/a.mp4"; only loading the inner folder
  // makes it "/clips/a.mp4".
  svc.loadFixtures(media.string());
  HttpClient client;
  FullResponse files = base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/files"}));
  // The size arrives as a number although the fixture has the placeholder in quotes, and a file
  // that is not there counts as 0.
  EXPECT_EQ(files.json()["a"], 1234);
  EXPECT_EQ(files.json()["none"], 0);
}

TEST(FakeService, ServesFixtures) {
  FixtureDir fx;
  FakeService svc;
  svc.loadFixtures(fx.dir.string());
  HttpClient client;
  // The path has no extension and is answered from home.json.
  FullResponse home = base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/home"}));
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.json()["rails"].size(), 2u);
  EXPECT_EQ(home.header("content-type"), "application/json");
  FullResponse links = base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/links"}));
  EXPECT_EQ(links.json()["self"], svc.origin() + "/svc/api/links");
  EXPECT_EQ(links.json()["again"], svc.origin());
  FullResponse login = base::runUntil(client.fetch({.method = "POST", .url = svc.origin() + "/svc/api/login"}));
  EXPECT_EQ(login.status, 401);
  EXPECT_EQ(login.json()["message"], "Wrong password");
}

TEST(FakeService, RunsStandalone) {
  FixtureDir fx;
  StandaloneFakeService svc(BL_FAKE_SERVICE_BIN, fx.dir.string());
  HttpClient client;
  // The full file name works as well, and the body comes back exactly as written.
  FullResponse home = base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/home.json"}));
  EXPECT_EQ(home.body, R"({"rails":[1,2]})");
  FullResponse login = base::runUntil(client.fetch({.method = "POST", .url = svc.origin() + "/svc/api/login"}));
  EXPECT_EQ(login.status, 401);
}

}  // namespace
}  // namespace bl::fake
