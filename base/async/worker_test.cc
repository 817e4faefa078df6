#include "base/async/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
