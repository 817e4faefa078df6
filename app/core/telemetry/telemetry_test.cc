// Trail, route templates, QoE faults, telemetry switches and API failure reports.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "core/telemetry/route_template.h"
#include "core/telemetry/startup_watchdog.h"
#include "core/telemetry/telemetry_fixture.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;
using Test = test::TelemetryTest;

// The rows also fix the edges: a query, a fragment, empty segments and a trailing slash vanish, an
// address without a path gives "/", and "Content" with a capital is unknown although "content" is
// known. The last row shows the length limit, as twenty segments come out as twelve.
TEST(RouteTemplateTest, Table) {
  const std::string twenty = "/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/api/content/12345/similar?page=2", "/api/content/:id/similar"},
      {"/api/lists/my-favourites", "/api/lists/:p"},
      {"https://brisalune.app/svc/api/me/alerts#x", "/svc/api/me/alerts"},
      {"https://brisalune.app", "/"},
      {"", "/"},
      {"//api//Content/", "/api/:p"},
      {twenty, "/:p/:p/:p/:p/:p/:p/:p/:p/:p/:p/:p/:p"},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteTemplate::of(c.in), c.out) << c.in;
}

TEST_F(Test, TrailKeepsTheLastFiftyOldestFirst) {
  for (int i = 0; i < 60; ++i) {
    Trail::route("Screen" + std::to_string(i));
    clock->advance(10);
  }
  Json snap = Trail::snapshot();
  ASSERT_EQ(snap.size(), 50u);
  EXPECT_EQ(snap.front()["r"], "Screen10");
  EXPECT_EQ(snap.back()["r"], "Screen59");
  // Times are relative to the snapshot, taken at 600 ms. Screen10 was recorded at 100 ms, hence
  // -500, and Screen59 at 590 ms, hence -10.
  EXPECT_EQ(snap.front()["dt"], -500);
  EXPECT_EQ(snap.back()["dt"], -10);
  EXPECT_EQ(Trail::currentScreen(), "Screen59");
}

TEST_F(Test, TrailSnapshotIsCutToFourThousandCharactersFromTheOldest) {
  const std::string id(200, 'x');
  for (int i = 0; i < 50; ++i) Trail::api("get", "/api/home", i, 200, std::nullopt, id + std::to_string(i));
  Json snap = Trail::snapshot();
  EXPECT_LE(base::dumpJson(snap).size(), Trail::kSnapshotChars);
  // Each entry is a little over 200 characters, so fewer than 300 left unused shows that no more
  // entries were dropped than the limit required.
  EXPECT_GT(base::dumpJson(snap).size(), Trail::kSnapshotChars - 300);
  EXPECT_EQ(snap.back()["id"], id + "49");
  EXPECT_EQ(snap.back()["m"], "GET");
  EXPECT_EQ(snap.back()["r"], "/api/home");

  // A single entry longer than the limit is still given.
  Trail::resetForTest();
  Trail::api("GET", "/api/home", 1, 200, std::nullopt, std::string(5000, 'y'));
  EXPECT_EQ(Trail::snapshot().size(), 1u);
}

// Eight calls leave five entries. The route with a space, the forty-letter tab and the player text
// with a sentence in it are dropped, while "_Wrapper<int>" loses its type argument and "Home " is
// trimmed and lowered.
TEST_F(Test, TrailAcceptsOnlyNamesItKnows) {
  Trail::route("_Wrapper<int>");
  Trail::route("Has space");
  Trail::tab("Home ");
  Trail::tab(std::string(40, 'a'));
  Trail::player("partial: ended at the edge");
  Trail::player("buffering");
  Trail::hang(7000);
  Trail::lifecycle("paused");
  Json snap = Trail::snapshot();
  ASSERT_EQ(snap.size(), 5u);
  EXPECT_EQ(snap[0]["r"], "_Wrapper");
  EXPECT_EQ(snap[1]["r"], "tab:home");
  EXPECT_EQ(snap[2]["v"], "buffering");
  EXPECT_EQ(snap[3]["k"], "hang");
  EXPECT_EQ(snap[3]["ms"], 7000);
  EXPECT_EQ(snap[4]["k"], "life");
  // The tab entry came later but does not replace the screen set by the last accepted route.
  EXPECT_EQ(Trail::currentScreen(), "_Wrapper");
}

