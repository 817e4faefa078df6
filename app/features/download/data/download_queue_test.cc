// The download queue's lists, their stored form and their moves.
#include "features/download/data/download_queue.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

// Each test gets its own storage folders and a fake clock, with the storage and queue singletons
// reset before and after it, so nothing queued in one test is left for the next.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStorage::resetForTest();
    DownloadQueue::resetForTest();
  }
  void TearDown() override {
    DownloadQueue::resetForTest();
    AppStorage::resetForTest();
  }
  DownloadQueue& q() { return DownloadQueue::instance(); }
  QueuedDownload add(std::int64_t message, QueueAdd r = {}) {
    r.channelId = 1;
    r.messageId = message;
    if (r.fileName.empty()) r.fileName = "f" + std::to_string(message) + ".mkv";
    QueuedDownload item = base::runUntil(q().add(std::move(r)));
    // Moves time on by 1 ms, so items added in a row get different queue times and the order
    // checks below have one right answer.
    clock->advance(1);
    return item;
  }
  std::vector<std::string> pendingIds() {
    std::vector<std::string> ids;
    for (const auto& i : q().pending()) ids.push_back(i.id);
    return ids;
  }
  test::TestFolders folders;
  base::ScopedFakeClock clock;
};

// The second entry has "ch" as text, where a number is required, so only q_1 loads. What is kept
// aside is the whole stored string, not just the entry that failed.
TEST_F(Queue, AMistypedStoredEntryIsSkippedAloneAndKeptAside) {
  auto prefs = AppStorage::prefs();
  const std::string stored =
      R"([{"id":"q_1","ch":1,"msg":2,"name":"a.mkv","t":5},{"id":"q_2","ch":"1","msg":3,"name":"b.mkv","t":6}])";
  prefs->setString(DownloadQueue::kPendingKey, stored);
  base::runUntil(q().load());
  ASSERT_EQ(q().pending().size(), 1u);
  EXPECT_EQ(q().pending()[0].id, "q_1");
  EXPECT_EQ(prefs->getString(std::string(DownloadQueue::kPendingKey) + ":unread"), stored);

  add(9);
  auto written = base::Json::parse(*prefs->getString(DownloadQueue::kPendingKey));
  ASSERT_EQ(written.size(), 2u) << "the next write keeps the readable pending download";
  EXPECT_EQ(written[0]["id"], "q_1");
}

// The same channel and message make the same item. Adding again merges: a hold is lifted, a new
// fast link is taken, and the size of 10 stays although the later requests carry none.
TEST_F(Queue, AddingAgainAnswersTheSameItemAndReleasesAHeldOne) {
  QueuedDownload first = add(2, {.sizeBytes = 10});
  EXPECT_EQ(add(2).id, first.id);
  EXPECT_EQ(q().pending().size(), 1u);
  base::runUntil(q().setHeld({first.id}, true));
  EXPECT_FALSE(add(2).held);

  QueuedDownload upgraded = add(2, {.fast = base::Json{{"url", "https://x"}}});
  EXPECT_EQ(upgraded.id, first.id);
  EXPECT_TRUE(upgraded.fast);
  EXPECT_EQ(upgraded.sizeBytes, 10);
  // "tries" is written only above zero, so its absence shows that adding again did not count as an
  // attempt.
  EXPECT_EQ(q().pending()[0].toJson().dump().find("tries"), std::string::npos);
}

// A delay of 30,000 ms is under kRetryHoldMs (45,000), so the first item keeps its turn and
// takeFirst answers nothing, even though the second could run.
TEST_F(Queue, ARetryDueSoonKeepsItsPlaceAndRequeueKeepsQueueOrder) {
  QueuedDownload a = add(1), b = add(2);
  QueuedDownload taken = *base::runUntil(q().takeFirst());
  EXPECT_EQ(taken.id, a.id);
  base::runUntil(q().requeue(taken, 30'000));
  EXPECT_EQ(pendingIds(), (std::vector<std::string>{a.id, b.id})) << "back by its queue time";
  EXPECT_FALSE(base::runUntil(q().takeFirst())) << "a retry due within 45 s is waited for";
  EXPECT_EQ(q().stageOf(a.id)->wait, QueueWait::retry);
}

// Here 60,000 ms is past the 45,000 limit, so the first item is passed over, the held second one
// too, and the third is taken.
TEST_F(Queue, ALaterRetryLetsOthersOvertakeAndHeldItemsNeverStart) {
  QueuedDownload a = add(1), b = add(2), c = add(3);
  base::runUntil(q().requeue(*base::runUntil(q().takeFirst()), 60'000));
  base::runUntil(q().setHeld({b.id}, true));
  auto next = base::runUntil(q().takeFirst());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id, c.id);
  EXPECT_FALSE(q().stageOf(b.id)) << "held items have no wait stage";
  EXPECT_EQ(q().earliestDue(), clock->wallMs() + 60'000);
  (void)a;
}

// Holding depends on whether a task is attached: without one the item returns to pending, with one
// it stays active.
TEST_F(Queue, HoldingAnItemBeingPreparedPutsItBackAndStrandedItemsReturn) {
  QueuedDownload a = add(1), b = add(2);
  QueuedDownload ta = *base::runUntil(q().takeFirst());
  QueuedDownload tb = *base::runUntil(q().takeFirst());
  q().noteClaimed(ta.id);
  EXPECT_EQ(q().asTasks().size(), 1u) << "only the item being prepared is listed";
  EXPECT_TRUE(base::runUntil(q().attach(tb, "dt_live")));
  base::runUntil(q().setHeld({ta.id, tb.id}, true));
  EXPECT_EQ(pendingIds(), (std::vector<std::string>{a.id})) << "an item with a transfer stays active";
  EXPECT_TRUE(q().isHeld(a.id));

  // "dt_live" is not among the live ids, so its item is stranded. The returned copy still names
  // the old task, while the pending one has it cleared and can be taken afresh.
  auto back = base::runUntil(q().reclaimStranded({"dt_other"}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].taskId, "dt_live");
  EXPECT_EQ(pendingIds(), (std::vector<std::string>{a.id, b.id}));
  EXPECT_FALSE(q().pending()[1].taskId);
}

}  // namespace
}  // namespace bl
