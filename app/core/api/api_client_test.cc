// The service client against the loopback fake service, on the fake clock.
#include "core/api/api_client.h"

#include <set>

#include "core/api/api_test_fixture.h"
#include "core/api/catalogue_cache.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;

// A 503 is tried three times in all, with back-offs of 400 ms and then 800 ms. Each wait is
// approached to its last millisecond, 399 and 799, to prove that nothing is sent early, and then
// stepped over by 1 ms.
TEST_F(ApiClientTest, RetriesA503ThreeTimesApartThenFailsAsServer) {
  base::ScopedFakeClock clock;
  svc.on("GET", "/svc/api/home").status(503);
  auto t = api().getJson("/api/home");
  ASSERT_TRUE(reached("GET", "/svc/api/home", 1));
  // The clock may only move once the retry timer is set. Advancing earlier would spend the time
  // before the back-off began, and the retry would then come later than the counts below expect.
  ASSERT_TRUE(retryArmed(clock.clock, 400));
  clock->advance(399);
  // Draining the loop gives a retry that was sent too early the chance to run, so the count of one
  // that follows means something.
  base::drainLoop();
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").size(), 1u);
  clock->advance(1);
  ASSERT_TRUE(reached("GET", "/svc/api/home", 2));
  ASSERT_TRUE(retryArmed(clock.clock, 800));
  clock->advance(799);
  base::drainLoop();
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").size(), 2u);
  clock->advance(1);
  ASSERT_TRUE(reached("GET", "/svc/api/home", 3));
  ASSERT_TRUE(base::runUntil([&] { return t.done(); }, 5000));
  try {
    t.result();
    FAIL() << "expected a failure";
  } catch (const ApiException& e) {
    // When the tries run out, the last answer is wrapped: the status is left empty and only the
    // kind says server. The original error survives as quoted text, where "HTTP 503" is its
    // message and the second 503 its status.
    EXPECT_FALSE(e.status().has_value());
    EXPECT_EQ(e.failure(), ApiFailure::server);
    EXPECT_EQ(e.message(), "Network error: ApiException(HTTP 503, 503)");
  }
  auto reqs = svc.requests("GET", "/svc/api/home");
  ASSERT_EQ(reqs.size(), 3u);
  std::set<std::string> ids;
  for (const auto& r : reqs) {
    EXPECT_EQ(r.header("X-Brisalune-App"), "linux/2.5.0+2656");
    EXPECT_EQ(r.header("accept"), "application/json");
    EXPECT_EQ(r.header("Origin"), svc.origin());
    EXPECT_EQ(r.header("referer"), svc.origin() + "/");
    // A missing header goes in as an empty string, so a try without an id would make the set
    // larger or fail the length check below.
    ids.insert(r.header("X-Request-ID").value_or(""));
  }
  // One request id for the request, carried by each of its tries.
  EXPECT_EQ(ids.size(), 1u);
  // 36 characters is the text length of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(ids.begin()->size(), 36u);
  // A 503 is still an answer, so the service counts as reachable even though the call failed.
  EXPECT_FALSE(Reachability::instance().isUnreachable());
}