TEST_F(Test, TrailSwitchedOffKeepsNothing) {
  Trail::route("Home");
  TelemetryFlags::apply(Json::object({{"trail", false}}), false);
  EXPECT_TRUE(Trail::snapshot().empty());
  Trail::route("Detail");
  // The empty object turns the trail on again, because a missing member means on.
  TelemetryFlags::apply(Json::object(), false);
  EXPECT_TRUE(Trail::snapshot().empty());  // the recording while off emptied the ring
}

// The address goes as a whole, its query included. The thirty-letter run is redacted, yet the two
// longer codes joined by underscores stay, so length alone does not decide.
TEST_F(Test, QoeDetailsAreScrubbed) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"stall at https://cdn.example/v/abc?token=1 after 3s", "stall at [url] after 3s"},
      {"token " + std::string(30, 'a') + " end", "token [redacted] end"},
      {"DECODER_INIT_FAILED_WITH_EXTRA_CONTEXT", "DECODER_INIT_FAILED_WITH_EXTRA_CONTEXT"},
      {"decoder_init_failed_with_extra_context_x", "decoder_init_failed_with_extra_context_x"},
      {"short_token_123", "short_token_123"},
  };
  for (const auto& c : cases) EXPECT_EQ(QoeFault::scrub(c.in), c.out) << c.in;
}

// The detail is part of the key: "at 20s" is recorded beside "at 10s", the immediate repeat of "at
// 10s" is dropped, and after exactly 120,000 ms it is accepted again. That makes three records
// from four calls.
TEST_F(Test, QoeFaultOncePerKeyInTwoMinutes) {
  QoeFault::record("stream_stall", "player", "at 10s");
  QoeFault::record("stream_stall", "player", "at 20s");
  QoeFault::record("stream_stall", "player", "at 10s");
  clock->advance(120'000);
  QoeFault::record("stream_stall", "player", "at 10s");
  const auto& r = ErrorBox::recorded();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].error, "stream_stall (at 10s)");
  EXPECT_EQ(r[0].context, "qoe/player");
  EXPECT_EQ(r[0].severity, 13);
  EXPECT_EQ(r[1].error, "stream_stall (at 20s)");

  // Four stalls have been reported by now and the time is still empty; only the decoder fault
  // below sets it.
  EXPECT_FALSE(QoeFault::lastSeen());
  QoeFault::record("decoder_hung", "player");
  EXPECT_EQ(QoeFault::lastSeen(), clock->nowMs());
  EXPECT_EQ(QoeFault::retryAfterClass(std::nullopt), "retry_after=none");
  EXPECT_EQ(QoeFault::retryAfterClass(30), "retry_after=short");
  // 300 is the last value of the medium class, and 301 already falls into the long one.
  EXPECT_EQ(QoeFault::retryAfterClass(300), "retry_after=medium");
  EXPECT_EQ(QoeFault::retryAfterClass(301), "retry_after=long");
}

TEST_F(Test, SwitchesFollowTheLineUpAndAreStored) {
  struct Case {
    std::optional<Json> telemetry;
    bool hang, api, trail;
  } cases[] = {
      {std::nullopt, true, true, true},
      {Json::object({{"trail", false}}), true, true, false},
      {Json::object({{"hangWatchdog", false}, {"apiFailureReports", 0}, {"trail", nullptr}}), false, true, true},
      {Json("off"), true, true, true},
  };
  // The rows run one after another on the same state, so each starts from the switches the row
  // before left. The first changes none of them but still writes, because nothing is stored yet.
  for (const auto& c : cases) {
    TelemetryFlags::applyFrom(c.telemetry ? &*c.telemetry : nullptr);
    EXPECT_EQ(TelemetryFlags::hangWatchdog(), c.hang);
    EXPECT_EQ(TelemetryFlags::apiFailureReports(), c.api);
    EXPECT_EQ(TelemetryFlags::trail(), c.trail);
    auto stored = AppStorage::prefs()->getString(TelemetryFlags::kPrefKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, base::dumpJson(
                           Json::object({{"hangWatchdog", c.hang}, {"apiFailureReports", c.api}, {"trail", c.trail}})));
  }
  // Four rows give three rises: the first changes nothing, the second turns the trail off, the
  // third changes two switches at once and counts once, and the fourth turns hangWatchdog back on.
  EXPECT_EQ(TelemetryFlags::revision().get(), 3);
}

