// The pump against the fake service on the fake clock: lanes, season order,
// refused and failed claims, and transfers that fail.
#include "features/download/data/partial_download.h"
#include "features/download/download_test_fixture.h"

namespace bl::test {
namespace {

class Pump : public DownloadTest {
 protected:
  // Throws when nothing is pending, so tests first wait for the queue to fill.
  QueuedDownload firstPending() { return DownloadQueue::instance().pending().at(0); }
  // Runs the loop while moving the fake clock on by ms in steps.
  void advance(std::int64_t ms, std::int64_t step = 250) {
    // The last step is cut to fit: 600 ms goes 250, 250, 100. Running the loop after each step
    // lets a timer that fires set the next one before the clock moves on.
    for (std::int64_t done = 0; done < ms; done += step) {
      clock->advance(std::min(step, ms - done));
      base::drainLoop();
    }
  }
};

// The held file answers keep two transfers running, so the third request has to stay in the queue
// without a claim.
TEST_F(Pump, NeverMoreThanTwoTransfersRun) {
  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", fileUrl("f")}});
  auto& files = svc.on("GET", "/files/*").hold().file(source.string());
  for (int m = 1; m <= 3; ++m) start(request(m, "F" + std::to_string(m) + ".mkv"));
  ASSERT_TRUE(reached("GET", "/files/f", 2));
  base::drainLoop();
  EXPECT_EQ(claims(), 2u);
  EXPECT_EQ(DownloadQueue::instance().pending().size(), 1u);
  EXPECT_FALSE(base::runUntil(DownloadManager::hasFreeLane()));
  ASSERT_TRUE(base::runUntil(
      [&] {
        // Called at each check, because the third file is not asked for until one of the first two
        // is done.
        files.release();
        auto tasks = engineTasks();
        return std::count_if(tasks.begin(), tasks.end(),
                             [](const TransferTask& t) { return t.status == TransferStatus::complete; }) == 3;
      },
      8000));
  EXPECT_EQ(claims(), 3u);
}

TEST_F(Pump, ASeriesNextEpisodeWaitsForTheOneBeforeIt) {
  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", fileUrl("f")}});
  auto& files = svc.on("GET", "/files/*").hold().file(source.string());
  for (int e = 1; e <= 2; ++e) {
    DownloadRequest r = request(e, "Show.S01E0" + std::to_string(e) + ".mkv");
    r.isSeries = true;
    r.title = "Show";
    start(r);
    // Gives the two episodes different queue times; the season rule compares these to tell which
    // comes first.
    clock->advance(1);
  }
  ASSERT_TRUE(reached("GET", "/files/f", 1));
  base::drainLoop();
  EXPECT_EQ(claims(), 1u) << "a lane is free, but the first episode is below 60 %";
  ASSERT_TRUE(base::runUntil(
      [&] {
        files.release();
        return claims() == 2u;
      },
      8000));
  EXPECT_TRUE(std::filesystem::exists(root() / "Show"));
}

// Tests the rule by itself, with no engine or service: `first` was queued at 1 and runs as dt_1,
// and `next`, queued at 2, belongs to the same content.
TEST(SeasonOrderRule, EarlierEpisodesBelowSixtyPercentHoldLaterOnes) {
  QueuedDownload first{.id = "q_1", .contentId = 5, .isSeries = true, .queuedAt = 1, .taskId = "dt_1"};
  QueuedDownload next{.id = "q_2", .contentId = 5, .isSeries = true, .queuedAt = 2};
  auto may = [&](TransferStatus status, int progress, QueuedDownload item) {
    std::map<std::string, TransferTask> tasks{{"dt_1", {.id = "dt_1", .status = status, .progress = progress}}};
    return SeasonOrder::mayStart(item, {first}, tasks);
  };
  EXPECT_FALSE(may(TransferStatus::running, 59, next));
  EXPECT_TRUE(may(TransferStatus::running, 60, next));
  // A paused episode holds nobody back, even at 10 %; otherwise one pause would block the season.
  EXPECT_TRUE(may(TransferStatus::paused, 10, next));
  QueuedDownload earlier = next;
  earlier.queuedAt = 0;
  EXPECT_TRUE(may(TransferStatus::running, 10, earlier)) << "a later episode never holds an earlier one";
  QueuedDownload film = next;
  film.isSeries = false;
  EXPECT_TRUE(may(TransferStatus::running, 10, film));
}

TEST_F(Pump, AClaimThatTimesOutIsRetriedOnTheBackOffSchedule) {
  svc.on("POST", "/svc/api/premium/download/claim").hold();
  start(request(9));
  ASSERT_TRUE(reached("POST", "/svc/api/premium/download/claim", 1));
  advance(20'250);  // the service client's time limit for an answer
  ASSERT_TRUE(base::runUntil([&] { return !DownloadQueue::instance().pending().empty(); }, 5000));
  QueuedDownload item = firstPending();
  EXPECT_EQ(item.attempts, 1);
  // The wait was worked out before the attempt was counted, so the item is put back to 0 attempts
  // to get the same number.
  QueuedDownload before = item;
  before.attempts = 0;
  std::int64_t wait = DownloadManager::backoffFor(before);
  // The first wait is 4,000 ms, 20 % up or down.
  EXPECT_GE(wait, 3'200);
  EXPECT_LE(wait, 4'800);
  EXPECT_EQ(*item.notBefore - clock->wallMs() <= wait, true);

  // Stops short of the due time to show that nothing is claimed early; the 750 ms after it carry
  // the clock past it.
  advance(wait - 500);
  EXPECT_EQ(claims(), 1u);
  advance(750);
  ASSERT_TRUE(reached("POST", "/svc/api/premium/download/claim", 2));
  before.attempts = 1;
  // The second base is 12,000 and the first 4,000, so dividing by 12 and by 4 leaves 1,000 times
  // the factor on both sides. With a factor of 1.10 that is 13,200 / 12 and 4,400 / 4, both 1,100.
  EXPECT_EQ(DownloadManager::backoffFor(before) / 12, wait / 4) << "the same jitter for the same item";
}

TEST_F(Pump, ARefusedClaimStopsTheQueueUntilTheNextRequest) {
  // The first claim gets 429, the one after it an address. The refused item itself is failed, so
  // the second claim belongs to the second request.
  svc.on("POST", "/svc/api/premium/download/claim").status(429).then().json({{"url", fileUrl("f")}});
  svc.on("GET", "/files/*").file(source.string());
  start(request(1, "A.mkv"));
  ASSERT_TRUE(base::runUntil([] { return DownloadManager::stopped(); }, 5000));
  DownloadRequest second = request(2, "B.mkv");
  EXPECT_EQ(DownloadManager::stopStatus(), 429);
  EXPECT_EQ(DownloadQueue::instance().failed().size(), 1u);
  EXPECT_TRUE(faultRecorded("download_quota (status=429)"));

  start(second);  // clears the stop and claims again
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(claims(), 2u);
  EXPECT_FALSE(DownloadManager::stopped());
}

// A 404 on the claim is final for the item but says nothing about the others: it fails at once,
// with no second claim and no stop.
TEST_F(Pump, APermanentClaimRefusalFailsOnlyThatRequest) {
  svc.on("POST", "/svc/api/premium/download/claim").status(404);
  start(request(1));
  ASSERT_TRUE(base::runUntil([] { return !DownloadQueue::instance().failed().empty(); }, 5000));
  EXPECT_FALSE(DownloadManager::stopped());
  EXPECT_EQ(claims(), 1u);
}

TEST_F(Pump, ATransferRefusedWithRetryAfterComesBackAfterIt) {
  serveClaims();
  svc.on("GET", "/files/*").status(503).header("Retry-After", "90").then().file(source.string());
  start(request(9));
  ASSERT_TRUE(base::runUntil([] { return !DownloadQueue::instance().pending().empty(); }, 8000));
  // Exact, because a Retry-After gets no jitter and 90 s lies within the 120 s limit.
  EXPECT_EQ(*firstPending().notBefore - clock->wallMs(), 90'000);
  EXPECT_EQ(firstPending().attempts, 1);
  EXPECT_TRUE(faultRecorded("download_throttled_503 (retry_after=medium)"));
  EXPECT_TRUE(engineTasks().empty()) << "the failed transfer left the engine for a fresh claim";

  // At 89 s there must be no new claim yet; the next 1.5 s pass the 90 s mark.
  advance(89'000, 1'000);
  EXPECT_EQ(claims(), 1u);
  advance(1'500);
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(claims(), 2u);
}

// A 404 on the file is not worth a retry, so the queue lets go of the item: it is neither active
// nor pending afterwards.
TEST_F(Pump, ATransferRefusedWith404IsGivenUp) {
  serveClaims();
  svc.on("GET", "/files/*").status(404);
  start(request(9));
  ASSERT_TRUE(taskReaches(TransferStatus::failed));
  ASSERT_TRUE(base::runUntil([] { return DownloadQueue::instance().active().empty(); }, 5000));
  EXPECT_TRUE(DownloadQueue::instance().pending().empty());
  EXPECT_TRUE(faultRecorded("download_permanent_fail (status=404)"));
  EXPECT_EQ(engineTasks().size(), 1u) << "the failed task stays to be retried by the viewer";
}

}  // namespace
}  // namespace bl::test