// Error answers below 500 become exceptions that keep their status, code, party and retry-after.
// The four routes cover where the message comes from and which retry-after values are accepted.
TEST_F(ApiClientTest, ErrorAnswersThrowAtOnceWithTheirFields) {
  svc.on("GET", "/svc/api/a").status(404).json({{"error", "x"}});
  // The message here is a number, not text. The reader then falls back to "HTTP 404" and does not
  // go on to "error", so "y" must not show up.
  svc.on("GET", "/svc/api/b").status(404).json({{"message", 5}, {"error", "y"}});
  // With neither "message" nor "error" in the body, the code "slow" doubles as the message.
  svc.on("GET", "/svc/api/c").status(429).header("retry-after", "30").json({{"code", "slow"}, {"party", "hls_only"}});
  // A negative retry-after is dropped, so the caller sees no value rather than -1.
  svc.on("GET", "/svc/api/d").status(429).header("retry-after", "-1");
  struct Case {
    const char* path;
    std::string message;
    int status;
    std::optional<std::int64_t> retryAfter;
    std::optional<std::string> code, party;
  };
  const Case cases[] = {
      {"/api/a", "x", 404, std::nullopt, std::nullopt, std::nullopt},
      {"/api/b", "HTTP 404", 404, std::nullopt, std::nullopt, std::nullopt},
      {"/api/c", "slow", 429, 30, "slow", "hls_only"},
      {"/api/d", "HTTP 429", 429, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto t = api().getJson(c.path, {.retry = false});
    try {
      base::runUntil(t);
      ADD_FAILURE() << c.path;
    } catch (const ApiException& e) {
      EXPECT_EQ(e.message(), c.message) << c.path;
      EXPECT_EQ(e.status(), c.status) << c.path;
      EXPECT_EQ(e.retryAfter(), c.retryAfter) << c.path;
      EXPECT_EQ(e.code(), c.code) << c.path;
      EXPECT_EQ(e.party(), c.party) << c.path;
      // The kind stays none because the status already describes the failure; apiFailureOf gives
      // unknown for such an error.
      EXPECT_EQ(e.failure(), ApiFailure::none);
    }
  }
  auto t = api().getJson("/api/a");  // with retries on: still one request
  EXPECT_THROW(base::runUntil(t), ApiException);
  // One request came from the loop above and one from the call just made. A third would mean that
  // a 404 had been retried.
  EXPECT_EQ(svc.requests("GET", "/svc/api/a").size(), 2u);
}

// Two equal reads started together share one request, and the answer is then kept in memory for
// 120 seconds. A write to the same path ends that early.
TEST_F(ApiClientTest, IdenticalReadsJoinAndMemoryAnswersLast120Seconds) {
  base::ScopedFakeClock clock;
  svc.on("GET", "/svc/api/me/lists").json({{"n", 1}});
  svc.on("POST", "/svc/api/me/lists").json({{"ok", true}});
  auto a = api().getJson("/api/me/lists");
  auto b = api().getJson("/api/me/lists");
  EXPECT_EQ(base::runUntil(a), (Json{{"n", 1}}));
  EXPECT_EQ(base::runUntil(b), (Json{{"n", 1}}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/lists").size(), 1u);

  // At 119 s the kept answer still serves. The next step of 2 s brings its age to 121 s, past the
  // limit, and the read goes out as request two.
  clock->advance(119'000);
  base::runUntil(api().getJson("/api/me/lists"));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/lists").size(), 1u);
  clock->advance(2'000);
  base::runUntil(api().getJson("/api/me/lists"));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/lists").size(), 2u);

  base::runUntil(api().postJson("/api/me/lists", Json{{"name", "x"}}));
  // Request two was stored only a moment ago on this clock, so a third request shows that the POST
  // discarded the kept answer.
  base::runUntil(api().getJson("/api/me/lists"));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/lists").size(), 3u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/me/lists")[0].json(), (nlohmann::json{{"name", "x"}}));

  // Without retries nothing is cached or joined.
  base::runUntil(api().getJson("/api/me/lists", {.retry = false}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/lists").size(), 4u);
}

// A poll's read: an answer whose bytes are the ones the reader holds is not decoded (here it
// is not even JSON); one that changed comes with its bytes, and a reader that joined gets the value.
TEST_F(ApiClientTest, AComparingReadLeavesTheKnownBodyUndecoded) {
  base::ScopedFakeClock clock;
  std::string body = R"({"n":1})";
  // The handler captures body by reference, so each later assignment to it changes what the
  // service sends next.
  svc.on("GET", "/svc/api/poll").handle([&](const fake::RecordedRequest&) {
    fake::Answer a;
    a.headers.emplace_back("content-type", "application/json");
    a.body = body;
    return a;
  });
  auto asked = [&] { return svc.requests("GET", "/svc/api/poll").size(); };
  auto read = [&](std::shared_ptr<const std::string> known) {
    return base::runUntil(api().getJsonUnless("/api/poll", std::move(known)));
  };

  // With no known bytes there is nothing to compare, so the answer is decoded and its raw bytes
  // are handed back for use in the next read.
  const BodyAnswer first = read(nullptr);
  EXPECT_FALSE(first.unchanged);
  EXPECT_EQ(first.json, (Json{{"n", 1}}));
  ASSERT_TRUE(first.body);
  EXPECT_EQ(*first.body, body);
  EXPECT_EQ(base::runUntil(api().getJson("/api/poll")), (Json{{"n", 1}}));  // kept in memory
  EXPECT_EQ(asked(), 1u);

  // An unchanged answer carries neither value nor bytes; the caller goes on using what it already
  // holds.
  const BodyAnswer same = read(first.body);
  EXPECT_TRUE(same.unchanged);
  EXPECT_FALSE(same.json);
  EXPECT_FALSE(same.body);
  // What memory kept may be older than the undecoded answer: the next read asks the service.
  base::runUntil(api().getJson("/api/poll"));
  EXPECT_EQ(asked(), 3u);

  body = "{not json";
  // The known bytes sit in a new string object, so this passes only if contents are compared and
  // not pointers. Decoding this body would throw instead.
  EXPECT_TRUE(read(std::make_shared<const std::string>(body)).unchanged);

  // A reader that joined needs the value: decoded, for both.
  body = R"({"n":1})";
  auto comparing = api().getJsonUnless("/api/poll", first.body);
  // The fresh option passes over memory, so this read has to take its value from the exchange that
  // the comparing read has just started.
  auto joined = api().getJson("/api/poll", {.fresh = true});
  EXPECT_EQ(base::runUntil(joined), (Json{{"n", 1}}));
  EXPECT_EQ(base::runUntil(comparing).json, (Json{{"n", 1}}));

  body = R"({"n":2})";
  const BodyAnswer changed = read(first.body);
  EXPECT_FALSE(changed.unchanged);
  EXPECT_EQ(changed.json, (Json{{"n", 2}}));
  EXPECT_EQ(*changed.body, body);
  // The six requests are the first read, the unchanged one, the plain read after it, the one that
  // is not JSON, the joined pair as a single request, and the changed one.
  EXPECT_EQ(asked(), 6u);
}

// Once a write has been answered, even partly, the service may have acted on it, so a second send
// could apply it twice. Three endings are tried: a body cut short, a 502, and a body that stalls.
TEST_F(ApiClientTest, AWriteWhoseHeadArrivedIsNeverSentAgain) {
  base::ScopedFakeClock clock;
  // The head comes at once; the body never finishes.
  svc.on("POST", "/svc/api/watch-progress").dropAfter(2);
  svc.on("PUT", "/svc/api/x").status(502);
  auto t = api().postJson("/api/watch-progress", Json{{"p", 1}});
  // The clock stands still here. A call waiting for a back-off would not finish, so being done
  // already shows that no retry was planned.
  ASSERT_TRUE(base::runUntil([&] { return t.done(); }, 5000));
  EXPECT_THROW(t.result(), ApiException);
  auto u = api().putJson("/api/x", Json::object());
  ASSERT_TRUE(base::runUntil([&] { return u.done(); }, 5000));
  EXPECT_THROW(u.result(), ApiException);
  // A body that stops coming: the 20 s body limit fires, and the write is not sent again.
  svc.on("POST", "/svc/api/slow").paced(1, 60'000).json({{"ok", true}});
  auto w = api().postJson("/api/slow", Json::object());
  ASSERT_TRUE(reached("POST", "/svc/api/slow", 1));
  // Waits until the body limit is the next timer due, which means the head has arrived. Advancing
  // before that could fire some other limit and test the wrong case.
  ASSERT_TRUE(base::runUntil([&] { return clock->nextDueIn() == 20'000; }, 5000));
  clock->advance(20'000);
  ASSERT_TRUE(base::runUntil([&] { return w.done(); }, 5000));
  try {
    w.result();
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.failure(), ApiFailure::timeout);
  }
  EXPECT_EQ(svc.requests("POST", "/svc/api/slow").size(), 1u);
  // Long enough for any retry, and for the paced answer to wake, find its client
  // gone and end (a handler left waiting on this clock would never be freed).
  clock->advance(60'000);
  base::drainLoop();
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-progress").size(), 1u);
  EXPECT_EQ(svc.requests("PUT", "/svc/api/x").size(), 1u);
}

// Three failed connections in a row mark the service unreachable, and one later answer clears the
// mark. Listeners hear about the change of state, not about each failed try.
TEST_F(ApiClientTest, OfflineRetriesMarkTheServiceUnreachableUntilAnAnswer) {
  base::ScopedFakeClock clock;
  g_setenv("BL_SERVICE_ORIGIN", "http://127.0.0.1:9", TRUE);  // nothing listens on the discard port
  // The reset comes after the variable is set, so that the next client is built with the new
  // origin. The same order is used again further down.
  ApiClient::resetForTest();
  int notices = 0;
  auto sub = Reachability::instance().listen([&] { ++notices; });
  auto t = api().getJson("/api/home/x");
  for (int wait : {400, 800}) {
    ASSERT_TRUE(retryArmed(clock.clock, wait));
    clock->advance(wait);
  }
  ASSERT_TRUE(base::runUntil([&] { return t.done(); }, 5000));
  try {
    t.result();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.failure(), ApiFailure::offline);
  }
  EXPECT_TRUE(Reachability::instance().isUnreachable());
  // Three tries failed but only one notice was sent, because the state changed once.
  EXPECT_EQ(notices, 1);

  g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
  ApiClient::resetForTest();
  // Even a 404 proves that something answered, so the ping succeeds and the service counts as
  // reachable again.
  svc.on("GET", "/svc/healthz").status(404);
  EXPECT_TRUE(base::runUntil(api().ping()));
  EXPECT_FALSE(Reachability::instance().isUnreachable());
  EXPECT_EQ(notices, 2);
}

// The party code and the free episode claim are static, so they hold for the whole client, yet
// they may only travel on stream paths. The second request checks that an ordinary content read
// leaves them out.
TEST_F(ApiClientTest, StreamCallsCarryPartyAndFreeEpisodeHeadersOnly) {
  svc.on("GET", "/svc/api/*").json(Json::object());
  ApiClient::partyCode = "ABCDEFGHJK";
  ApiClient::freeEpisodeClaim = true;
  base::runUntil(api().getJson("/api/premium/stream/42", {.retry = false}));
  base::runUntil(api().getJson("/api/content/42", {.retry = false}));
  auto stream = svc.requests("GET", "/svc/api/premium/stream/42").at(0);
  auto other = svc.requests("GET", "/svc/api/content/42").at(0);
  EXPECT_EQ(stream.header("X-BL-Party"), "ABCDEFGHJK");
  EXPECT_EQ(stream.header("X-BL-Free-Episode"), "1");
  EXPECT_FALSE(other.header("X-BL-Party"));
  EXPECT_FALSE(other.header("X-BL-Free-Episode"));
}

// Covers a path that has its own query, read with no query option, with an empty map and with a
// filled one. The first two keep lang=am; the filled map replaces it entirely.
TEST_F(ApiClientTest, QueriesReplaceOrKeepThePathsOwn) {
  svc.on("GET", "/svc/api/home/tonight").json(Json::object());
  base::runUntil(api().getJson("/api/home/tonight?lang=am"));
  // Retries are off so that this read goes out. It has the same address as the one before, and
  // memory would otherwise answer it and leave two requests instead of three.
  base::runUntil(api().getJson("/api/home/tonight?lang=am", {.query = QueryMap{}, .retry = false}));
  base::runUntil(api().getJson("/api/home/tonight?lang=am", {.query = QueryMap{{"q", "a b"}}}));
  auto r = svc.requests("GET", "/svc/api/home/tonight");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].query, "lang=am");
  EXPECT_EQ(r[1].query, "lang=am");
  EXPECT_EQ(r[2].param("q"), "a b");
  EXPECT_FALSE(r[2].param("lang"));
}

// Covers a body of more than 70,000 bytes, a 204 without a body and a body that is not JSON. The
// first is judged by its decoded value alone.
TEST_F(ApiClientTest, LargeAnswersDecodeOnAWorkerAndEmptyBodiesDecodeToNone) {
  std::string big(70'000, 'a');
  svc.on("GET", "/svc/api/big").json({{"s", big}});
  svc.on("GET", "/svc/api/empty").status(204);
  svc.on("GET", "/svc/api/bad").body("{not json", "application/json");
  EXPECT_EQ(base::runUntil(api().getJson("/api/big"))->at("s").get<std::string>().size(), 70'000u);
  // No body is a valid result, given as an empty optional and not as an exception.
  EXPECT_FALSE(base::runUntil(api().getJson("/api/empty")).has_value());
  auto bad = api().getJson("/api/bad", {.retry = false});
  try {
    base::runUntil(bad);
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.failure(), ApiFailure::malformed);
  }
}

// An oversized body has to be given up part way. One route has a set length of 2 GiB and the other
// never ends, so reading either one whole would show in the byte counts or run into the time
// limit.
TEST_F(ApiClientTest, AnswersLargerThanTheLimitFailAsMalformedWithoutBeingReadWhole) {
  // The LL suffix matters: 2 << 30 is 2,147,483,648, one more than a 32-bit int can hold.
  auto& huge = svc.on("GET", "/svc/api/huge").repeat(std::string(64 * 1024, ' '), 2LL << 30);
  // The method is a wildcard because both the GET and the upload below use this route.
  auto& endless = svc.on("*", "/svc/api/endless").repeat(std::string(64 * 1024, ' '));
  auto tooLarge = [](auto task) {
    try {
      base::runUntil(task, 60'000);
      ADD_FAILURE() << "read whole";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.failure(), ApiFailure::malformed);
      EXPECT_NE(e.message().find("body larger than " + std::to_string(ApiClient::kMaxBodyBytes) + " bytes"),
                std::string::npos)
          << e.message();
    }
  };
  tooLarge(api().getJson("/api/huge", {.retry = false}));
  // Less than 32 MiB of the 2 GiB may have left the service.
  EXPECT_LT(huge.repeatedBytes(), 32 << 20);
  tooLarge(api().getJson("/api/endless", {.retry = false}));
  // An upload hands the error itself on.
  EXPECT_THROW(
      base::runUntil(api().postMultipart("/api/endless", {}, {{.field = "f", .filename = "a", .bytes = "x"}}), 60'000),
      platform::BodyTooLargeError);
  // Two calls hit this route, so the bound is doubled. Each may take the body limit plus 32 MiB
  // for bytes sent before the client let go.
  EXPECT_LT(endless.repeatedBytes(), 2 * (ApiClient::kMaxBodyBytes + (32 << 20)));
}

// The session cookie is stored from one answer and sent with later requests to the service, but it
// must not follow a redirect to another origin.
TEST_F(ApiClientTest, CookiesGoOnlyToOurHostAcrossRedirects) {
  fake::FakeService other;
  svc.on("GET", "/svc/api/login").header("Set-Cookie", "__Secure-session_token=abc; Path=/").json(Json::object());
  svc.on("GET", "/svc/api/away").status(302).header("location", other.origin() + "/landing");
  other.on("GET", "/landing").json({{"there", true}});
  base::runUntil(api().getJson("/api/login", {.retry = false}));
  // The jar gives back only the name and value; attributes such as Path are not part of what is
  // sent.
  EXPECT_EQ(CookieJar::instance().header(), "__Secure-session_token=abc");
  EXPECT_EQ(base::runUntil(api().getJson("/api/away", {.retry = false})), (Json{{"there", true}}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/away").at(0).header("cookie"), "__Secure-session_token=abc");
  EXPECT_FALSE(other.requests("GET", "/landing").at(0).header("cookie"));
}

// An upload that fails is sent once, and its error keeps the service's message and the status 500.
// A retried read that ends in a 5xx loses its status instead. The second half opens an event
// stream and reads one event.
TEST_F(ApiClientTest, MultipartUploadsOnceAndStreamsOpenWithTheirHeaders) {
  svc.on("POST", "/svc/api/support").status(500).json({{"message", "boom"}});
  auto up =
      api().postMultipart("/api/support", {{"kind", "bug"}},
                          {{.field = "file", .filename = "a\"b.txt", .bytes = "hello", .contentType = "text/plain"}});
  try {
    base::runUntil(up);
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "boom");
    EXPECT_EQ(e.status(), 500);
  }
  auto reqs = svc.requests("POST", "/svc/api/support");
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].header("content-type")->find("multipart/form-data; boundary=----brisalune"), std::string::npos);
  EXPECT_NE(reqs[0].body.find("hello"), std::string::npos);

  auto& events = svc.on("GET", "/svc/api/party/*/events").events();
  auto open = api().openStream("/api/party/P1/events");
  ApiStream s = base::runUntil(open);
  EXPECT_EQ(s.response.status(), 200);
  // The event is sent only after the stream's client is counted, since an event sent earlier might
  // reach nobody.
  ASSERT_TRUE(base::runUntil([&] { return events.clients() == 1; }, 5000));
  events.send("hi", "state");
  auto chunk = s.response.next();
  auto text = base::runUntil(chunk);
  ASSERT_TRUE(text);
  // Searched for rather than compared, because the chunk also holds the framing of the event.
  EXPECT_NE(text->find("data: hi"), std::string::npos);
  auto r = svc.requests("GET", "/svc/api/party/P1/events").at(0);
  EXPECT_EQ(r.header("accept"), "text/event-stream");
  EXPECT_EQ(r.header("cache-control"), "no-cache");
  EXPECT_FALSE(r.header("X-Request-ID"));
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// The catalogue disk cache across a restart.
TEST_F(ApiClientTest, CatalogueAnswersServeFromDiskAfterARestartAndRevalidateOnce) {
  // g_get_real_time counts microseconds, so dividing by 1000 gives the milliseconds this clock
  // runs on.
  base::ScopedFakeClock clock(g_get_real_time() / 1000);
  svc.on("GET", "/svc/api/home").json({{"rails", 1}});
  svc.on("GET", "/svc/api/content/browse").json({{"items", Json::array()}});
  EXPECT_EQ(base::runUntil(api().getJson("/api/home")), (Json{{"rails", 1}}));
  base::runUntil(api().getJson("/api/content/browse", {.query = QueryMap{{"offset", "40"}}}));
  base::runUntil(api().getJson("/api/content/browse", {.query = QueryMap{{"q", "x"}}}));
  // The answer reaches the caller before the disk copy is certain to exist, so the test waits for
  // it. The pages with an offset or a search text must not be stored at all.
  ASSERT_TRUE(
      base::runUntil([&] { return CatalogueCache::instance().peek(api().uri("/api/home")).has_value(); }, 3000));
  EXPECT_FALSE(CatalogueCache::instance().peek(api().uri("/api/content/browse", QueryMap{{"offset", "40"}})));
  EXPECT_FALSE(CatalogueCache::instance().peek(api().uri("/api/content/browse", QueryMap{{"q", "x"}})));

  // Restart, 23 h later: the stored copy answers before the network does.
  platform::Prefs::closeAll();
  ApiClient::resetForTest();
  CatalogueCache::resetForTest();
  clock->advance(23 * 3600 * 1000);
  base::runUntil(CatalogueCache::instance().load());
  // Forgets the requests made before the restart, so the count at the end covers only the
  // revalidation.
  svc.clearRequests();
  // While the new answer is held back, a result of rails 1 can only be the stored copy.
  auto& held = svc.on("GET", "/svc/api/home").json({{"rails", 2}}).hold();
  int announced = 0;
  auto sub = CatalogueUpdates::instance().listen([&] { ++announced; });
  EXPECT_EQ(base::runUntil(api().getJson("/api/home")), (Json{{"rails", 1}}));
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 3000));
  EXPECT_EQ(base::runUntil(api().getJson("/api/home")), (Json{{"rails", 1}}));  // no second revalidation
  // A fresh read joins the revalidation under way and gets its answer, not an empty one.
  auto fresh = api().getJson("/api/home", {.fresh = true});
  held.release();
  EXPECT_EQ(base::runUntil(fresh), (Json{{"rails", 2}}));
  ASSERT_TRUE(base::runUntil([&] { return announced == 1; }, 3000));
  EXPECT_EQ(CatalogueUpdates::instance().lastPath(), "/api/home");
  // Three reads since the restart, two from the stored copy and one fresh, caused a single
  // request.
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").size(), 1u);
  EXPECT_EQ(base::runUntil(api().getJson("/api/home")), (Json{{"rails", 2}}));  // from memory now
}

// A client dropped while its requests run (a test's reset) ends them against itself: cancelled,
// never tried again on the freed client.
TEST_F(ApiClientTest, AClientDroppedWhileItsRequestsRunEndsThemWithoutTryingAgain) {
  base::ScopedFakeClock clock;
  auto& held = svc.on("GET", "/svc/api/home").json({{"rails", 1}}).hold();
  auto read = api().getJson("/api/home");
  auto text = api().getText("/api/home");
  // Both requests must be at the service before the client goes. There are two because a text read
  // does not join a JSON read of the same path.
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 2; }, 5000));
  ApiClient::resetForTest();
  ASSERT_TRUE(base::runUntil([&] { return read.done() && text.done(); }, 5000));
  EXPECT_THROW(read.result(), ApiException);
  EXPECT_THROW(text.result(), ApiException);
  clock->advance(10'000);  // past every back-off
  base::drainLoop();
  EXPECT_EQ(ApiClient::exchangesUnderWay(), 0u);
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").size(), 2u);
  // Released last, so that no answer could complete the calls before they were cancelled.
  held.release();
}

// A prefix only counts up to a whole segment, so /api/homes is refused, and a content id must be a
// number. Trailing slashes, unlisted sub-pages such as reviews, and paths with something in front
// are refused too.
TEST(CatalogueCachePaths, OnlyCataloguePathsAreKept) {
  const std::pair<const char*, bool> cases[] = {
      {"/api/home", true},
      {"/api/home/rows", true},
      {"/api/homes", false},
      {"/api/content/42", true},
      {"/api/content/42/similar", true},
      {"/api/content/42/reviews", false},
      {"/api/content/x", false},
      {"/api/content/", false},
      {"/api/content/42/similar/", false},
      {"/api/lists/7", true},
      {"/api/lists/7/vote", false},
      {"/api/lists/public", true},
      {"/api/reviews/content/9", true},
      {"/api/reviews/content/9/me", false},
      {"/x/api/content/42", false},
  };
  for (const auto& [path, kept] : cases) {
    EXPECT_EQ(CatalogueCache::isCataloguePath(path), kept) << path;
    // Asking twice checks that a repeated question gets the same answer as the first.
    EXPECT_EQ(CatalogueCache::isCataloguePath(path), kept) << path << " (asked again)";
  }
}

}  // namespace
}  // namespace bl
