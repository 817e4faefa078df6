#include "base/async/worker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/async/run_until.h"

namespace base {
namespace {

TEST(Worker, ResultResumesOnTheLoopThread) {
  const auto loopThread = std::this_thread::get_id();
  std::thread::id workerThread, resumedOn;
  auto t = launch([&]() -> Task<int> {
    int v = co_await onWorker([&] {
      workerThread = std::this_thread::get_id();
      return 41;
    });
    resumedOn = std::this_thread::get_id();
    co_return v + 1;
  });
  EXPECT_EQ(runUntil(t), 42);
  EXPECT_NE(workerThread, loopThread);
  EXPECT_EQ(resumedOn, loopThread);
  EXPECT_TRUE(onLoopThread());
}

TEST(Worker, ExceptionComesBackToTheAwaiter) {
  auto t = launch([]() -> Task<std::string> {
    try {
      co_await onWorker([]() -> int { throw std::runtime_error("bad bytes"); });
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "";
  });
  EXPECT_EQ(runUntil(t), "bad bytes");
}

TEST(Worker, ValuesCapturedByTheWorkStayIntact) {
  auto t = launch([]() -> Task<std::size_t> {
    std::string text(200, 'x');
    auto counting = onWorker([text] { return text.size(); });
    co_return co_await counting;
  });
  EXPECT_EQ(runUntil(t), 200u);
}

TEST(Worker, PostFromAnotherThreadWaitsForTheLoop) {
  // Nobody iterates the loop meanwhile: the call must still run later, on the loop's thread.
  bool ran = false;
  std::thread::id ranOn;
  std::thread([&] {
    postToLoop([&] {
      ran = true;
      ranOn = std::this_thread::get_id();
    });
  }).join();
  EXPECT_FALSE(ran);
  drainLoop();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// What a worker made reaches the loop whole (the thread checker sees the hand-over), in the order
// it was posted, and wakes a loop that sleeps with nothing else to do.
TEST(Worker, CallsPostedFromAWorkerRunInOrderAndWakeASleepingLoop) {
  std::vector<std::string> heard;
  bool timedOut = false;
  const guint guard = g_timeout_add(
      10000, [](gpointer out) { return *static_cast<bool*>(out) = true, G_SOURCE_REMOVE; }, &timedOut);
  std::thread([&heard] {
    for (int i = 0; i < 3; ++i) postToLoop([&heard, word = "call " + std::to_string(i)] { heard.push_back(word); });
  }).detach();
  while (heard.size() < 3 && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(guard);
  EXPECT_EQ(heard, (std::vector<std::string>{"call 0", "call 1", "call 2"}));
}

// A posted call that runs the loop until a later posted call has run (a wait inside a callback).
TEST(Worker, ALoopRunInsideAPostedCallStillRunsTheCallsPostedMeanwhile) {
  bool inner = false, outer = false;
  postToLoop([&] {
    postToLoop([&] { inner = true; });
    outer = runUntil([&] { return inner; }, 5000);
  });
  runUntil([&] { return outer || inner; }, 5000);
  runUntil([&] { return outer; }, 5000);
  EXPECT_TRUE(inner);
  EXPECT_TRUE(outer) << "the nested loop never got the second call";
}

TEST(Worker, AProcessEndingWaitsForTheWorkersStillRunning) {
  std::atomic<bool> release = false;
  auto t = launch([&]() -> Task<int> {
    co_return co_await onWorker([&] {
      while (!release) std::this_thread::yield();
      return 1;
    });
  });
  EXPECT_FALSE(waitForWorkers(std::chrono::milliseconds(20)));
  release = true;
  EXPECT_TRUE(waitForWorkers(std::chrono::seconds(10)));
  EXPECT_EQ(runUntil(t), 1);
}

TEST(RunUntil, TimesOut) {
  EXPECT_FALSE(runUntil([] { return false; }, 30));
}

}  // namespace
}  // namespace base