TEST_F(Test, StoredSwitchesAreReadUnlessTheLineUpCameFirst) {
  AppStorage::prefs()->setString(TelemetryFlags::kPrefKey,
                                 R"({"hangWatchdog":false,"apiFailureReports":true,"trail":true})");
  base::runUntil(TelemetryFlags::load());
  EXPECT_FALSE(TelemetryFlags::hangWatchdog());

  // Forgets the finished read as well, so the load below starts a new one instead of returning at
  // once.
  TelemetryFlags::resetForTest();
  const Json on = Json::object();
  TelemetryFlags::applyFrom(&on);
  // Written after applyFrom, which stores its own text and would overwrite this one. The load
  // therefore finds false in the preferences, and the switch stays on only because the line-up
  // came first.
  AppStorage::prefs()->setString(TelemetryFlags::kPrefKey, R"({"hangWatchdog":false})");
  base::runUntil(TelemetryFlags::load());
  EXPECT_TRUE(TelemetryFlags::hangWatchdog());
}

// ---- API failure reports

std::exception_ptr apiError(std::optional<int> status, ApiFailure failure = ApiFailure::none) {
  return std::make_exception_ptr(ApiException("HTTP", {.status = status, .failure = failure}));
}

void finish(const std::string& path, std::exception_ptr error, std::optional<int> status = std::nullopt) {
  // No test here passes a status of its own, so the codes they expect in the trail and the reports
  // come from the exception.
  ApiFailureReport::finished({status, "GET", 12, path, "req-1", error});
}

// A 500 on an ordinary route is filed, as the tests below show, so here the paths alone keep both
// the trail and the box empty.
TEST_F(Test, HealthProbesAndIngestAreNeverLookedAt) {
  finish("/healthz", apiError(503));
  finish("/api/errors/ingest", apiError(500));
  EXPECT_TRUE(Trail::snapshot().empty());
  EXPECT_TRUE(ErrorBox::recorded().empty());
}

TEST_F(Test, ClientRefusalsAreTrailedNotFiled) {
  auto e = apiError(404);
  finish("/api/content/7", e);
  Json snap = Trail::snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0]["f"], "4xx");
  EXPECT_EQ(snap[0]["s"], 404);
  EXPECT_EQ(snap[0]["r"], "/api/content/:id");
  EXPECT_EQ(snap[0]["id"], "req-1");
  EXPECT_TRUE(ErrorBox::recorded().empty());
  EXPECT_FALSE(ApiFailureReport::wasReported(e));
  // The facts are available for an error that was not filed, so having facts and having been
  // reported are separate answers.
  auto facts = ApiFailureReport::factsOf(e);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->reportFields()["culprit"], "api GET /api/content/:id");
}

