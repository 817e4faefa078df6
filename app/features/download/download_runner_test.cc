// The background queue entry and the guards before a start.
#include "features/download/background_queue.h"
#include "features/download/download_guards.h"
#include "features/download/download_test_fixture.h"
#include "ui/channels/method_channel.h"

namespace bl::test {
namespace {

// Plays the receiving end of the background queue's channel: calls are recorded in order and
// answered with success.
class Runner : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    BackgroundQueue::resetForTest();
    runner.setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      calls.push_back(call);
      result.success();
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken off before the fixture goes away.
    runner.setMethodCallHandler({});
    BackgroundQueue::resetForTest();
    DownloadTest::TearDown();
  }
  void queueOne() {
    // The entry is written straight into the stored pending list, which avoids the feedback and
    // pumping of a normal start.
    QueuedDownload q{.id = "q_1_1", .channelId = 7, .messageId = 9, .fileName = "Film.mkv", .queuedAt = 1};
    AppStorage::prefs()->setString(DownloadQueue::kPendingKey, base::Json::array({q.toJson()}).dump());
  }
  static std::string text(const ui::Encodable& map, const char* key) {
    for (const auto& [k, v] : map.asMap())
      if (k.asString() == key) return v.asString();
    // A marker instead of an empty string, so a missing key fails differently from an empty text.
    return "<none>";
  }
  ui::MethodChannel runner{ui::Messenger::instance().host(), BackgroundQueue::kChannel};
  std::vector<ui::MethodCall> calls;
};

TEST_F(Runner, ARefusedClaimReportsIdleWithTheLimitNotice) {
  queueOne();
  svc.on("POST", "/svc/api/premium/download/claim").status(429);
  auto run = downloadQueueMain({});
  base::runUntil(run);
  ASSERT_TRUE(base::runUntil([&] { return !calls.empty(); }, 5000));
  EXPECT_EQ(calls[0].method, "idle");
  EXPECT_EQ(text(calls[0].arguments, "title"), "Downloads paused");
  EXPECT_EQ(text(calls[0].arguments, "body"), "You've reached your download limit. The rest are waiting in Downloads.");
  // Runs what is still waiting on the loop, so a second idle report would show up in the count.
  base::drainLoop();
  EXPECT_EQ(calls.size(), 1u) << "idle is reported once";

  auto yielded = runner.invokeMethod("yield");
  base::runUntil(yielded);
  EXPECT_FALSE(BackgroundQueue::haltedNotice(std::nullopt));
}

TEST(DownloadGuards, BytesAndTheSpaceSentence) {
  // Units are binary: 268,435,456 is 256 × 1024 × 1024, and 1,572,864 is 1.5 × 1,048,576.
  EXPECT_EQ(downloadBytesText(268'435'456), "256 MB");
  EXPECT_EQ(downloadBytesText(1'572'864), "1.5 MB");
  EXPECT_EQ(downloadBytesText(512), "512 B");
  const std::int64_t needed = 4'509'715'660, free = 4'187'593'113;
  EXPECT_EQ(spaceComplaint(free, needed, 0),
            "This needs 4.2 GB plus 256 MB kept free for the device, and only 3.9 GB is free. Clear some space and try "
            "again.");
  // The limit is inclusive: needed plus the reserve is just enough, and one byte less brings the
  // complaint.
  EXPECT_EQ(spaceComplaint(needed + kDownloadReserveBytes, needed, 3), std::nullopt);
  EXPECT_TRUE(spaceComplaint(needed + kDownloadReserveBytes - 1, needed, 3)
                  ->starts_with("This and the 3 files already queued need"));
  // Nothing needed means no complaint, even with no free space at all.
  EXPECT_EQ(spaceComplaint(0, 0, 0), std::nullopt);
  EXPECT_TRUE(base::runUntil(confirmMeteredStart({.bytes = 5})))
      << "the desktop never reports a metered network, so nothing is asked";
}

}  // namespace
}  // namespace bl::test
