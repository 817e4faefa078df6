// The error box against the loopback fake service, on the fake clock.
#include "core/telemetry/error_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "core/telemetry/telemetry_fixture.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using base::Json;

// Two kinds of time meet here: the box's delays run on the fake clock, which only a test moves,
// while requests and file work finish on the real loop, which runUntil waits for. A wait on
// something behind a timer must therefore move the clock itself.
class ErrorBoxTest : public test::TelemetryTest {
 protected:
  // The fake service answers under "/svc", so this is that prefix followed by
  // ErrorBox::kIngestPath.
  static constexpr const char* kIngest = "/svc/api/errors/ingest";

  fs::path spool() const { return folders.root / "support" / "error_box" / "spool.json"; }
  std::size_t posts() const { return svc.requests("POST", kIngest).size(); }
  // Waits for at least n posts; a test that allows no more must compare posts() itself.
  bool postsReach(std::size_t n) {
    return base::runUntil([&] { return posts() >= n; }, 5000);
  }
  // Moves the fake clock in small steps, letting the real loop run between them.
  void advance(std::int64_t ms, std::int64_t step = 1000) {
    // The last step is cut to what remains, so advance(2500) moves 1000, 1000 and 500. Draining
    // after each step lets work started by one timer set its next timer before the clock moves on.
    for (std::int64_t done = 0; done < ms; done += step) {
      clock->advance(std::min(step, ms - done));
      base::drainLoop();
    }
  }
  std::string installId() { return base::runUntil(ErrorBox::installId()); }
  std::optional<Json> spoolJson() const {
    std::ifstream in(spool(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return base::parseJson(ss.str());
  }
};

TEST_F(ErrorBoxTest, OneFaultIsPostedFiveSecondsLaterWithTheInstallId) {
  svc.on("POST", kIngest).json({{"ok", true}});
  ErrorBox::init();
  // Waiting for the id first makes sure the report carries it; one made while the lookup is still
  // running may hold null, as EnvelopeRules allows.
  const std::string id = installId();
  ASSERT_EQ(id.size(), 32u);
  ErrorBox::record("boom", "sync");
  // One step to 1 ms short of kFlushDelayMs; the single millisecond that follows reaches exactly
  // 5000.
  advance(4999, 4999);
  EXPECT_EQ(posts(), 0u);
  advance(1);
  ASSERT_TRUE(postsReach(1));
  auto req = svc.requests("POST", kIngest)[0];
  EXPECT_EQ(req.header("X-BL-Install"), id);
  Json body = req.json();
  ASSERT_EQ(body["events"].size(), 1u);
  const Json& e = body["events"][0];
  EXPECT_EQ(e["install_id"], id);
  EXPECT_EQ(e["message"], "sync: boom");
  EXPECT_EQ(e["severity"], 17);
  EXPECT_EQ(e["surface"], "linux");
  EXPECT_EQ(e["app_version"], "2.5.0");
  EXPECT_EQ(e["build"], 2656);
  EXPECT_TRUE(e["stack"].is_null());
  EXPECT_TRUE(e["user_id"].is_null());
  EXPECT_TRUE(body["sent_at"].is_string());
  // Everything was sent: the queue empties and the spool goes.
  ASSERT_TRUE(base::runUntil(
      [&] {
        clock->advance(100);
        return ErrorBox::pending().empty() && !fs::exists(spool());
      },
      5000));
  // The id is kept for the next runs.
  EXPECT_EQ(AppStorage::prefs()->getString(ErrorBox::kInstallKey), id);
}

TEST_F(ErrorBoxTest, AFailedUploadHoldsBackFor120SecondsAndTheSpoolKeepsTheReports) {
  svc.on("POST", kIngest).status(500).then().json({{"ok", true}});
  ErrorBox::init();
  installId();
  ErrorBox::record("first");
  advance(5000);
  ASSERT_TRUE(postsReach(1));
  // The post reaching the service doesn't mean its answer was handled. The log line does, so the
  // 120 s are counted from a known point on the clock.
  ASSERT_TRUE(base::runUntil([&] { return logged("[errorbox] batch held back: ApiException(HTTP 500, 500)"); }, 5000));
  // With the failed report still queued this makes 26, more than the 20 that would otherwise go at
  // once, so the unchanged post count shows that the back-off wins.
  for (int i = 0; i < 25; ++i) ErrorBox::record("more " + std::to_string(i));
  advance(118'000);
  EXPECT_EQ(posts(), 1u);
  ASSERT_TRUE(base::runUntil(
      [&] {
        auto j = spoolJson();
        return j && (*j)["events"].size() == 26u;
      },
      5000));
  // 118 s and 2 s make the full 120. The 26 reports then go as 20 and 6, the second batch needing
  // no further move of the clock.
  advance(2'000);
  ASSERT_TRUE(postsReach(3));
  auto reqs = svc.requests("POST", kIngest);
  EXPECT_EQ(reqs[1].json()["events"].size(), 20u);
  // A failed batch keeps its place at the head of the queue.
  EXPECT_EQ(reqs[1].json()["events"][0]["message"], "first");
  EXPECT_EQ(reqs[2].json()["events"].size(), 6u);
  // The spool is written at most every 2 s; once everything was sent it goes.
  ASSERT_TRUE(base::runUntil(
      [&] {
        clock->advance(100);
        return !fs::exists(spool());
      },
      5000));
}

TEST_F(ErrorBoxTest, AnAnswerTooLargeIsFiledOnceAndItsUploadFailingTheSameWayIsNot) {
  auto& endless = svc.on("*", "/svc/api/*").repeat(std::string(64 * 1024, ' '));  // ingest included
  ErrorBox::init();
  installId();
  // Without retries there is a single read, and so a single fault to count.
  auto read = api().getJson("/api/home", {.retry = false});
  EXPECT_THROW(base::runUntil(read, 60'000), ApiException);
  ASSERT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_NE(ErrorBox::recorded()[0].error.find("body larger than"), std::string::npos);
  advance(5000);
  ASSERT_TRUE(postsReach(1));
  ASSERT_TRUE(base::runUntil([&] { return logged("[errorbox] batch held back: ") && !ErrorBox::uploading(); }, 60'000));
  EXPECT_TRUE(logged("body larger than"));
  // Still one: the failed upload was logged but not recorded. Otherwise each failure would queue
  // another report, whose upload could fail in turn.
  EXPECT_EQ(ErrorBox::recorded().size(), 1u);
  EXPECT_EQ(ErrorBox::pending().size(), 1u);  // kept for a later try
  // Two bodies were cut off, the read and the upload, and each may run 32 MiB past the limit
  // before the sending stops.
  EXPECT_LT(endless.repeatedBytes(), 2 * (ApiClient::kMaxBodyBytes + (32 << 20)));
}

TEST_F(ErrorBoxTest, ARestartSendsTheOldReportsFirstAfterTenSeconds) {
  ErrorBox::init();
  const std::string id = installId();
  base::drainLoop();
  ErrorBox::record("old one");
  ErrorBox::flushToDiskNow();
  ASSERT_TRUE(fs::exists(spool()));
  EXPECT_FALSE(fs::exists(spool().string() + ".now"));

  // The next run.
  ErrorBox::resetForTest();
  svc.on("POST", kIngest).json({{"ok", true}});
  ErrorBox::init();
  // The old report must be loaded before the new one is recorded. This wait leaves the clock
  // alone, so the 10 s floor is still whole afterwards; at 9 s the usual 5 s delay has long passed
  // and only the floor holds the upload back.
  ASSERT_TRUE(base::runUntil([] { return ErrorBox::pending().size() == 1u; }, 5000));
  ErrorBox::record("new one");
  advance(9'000);
  EXPECT_EQ(posts(), 0u);
  advance(1'000);
  ASSERT_TRUE(postsReach(1));
  Json events = svc.requests("POST", kIngest)[0].json()["events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["message"], "old one");
  EXPECT_EQ(events[0]["install_id"], id);
  EXPECT_EQ(events[1]["message"], "new one");
}

TEST_F(ErrorBoxTest, TwentyWaitingReportsGoAtOnce) {
  svc.on("POST", kIngest).json({{"ok", true}});
  ErrorBox::init();
  installId();
  // The twentieth report fills a batch (kBatch), so the post is expected without advancing the
  // clock by the 5 s delay.
  for (int i = 0; i < 20; ++i) ErrorBox::record("r" + std::to_string(i));
  clock->flush();
  ASSERT_TRUE(postsReach(1));
  EXPECT_EQ(svc.requests("POST", kIngest)[0].json()["events"].size(), 20u);
  // The spool's rewrite after the send waits on this clock: let it end with the test.
  ASSERT_TRUE(base::runUntil(
      [&] {
        clock->advance(100);
        return ErrorBox::pending().empty() && !fs::exists(spool());
      },
      5000));
}

TEST_F(ErrorBoxTest, EnvelopeRules) {
  ErrorBox::init();
  Trail::route("HomeScreen");
  // Ends at exactly 2500 characters, 500 times "word ". The spaces matter: an unbroken run could
  // be redacted like the 40 letters further down, instead of being cut at 2000.
  std::string words;
  while (words.size() < 2500) words += "word ";
  ErrorBox::record(words);
  // The version is split at the plus sign into "2.4.1" and build 2600; "3" in the next report has
  // no plus sign and gets build 0.
  ErrorBox::record("hung", "hang", {.severity = 21, .pastAppVersion = "2.4.1+2600", .pastAtMs = 1'700'000'000'123});
  ErrorBox::record("odd", {}, {.pastAppVersion = "3"});
  // The address is replaced whole, query included. Of the fields only hang_ms survives: "other" is
  // not a name the envelope takes, and route is null.
  ErrorBox::record(
      "see https://x.example/a?t=secret with " + std::string(40, 'k'), {},
      {.stackTrace = "at frame", .fields = Json::object({{"hang_ms", 7000}, {"other", 1}, {"route", nullptr}})});
  auto p = ErrorBox::pending();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0]["message"], words.substr(0, 2000) + "\u2026");
  EXPECT_EQ(p[0]["trail"][0]["r"], "HomeScreen");
  EXPECT_FALSE(p[1].contains("trail"));
  EXPECT_EQ(p[1]["app_version"], "2.4.1");
  EXPECT_EQ(p[1]["build"], 2600);
  EXPECT_EQ(p[1]["at"], "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(p[1]["severity"], 21);
  EXPECT_EQ(p[2]["app_version"], "3");
  EXPECT_EQ(p[2]["build"], 0);
  EXPECT_EQ(p[3]["message"], "see [url] with [redacted]");
  EXPECT_EQ(p[3]["stack"], "at frame");
  // The extra fields are put in ahead of the envelope's own.
  EXPECT_EQ(p[3].begin().key(), "hang_ms");
  EXPECT_FALSE(p[3].contains("other"));
  EXPECT_FALSE(p[3].contains("route"));
  EXPECT_TRUE(p[3]["install_id"].is_null() || p[3]["install_id"].is_string());
}

TEST_F(ErrorBoxTest, QueueBounds) {
  ErrorBox::init();
  // One more than kMaxReports, so the oldest, r0, is dropped and r1 to r200 remain.
  for (int i = 0; i < 201; ++i) ErrorBox::record("r" + std::to_string(i));
  auto p = ErrorBox::pending();
  ASSERT_EQ(p.size(), 200u);
  EXPECT_EQ(p.front()["message"], "r1");

  // One report heavier than the whole budget stays alone.
  ErrorBox::record("huge", {}, {.fields = Json::object({{"culprit", std::string(270'000, 'c')}})});
  p = ErrorBox::pending();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["message"], "huge");
}

TEST_F(ErrorBoxTest, ASpoolOfThePreviousRunIsReadWithNumericSeverities) {
  fs::create_directories(spool().parent_path());
  // Severity names are matched without regard to case or surrounding spaces ("warning" is 13, "
  // FATAL " is 21), 13.0 becomes 13, and a missing one takes the default 17. The bare 7 is not an
  // object and is skipped, so four of five entries load.
  std::ofstream(spool()) << R"({"events":[{"message":"a","severity":"warning"},{"message":"b","severity":13.0},)"
                            R"({"message":"c","severity":" FATAL "},{"message":"d"},7]})";
  ErrorBox::init();
  ASSERT_TRUE(base::runUntil([] { return ErrorBox::pending().size() == 4u; }, 5000));
  auto p = ErrorBox::pending();
  EXPECT_EQ(p[0]["severity"], 13);
  EXPECT_EQ(p[1]["severity"], 13);
  EXPECT_EQ(p[2]["severity"], 21);
  EXPECT_EQ(p[3]["severity"], 17);

  ErrorBox::resetForTest();
  // Here "events" is an object, not an array, so nothing is taken from it. The file has to be
  // complete before init, which starts the read.
  std::ofstream(spool()) << R"({"events":{"message":"a"}})";
  ErrorBox::init();
  installId();
  base::drainLoop();
  EXPECT_TRUE(ErrorBox::pending().empty());
}

TEST_F(ErrorBoxTest, AReportRecordedAtStartIsQueuedOnceAfterThePreviousRunsReports) {
  // The install-id lookup repairs broken preferences and records that while the old spool is read.
  fs::create_directories(spool().parent_path());
  std::ofstream(spool()) << R"({"events":[{"message":"old","severity":13}]})";
  fs::create_directories(folders.prefsFile().parent_path());
  std::ofstream(folders.prefsFile()) << "{broken";
  ErrorBox::init();
  installId();
  // Accepts more than two so that a report queued twice gets through to the exact comparison below
  // and fails there.
  ASSERT_TRUE(base::runUntil([] { return ErrorBox::pending().size() >= 2u; }, 5000));
  // Long enough for a spool write (kSpoolEveryMs is 2 s), short enough that the 10 s floor keeps
  // both reports in the queue.
  advance(3'000);
  std::vector<std::string> messages;
  for (const auto& e : ErrorBox::pending()) messages.push_back(e["message"]);
  EXPECT_EQ(messages, (std::vector<std::string>{"old", "storage: storage_repaired/prefs: startedEmpty"}));
}

TEST_F(ErrorBoxTest, UncaughtFilter) {
  ErrorBox::init();
  EXPECT_TRUE(ErrorBox::onUncaught(std::make_exception_ptr(ApiException("gone", {.status = 404}))));
  EXPECT_TRUE(logged("[errorbox] dropped a client refusal: "));
  // A 401 is not counted as handled, unlike the 404 above, which is only logged.
  EXPECT_FALSE(ErrorBox::onUncaught(std::make_exception_ptr(ApiException("who", {.status = 401}))));
  auto filed = std::make_exception_ptr(ApiException("down", {.status = 502}));
  ApiFailureReport::finished({502, "GET", 1, "/api/home", std::nullopt, filed});
  const std::size_t before = ErrorBox::pending().size();
  // Both calls get the same exception object, so the filter can tell that the failure report
  // already dealt with it and adds no second report.
  EXPECT_TRUE(ErrorBox::onUncaught(filed));
  EXPECT_EQ(ErrorBox::pending().size(), before);
  // A task nobody awaits reaches the filter through the uncaught handler.
  base::spawn([]() -> base::Task<> {
    throw std::runtime_error("lost");
    // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
    // call itself, before spawn had a task.
    co_return;
  }());
  auto p = ErrorBox::pending();
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p.back()["message"], "lost");
  // An uncaught error is filed as 21, above the default 17 that a view error gets.
  EXPECT_EQ(p.back()["severity"], 21);
}

// Throws what it is given from its build.
class Failing : public ui::StatelessView {
 public:
  explicit Failing(std::exception_ptr error) : error(std::move(error)) {}
  std::exception_ptr error;
  // Rethrowing keeps the original type, so an ApiException given here can still be recognised by
  // its status.
  ui::Ref build(ui::Context&) const override { std::rethrow_exception(error); }
};

TEST_F(ErrorBoxTest, AViewThatFailsToBuildIsReportedAndTheLogStillHearsIt) {
  ErrorBox::init();
  {
    // Declared before the tester and so destroyed after it, covering the tester's whole life.
    ui::ExpectViewErrors expected;
    ui::Tester t;
    // Two siblings fail, one with a plain error and one with a 404. The text beside them must
    // still be shown, and only the plain error becomes a report.
    t.mount(ui::Column({ui::Text("before"), ui::make<Failing>(std::make_exception_ptr(std::runtime_error("boom"))),
                        ui::make<Failing>(std::make_exception_ptr(ApiException("gone", {.status = 404})))}));
    EXPECT_TRUE(t.exists(ui::find::text("before")));
  }
  auto p = ErrorBox::pending();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["message"], "building bl::(anonymous namespace)::Failing: boom");
  EXPECT_EQ(p[0]["severity"], 17);
  EXPECT_TRUE(logged("[errorbox] dropped a client refusal: "));
  // The handler from before (the log) hears what the filter kept, and only that.
  EXPECT_TRUE(logged("[ui] view error: building bl::(anonymous namespace)::Failing: boom"));
  EXPECT_FALSE(logged("[ui] view error: building bl::(anonymous namespace)::Failing: gone"));
}

}  // namespace
}  // namespace bl
