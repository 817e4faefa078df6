/*
 * Checks marker parsing, the thresholds behind the player's decisions, the queries sent, and the
 * repeat asks for a pending answer. The rules are tried on small JSON texts with positions on both
 * sides of a limit. Fetches run against a fake service whose reply is a captured string, so
 * changing the string changes the next reply. The timing tests move a fake clock by hand, and the
 * last one goes through the real service client to show that its cache does not swallow a repeat
 * ask.
 */
#include "features/player/data/stream_markers.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "features/player/data/fakes_for_test.h"

namespace bl {
namespace {

using base::Json;

// Dereferences without a check, so the text must have the status "ready".
StreamMarkers ready(const char* json) { return *StreamMarkers::fromJson(Json::parse(json)); }

TEST(StreamMarkers, ReadingSegments) {
  // Each field breaks one rule: the intro is empty, 9.7 is cut to 9, a null end drops
  // finalCredits, and of the three newFootage items only 1 to 2 survives, as 3 is no object and 5
  // to 4 runs backwards.
  auto m = ready(R"({"status":"ready","intro":{"startMs":1000,"endMs":1000},"credits":{"startMs":5,"endMs":9.7},
      "finalCredits":{"startMs":1,"endMs":null},"afterCredits":"true","newFootage":[{"startMs":1,"endMs":2},3,
      {"startMs":5,"endMs":4}]})");
  EXPECT_FALSE(m.intro);
  EXPECT_EQ(m.credits, (MarkerSegment{5, 9, 0.5}));
  EXPECT_FALSE(m.finalCredits);
  EXPECT_FALSE(m.afterCredits);
  EXPECT_EQ(m.newFootage.size(), 1u);
  EXPECT_FALSE(StreamMarkers::fromJson(Json::parse(R"({"status":"pending"})")));
  // A number sent as text throws instead of being dropped, both at the top level and inside a
  // segment.
  EXPECT_THROW(StreamMarkers::fromJson(Json::parse(R"({"status":"ready","durationMs":"9"})")), base::JsonTypeError);
  EXPECT_THROW(StreamMarkers::fromJson(Json::parse(R"({"status":"ready","intro":{"startMs":"1","endMs":3}})")),
               base::JsonTypeError);
}

TEST(StreamMarkers, FitsIntroAndNextButton) {
  auto m = ready(R"({"status":"ready","durationMs":1800000,"intro":{"startMs":60000,"endMs":90000}})");
  // 1,802,000 is 2 s off the stored duration and within the 3 s allowed; 1,804,000 is 4 s off.
  EXPECT_TRUE(m.fits(1'802'000));
  EXPECT_FALSE(m.fits(1'804'000));
  EXPECT_FALSE(m.fits(0));
  EXPECT_TRUE(ready(R"({"status":"ready"})").fits(1));
  // The window opens 500 ms before the intro and closes 2 s before its end, so 59,500 and 87,900
  // are inside while 59,400 and 88,000 are outside.
  EXPECT_EQ(m.skipIntroTarget(59'500), 90'000);
  EXPECT_EQ(m.skipIntroTarget(87'900), 90'000);
  EXPECT_EQ(m.skipIntroTarget(59'400), std::nullopt);
  EXPECT_EQ(m.skipIntroTarget(88'000), std::nullopt);
  EXPECT_EQ(m.autoSkipIntroTarget(70'000, true), std::nullopt);  // confidence 0.5 never skips by itself
  // Exactly 0.6 is enough, as the comparison refuses only lower values.
  auto sure = ready(R"({"status":"ready","intro":{"startMs":60000,"endMs":90000,"confidence":0.6}})");
  EXPECT_EQ(sure.autoSkipIntroTarget(70'000, true), 90'000);
  EXPECT_EQ(sure.autoSkipIntroTarget(70'000, false), std::nullopt);
  // An intro of 4 s is under the 5 s minimum, though the position lies inside it.
  EXPECT_EQ(ready(R"({"status":"ready","intro":{"startMs":0,"endMs":4000}})").skipIntroTarget(100), std::nullopt);

  // Credits at 40 % of the running time: the 40-second fallback, no skip range.
  auto early = ready(R"({"status":"ready","credits":{"startMs":400000,"endMs":500000,"confidence":0.9}})");
  // Twice 400,000 is less than 1,000,000, so the credits are ignored despite their confidence of
  // 0.9 and the button waits for the last 40 s.
  EXPECT_FALSE(early.nextButtonVisible(500'000, 1'000'000));
  EXPECT_TRUE(early.nextButtonVisible(960'000, 1'000'000));
  EXPECT_FALSE(early.nextButtonVisible(999'600, 1'000'000));
  EXPECT_TRUE(early.skipRanges(1'000'000).empty());
  // These credits run past the end of the file: the button follows their start, and the skip range
  // is cut at 1,000,000.
  auto late = ready(R"({"status":"ready","credits":{"startMs":900000,"endMs":1100000}})");
  EXPECT_TRUE(late.nextButtonVisible(899'500, 1'000'000));
  EXPECT_FALSE(late.nextButtonVisible(899'499, 1'000'000));
  EXPECT_EQ(late.skipRanges(1'000'000), (std::vector<MarkerSegment>{{900'000, 1'000'000, 0.5}}));
}

TEST(StreamMarkers, FinishPointCreditsAndShift) {
  auto after = ready(R"({"status":"ready","afterCredits":true,"credits":{"startMs":5000000,"endMs":5010000,
      "confidence":0.7}})");
  // Start and confidence would both pass; the scene after the credits alone rules this finish
  // point out.
  EXPECT_EQ(after.finishPoint(6'000'000), std::nullopt);
  ASSERT_TRUE(after.skippableCredits());
  EXPECT_EQ(after.skippableCredits()->start, 5'000'000);
  auto withFinal = after;
  withFinal.finalCredits = MarkerSegment{5'500'000, 5'900'000, 0.8};
  EXPECT_EQ(withFinal.finishPoint(6'000'000), 5'500'000);
  auto shortCredits = after;
  // Leaves 7,999 ms of credits, one short of the 8,000 needed.
  shortCredits.credits->endAt = 5'007'999;
  EXPECT_FALSE(shortCredits.skippableCredits());
  auto lowCredits = ready(R"({"status":"ready","credits":{"startMs":5000000,"endMs":5010000}})");
  EXPECT_EQ(lowCredits.finishPoint(6'000'000), std::nullopt);  // confidence 0.5

  auto m = ready(R"({"status":"ready","durationMs":100000,"intro":{"startMs":20000,"endMs":50000},
      "credits":{"startMs":10000,"endMs":25000},"newFootage":[{"startMs":0,"endMs":30000},{"startMs":40000,"endMs":60000}]})");
  // The credits end at 25,000 and the first footage range at exactly 30,000, so both vanish. The
  // second range moves to 10,000 to 30,000, and the duration drops by the offset too.
  auto s = m.shifted(30'000);
  EXPECT_EQ(s.intro, (MarkerSegment{0, 20'000, 0.5}));
  EXPECT_FALSE(s.credits);
  ASSERT_EQ(s.newFootage.size(), 1u);
  EXPECT_EQ(s.newFootage[0], (MarkerSegment{10'000, 30'000, 0.5}));
  EXPECT_EQ(s.duration, 70'000);
  EXPECT_EQ(m.newFootageRanges(100'000).size(), 2u);
  // The ranges are withheld altogether when the length is 100 s away from the markers' duration.
  EXPECT_TRUE(m.newFootageRanges(200'000).empty());
}

TEST(StreamMarkers, FetchQueriesAndPendingWaits) {
  testing::ScopedEnv env;
  std::string answer;
  env.service.onJson = [&](const auto&) { return Json::parse(answer); };
  const std::pair<const char*, std::optional<std::int64_t>> pending[] = {
      {R"({"status":"pending"})", 40'000},
      {R"({"status":"pending","retryAfter":5})", 15'000},
      {R"({"status":"pending","retryAfter":60})", 60'000},
  };
  for (auto [json, wait] : pending) {
    answer = json;
    auto r = base::runUntil(fetchStreamMarkers(12, 4411, 57, std::string("s2")));
    EXPECT_FALSE(r.markers);
    EXPECT_EQ(r.retryAfterMs, wait) << json;
  }
  EXPECT_EQ(env.service.calls[0].path, "/api/premium/stream/markers");
  // The function takes content before message, while the query sends message before content; three
  // different numbers make a swap visible.
  EXPECT_EQ(env.service.calls[0].query, (QueryList{{"c", "12"}, {"m", "57"}, {"contentId", "4411"}, {"season", "s2"}}));
  // The wrongly typed wait throws inside the fetch and comes out as an empty answer, with no wait
  // to act on.
  answer = R"({"status":"pending","retryAfter":"soon"})";
  EXPECT_FALSE(base::runUntil(fetchStreamMarkers(1, 2, 3, std::string())).retryAfterMs);
  // An empty season key adds no query item, so three remain.
  EXPECT_EQ(env.service.calls.back().query.size(), 3u);
  answer = R"([1])";
  EXPECT_FALSE(base::runUntil(fetchStreamMarkers(1, 2, 3, std::nullopt)).markers);

  // Channel 0 makes the file unusable, but the markers from the same answer are kept.
  answer = R"({"status":"ready","file":{"channelId":0,"messageId":5},"intro":{"startMs":0,"endMs":9000}})";
  auto local = base::runUntil(fetchLocalStreamMarkers(7, 1'800'000, 3, 1));
  EXPECT_FALSE(local.file);
  EXPECT_TRUE(local.markers && local.markers->intro);
  EXPECT_EQ(env.service.calls.back().path, "/api/premium/stream/markers/local");
  EXPECT_EQ(env.service.calls.back().query,
            (QueryList{{"contentId", "7"}, {"durationMs", "1800000"}, {"season", "1"}, {"episode", "3"}}));
  answer = R"({"status":"ready","file":{"channelId":-100,"messageId":5}})";
  EXPECT_EQ(base::runUntil(fetchLocalStreamMarkers(7, 1, std::nullopt, std::nullopt)).file->channelId, -100);
}

TEST(StreamMarkers, PendingAnswersAreAskedAgainOnTheClock) {
  base::ScopedFakeClock clock;  // first: the store's timers run on it until the end
  testing::ScopedEnv env;
  std::vector<std::int64_t> askedAt;
  std::string answer = R"({"status":"pending"})";
  env.service.onJson = [&](const auto&) {
    askedAt.push_back(clock->nowMs());
    return Json::parse(answer);
  };
  auto ask = [](bool fresh) { return fetchStreamMarkers(1, 2, 3, std::nullopt, fresh); };
  auto task = askStreamMarkersUntilReady(ask, [] { return true; });
  // One millisecond short of the default 40 s wait, so only the first ask has been made.
  clock->advance(39'999);
  EXPECT_EQ(askedAt.size(), 1u);
  clock->advance(1);
  EXPECT_EQ(askedAt.size(), 2u);
  // The current wait was fixed at 40 s by the previous answer; this reply is first seen by the
  // third ask and shortens the wait after it to 15 s.
  answer = R"({"status":"pending","retryAfter":5})";
  clock->advance(40'000);
  EXPECT_EQ(askedAt.size(), 3u);
  clock->advance(15'000);
  EXPECT_EQ(askedAt.size(), 4u);
  // Time enough for 20 more asks, of which only 8 are still allowed after the first 4.
  clock->advance(15'000 * 20);
  EXPECT_EQ(askedAt.size(), 12u);  // never more than 12 asks
  ASSERT_TRUE(task.done());
  EXPECT_FALSE(task.result());
  EXPECT_FALSE(env.service.calls.front().fresh);
  for (std::size_t i = 1; i < env.service.calls.size(); ++i) EXPECT_TRUE(env.service.calls[i].fresh) << i;

  askedAt.clear();
  answer = R"({"status":"pending","retryAfter":20})";
  bool sameFile = true;
  auto second = askStreamMarkersUntilReady(ask, [&] { return sameFile; });
  // The first ask has already received the pending reply, so this text is what the second ask gets
  // after 20 s.
  answer = R"({"status":"ready","intro":{"startMs":0,"endMs":6000}})";
  clock->advance(20'000);
  ASSERT_TRUE(second.done());
  EXPECT_TRUE(second.result()->intro);

  answer = R"({"status":"pending","retryAfter":20})";
  auto dropped = askStreamMarkersUntilReady(ask, [&] { return sameFile; });
  sameFile = false;  // the file changed: the answer is dropped and nothing more is asked
  std::size_t before = askedAt.size();
  clock->advance(100'000);
  ASSERT_TRUE(dropped.done());
  EXPECT_FALSE(dropped.result());
  EXPECT_EQ(askedAt.size(), before);
}

// Through the service client: its answer cache keeps answers for 120 s, longer than a wait.
class StreamMarkersService : public ApiClientTest {
 protected:
  // The base fixture is set up first and torn down last, so the playback environment is reset
  // while the base is in place.
  void SetUp() override {
    ApiClientTest::SetUp();
    resetPlaybackEnv();
  }
  void TearDown() override {
    resetPlaybackEnv();
    ApiClientTest::TearDown();
  }
};

TEST_F(StreamMarkersService, EveryReaskOfAPendingAnswerReachesTheService) {
  base::ScopedFakeClock clock;
  const char* path = "/svc/api/premium/stream/markers";
  svc.on("GET", path).json({{"status", "pending"}});
  auto ask = [](bool fresh) { return fetchStreamMarkers(1, 2, 3, std::nullopt, fresh); };
  auto task = askStreamMarkersUntilReady(ask, [] { return true; });
  // Eleven rounds of waiting lead to the twelfth ask, which returns without another wait.
  for (std::size_t n = 1; n < 12; ++n) {
    ASSERT_TRUE(reached("GET", path, n)) << n;
    // The clock may move only once the request has arrived and its 40 s timer exists; time
    // advanced before that would not count towards the wait.
    ASSERT_TRUE(retryArmed(clock.clock, 40'000)) << n;
    clock->advance(40'000);
  }
  ASSERT_TRUE(base::runUntil([&] { return task.done(); }, 5000));
  EXPECT_EQ(svc.requests("GET", path).size(), 12u);
}

}  // namespace
}  // namespace bl