// The failures come at 0, 30 and 61 seconds. The second falls within a minute of the first report
// and is only trailed; the third is past it and is filed, giving two records and three trail
// entries.
TEST_F(Test, AServerFailureIsFiledOncePerMinute) {
  finish("/api/home", apiError(502));
  clock->advance(30'000);
  finish("/api/home", apiError(502));
  clock->advance(31'000);
  auto third = apiError(502);
  finish("/api/home", third);
  ASSERT_EQ(ErrorBox::recorded().size(), 2u);
  EXPECT_EQ(ErrorBox::recorded()[0].context, "api GET /api/home");
  EXPECT_EQ(ErrorBox::recorded()[0].error, "ApiException(HTTP, 502)");
  EXPECT_TRUE(ApiFailureReport::wasReported(third));
  EXPECT_EQ(Trail::snapshot().size(), 3u);
}

TEST_F(Test, EdgeStatusesCountOnlyTowardsAnOutage) {
  finish("/api/home", apiError(522));
  EXPECT_TRUE(ErrorBox::recorded().empty());
  // None of the three is filed by itself. The third distinct route completes the outage, which is
  // the one record expected.
  finish("/api/search", apiError(522));
  finish("/api/browse", apiError(522));
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::recorded()[0].error, "backend unreachable: 5xx on 3 routes");
}

TEST_F(Test, ThreeFailingRoutesGiveOneOutageThenSilence) {
  ErrorBox::init();
  finish("/api/home", apiError(500));
  finish("/api/search", apiError(500));
  clock->advance(59'000);
  // At 59 seconds all three routes have failed within a minute. The outage takes the place of this
  // route's own report, so the box holds two route reports and one outage, which carries the
  // status of this last failure.
  finish("/api/browse", apiError(503));
  auto envelopes = ErrorBox::pending();
  ASSERT_EQ(envelopes.size(), 3u);
  EXPECT_EQ(envelopes[0]["route"], "/api/home");
  const Json& outage = envelopes[2];
  EXPECT_EQ(outage["message"], "api: backend unreachable: 5xx on 3 routes");
  EXPECT_FALSE(outage.contains("route"));
  EXPECT_EQ(outage["culprit"], "api outage");
  EXPECT_EQ(outage["http_status"], 503);

  // Still silent 599 seconds after the outage, and filing again at 601. A failure swallowed in
  // between counts as reported, since the outage covers it.
  clock->advance(599'000);
  auto quiet = apiError(500);
  finish("/api/me", quiet);
  EXPECT_EQ(ErrorBox::pending().size(), 3u);
  EXPECT_TRUE(ApiFailureReport::wasReported(quiet));
  clock->advance(2'000);
  finish("/api/me", apiError(500));
  EXPECT_EQ(ErrorBox::pending().size(), 4u);
}

TEST_F(Test, OnlyTenReportsARun) {
  std::exception_ptr last;
  for (int i = 0; i < 11; ++i) {
    last = apiError(std::nullopt, i % 2 ? ApiFailure::malformed : ApiFailure::unknown);
    finish("/api/x", last);
    // A step of 61 seconds gets past the limit of one report a minute, and keeping to one route
    // avoids an outage, so the limit of ten is the only thing left to stop the eleventh. That one
    // still counts as reported.
    clock->advance(61'000);
  }
  EXPECT_EQ(ErrorBox::recorded().size(), 10u);
  EXPECT_TRUE(ApiFailureReport::wasReported(last));
}

// A status takes precedence over the failure value, as the row with 500 and offline shows; the
// failure value decides only when there is no status.
TEST_F(Test, FailureKinds) {
  struct Case {
    std::optional<int> status;
    ApiFailure failure;
    const char* kind;
  } cases[] = {
      {404, ApiFailure::none, "4xx"},
      {500, ApiFailure::offline, "5xx"},
      {std::nullopt, ApiFailure::timeout, "timeout"},
      {std::nullopt, ApiFailure::offline, "offline"},
      {std::nullopt, ApiFailure::tls, "tls"},
      {std::nullopt, ApiFailure::malformed, "parse"},
      {std::nullopt, ApiFailure::server, "5xx"},
      {std::nullopt, ApiFailure::none, "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiFailureReport::failureKindOf(ApiException("x", {.status = c.status, .failure = c.failure})), c.kind);
  }
  const std::string id = ApiFailureReport::newRequestId();
  ASSERT_EQ(id.size(), 36u);
  // In the text form of a random UUID, index 14 holds the version, 4, and index 19 holds the
  // variant, one of 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

// ---- start-up watchdog

class StartupTest : public test::TelemetryTest {
 protected:
  void SetUp() override {
    TelemetryTest::SetUp();
    StartupWatchdog::resetForTest();
  }
  void TearDown() override {
    // Done before the base tear-down, which advances the clock and could otherwise run a timer
    // that is still armed.
    StartupWatchdog::resetForTest();
    TelemetryTest::TearDown();
  }
};

TEST_F(StartupTest, AFirstFrameInTimeRecordsNothing) {
  StartupWatchdog::arm();
  clock->advance(3'000);
  StartupWatchdog::noteFrameBuilt();
  StartupWatchdog::noteFrameRasterised();
  // Takes the clock to 23 seconds, well past the limit, so the silence comes from the cancelled
  // timer and not from stopping early.
  clock->advance(20'000);
  EXPECT_FALSE(StartupWatchdog::fired());
  EXPECT_TRUE(ErrorBox::recorded().empty());
}

TEST_F(StartupTest, NoPictureAfterTenSecondsIsAFault) {
  for (bool built : {true, false}) {
    // Needed on each pass, as arm does nothing while the watchdog is already armed and the built
    // flag would carry over.
    StartupWatchdog::resetForTest();
    QoeFault::resetForTest();
    ErrorBox::clearRecorded();
    StartupWatchdog::arm();
    if (built) StartupWatchdog::noteFrameBuilt();
    clock->advance(9'999);
    EXPECT_TRUE(ErrorBox::recorded().empty());
    clock->advance(1);
    ASSERT_EQ(ErrorBox::recorded().size(), 1u);
    const auto& r = ErrorBox::recorded()[0];
    // Searching backwards from position 0 tests only the beginning; the rest of the line depends
    // on the machine that runs the test.
    EXPECT_EQ(r.error.rfind(built ? "startup_no_raster (platform=linux" : "startup_no_first_frame (platform=linux", 0),
              0u)
        << r.error;
    EXPECT_EQ(r.context, "qoe/startup");
    EXPECT_EQ(r.severity, 13);
  }
}

// In the first map, iris_dri.so gives intel and libGLX_mesa.so.0.0.0 gives mesa after lowering,
// while libiris.txt is no library and "[heap]" has no slash. The empty GDK_BACKEND and the blank
// stage leave no fact, and forty letters exceed the token limit and become "other".
TEST(StartupFactsTest, Table) {
  const std::string intelMaps =
      "7f00-7f01 r-xp 0 08:01 1 /usr/lib/x86_64-linux-gnu/dri/iris_dri.so\n"
      "7f02-7f03 r-xp 0 08:01 2 /usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0\n"
      "7f04-7f05 r-xp 0 08:01 3 /usr/lib/x86_64-linux-gnu/libiris.txt\n"
      "[heap]\n";
  const std::string nvidiaMaps = "7f00-7f01 r-xp 0 08:01 1 /usr/lib/libnvidia-glcore.so.535\n";
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> maps, stage, life;
    std::string facts;
  } cases[] = {
      {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"GDK_BACKEND", ""}, {"XDG_SESSION_TYPE", "wayland"}},
       intelMaps,
       "prewarm",
       "resumed",
       "platform=linux stage=prewarm life=resumed session=wayland desktop=ubuntu+gnome appimage=no driver=intel+mesa"},
      {{{"XDG_CURRENT_DESKTOP", std::string(40, 'x')}, {"APPIMAGE", ""}, {"LIBGL_ALWAYS_SOFTWARE", "1"}},
       nvidiaMaps,
       std::nullopt,
       std::nullopt,
       "platform=linux desktop=other appimage=yes swrast=yes driver=nvidia"},
      {{{"LIBGL_ALWAYS_SOFTWARE", "0"}, {"GDK_BACKEND", "x11"}},
       std::nullopt,
       " ",
       std::nullopt,
       "platform=linux appimage=no gdk=x11"},
  };
  // The struct holds maps, stage and life, but factsFrom takes life, maps and stage. All three
  // have the same type, so a swap would compile.
  for (const auto& c : cases) EXPECT_EQ(StartupWatchdog::factsFrom(c.env, c.life, c.maps, c.stage), c.facts);
  EXPECT_EQ(StartupWatchdog::driversFrom("/a/nouveau_dri.so\n/b/radeonsi_dri.so\n/c/zink_dri.so\n/d/libnvidia.so\n"),
            "amdgpu+nouveau+zink");
}

TEST_F(StartupTest, LaunchWorkIsBoundedToFiveSeconds) {
  bool slowDone = false;
  std::vector<base::Task<void>> work;
  work.push_back(base::launch([&]() -> base::Task<void> {
    co_await base::delay(7'000);
    slowDone = true;
  }));
  auto bounded = StartupWatchdog::bound(std::move(work));
  EXPECT_EQ(StartupWatchdog::stage(), "prewarm");
  clock->advance(4'999);
  EXPECT_FALSE(bounded.done());
  clock->advance(1);
  EXPECT_TRUE(bounded.done());
  EXPECT_EQ(StartupWatchdog::stage(), "prewarm_timeout");
  // Brings the clock to 8 seconds, past the 7 the work needs. It also lets the work end while
  // slowDone, which it holds by reference, still exists.
  clock->advance(3'000);
  EXPECT_TRUE(slowDone);
  StartupWatchdog::setStage("runapp");
  int lines = 0;
  for (const auto& l : logs) lines += l.find("launch work outran 5s; painting now") != std::string::npos;
  EXPECT_EQ(lines, 1);

  // Work that ends in time, one part failing, returns at once with the failure logged.
  std::vector<base::Task<void>> quick;
  quick.push_back(base::launch([]() -> base::Task<void> {
    throw std::runtime_error("no disk");
    // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
    // instead of leaving the call itself.
    co_return;
  }));
  auto fast = StartupWatchdog::bound(std::move(quick));
  // The clock has not moved since the call, so the wait ended with the work and not with the
  // limit.
  EXPECT_TRUE(fast.done());
  EXPECT_TRUE(logged("[startup] launch work failed: no disk"));
}

}  // namespace
}  // namespace bl
