#include "base/async/worker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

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

// The worker ends while the loop is not running, and its function owns memory:
// the result must still be delivered on the loop thread, exactly once.
TEST(Worker, FinishedWhileTheLoopIsIdleStillResumesOnTheLoop) {
  const auto loopThread = std::this_thread::get_id();
  std::atomic<bool> ran = false;
  std::atomic<bool> resumed = false;
  std::thread::id resumedOn;
  std::string owned(4096, 'x');
  auto t = launch([&]() -> Task<std::size_t> {
    auto count = [owned, &ran] {
      ran = true;
      return owned.size();
    };
    std::size_t n = co_await onWorker(count);
    resumedOn = std::this_thread::get_id();
    resumed = true;
    co_return n;
  });
  // Until the worker has handed its result over, without running the loop.
  while (!ran || !(resumed || g_main_context_pending(nullptr))) std::this_thread::yield();
  EXPECT_FALSE(t.done());
  EXPECT_EQ(runUntil(t), 4096u);
  EXPECT_EQ(resumedOn, loopThread);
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

TEST(RunUntil, TimesOut) {
  EXPECT_FALSE(runUntil([] { return false; }, 30));
}

}  // namespace
}  // namespace base
