/*
 * Drives tasks by hand with an Event or a fake clock and checks their state between steps, so
 * nothing waits in real time. set() and advance() resume the waiting coroutines before they
 * return, which is why the checks can follow directly. Failures nobody awaits are collected
 * through a temporary uncaught handler.
 */
#include "base/async/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task_local.h"
#include "base/async/when_all.h"

namespace base {
namespace {

Task<int> failsAfter(Event& e) {
  co_await e.wait();
  throw std::runtime_error("deep failure");
}

Task<int> middle(Event& e) {
  int v = co_await failsAfter(e);
  co_return v + 1;
}

TEST(Task, StartsAtOnceAndGivesItsValue) {
  bool ran = false;
  auto t = launch([&]() -> Task<int> {
    ran = true;
    co_return 7;
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.result(), 7);
}

TEST(Task, ExceptionTravelsThroughTwoLevelsOfAwait) {
  Event e;
  std::string caught;
  auto top = launch([&]() -> Task<void> {
    try {
      co_await middle(e);
    } catch (const std::runtime_error& ex) {
      caught = ex.what();
    }
  });
  EXPECT_FALSE(top.done());
  // Resumes failsAfter; its throw skips the v + 1 in middle and lands in the catch above before
  // set() returns.
  e.set();
  EXPECT_TRUE(top.done());
  EXPECT_EQ(caught, "deep failure");
}

// The loader a screen keeps in its options is replaced while its fetch waits;
// the fetch must still read its captures. (Run under ASan to see the fault.)
TEST(Task, AKeptLambdaOutlivesTheCallableThatStartedIt) {
  Event e;
  auto loader = std::make_unique<std::function<Task<std::string>(int)>>(
      keeping([&e, word = std::string(40, 'w')](int n) -> Task<std::string> {
        co_await e.wait();
        // word is read from the copy held in launchWith's frame, so n = 3 still gives "www".
        co_return word.substr(0, static_cast<std::size_t>(n));
      }));
  auto t = (*loader)(3);
  *loader = [](int) { return ready(std::string("other")); };
  loader.reset();
  e.set();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result(), "www");
}

struct HandlerCapture {
  std::vector<std::string> seen;
  HandlerCapture() {
    setUncaughtHandler([this](std::exception_ptr p) {
      try {
        std::rethrow_exception(p);
      } catch (const std::exception& ex) {
        seen.push_back(ex.what());
      }
    });
  }
  // The installed handler captures this, so it must go before seen does. Later failures then reach
  // the log, not whichever handler was set before.
  ~HandlerCapture() { setUncaughtHandler(nullptr); }
};

TEST(Task, UnawaitedFailureReachesTheHandler) {
  HandlerCapture capture;
  Event e;
  spawn(failsAfter(e));
  EXPECT_TRUE(capture.seen.empty());
  // The task is detached and has no continuation, so its final suspend destroys the frame and
  // reports the error inside this call.
  e.set();
  ASSERT_EQ(capture.seen.size(), 1u);
  EXPECT_EQ(capture.seen[0], "deep failure");

  // A task that failed at once and was dropped is reported too.
  { auto t = launch([]() -> Task<void> { throw std::logic_error("sync"); co_return; }); }
  ASSERT_EQ(capture.seen.size(), 2u);
  EXPECT_EQ(capture.seen[1], "sync");

  // An awaited failure is not.
  auto outer = launch([&]() -> Task<void> {
    try {
      // await_resume marks the outcome observed before rethrowing, so dropping this task reports
      // nothing.
      co_await []() -> Task<void> { throw std::logic_error("heard"); co_return; }();
    } catch (...) {
    }
  });
  EXPECT_EQ(capture.seen.size(), 2u);
}

TEST(Task, DetachedTaskRunsToItsEnd) {
  ScopedFakeClock clock;
  int steps = 0;
  spawn(launch([&]() -> Task<void> {
    ++steps;
    co_await delay(100);
    ++steps;
  }));
  EXPECT_EQ(steps, 1);
  clock->advance(100);
  EXPECT_EQ(steps, 2);
}

TEST(Task, WhenAllWaitsForEveryTask) {
  ScopedFakeClock clock;
  auto slow = [](int ms, int v) -> Task<int> {
    co_await delay(ms);
    co_return v;
  };
  std::vector<Task<int>> tasks;
  tasks.push_back(slow(300, 1));
  tasks.push_back(slow(100, 2));
  auto all = whenAll(std::move(tasks));
  clock->advance(200);
  EXPECT_FALSE(all.done());
  // At 200 only the second task had ended; at 300 the first ends too. Results keep list order, so
  // 1 precedes 2 though it came later.
  clock->advance(100);
  ASSERT_TRUE(all.done());
  EXPECT_EQ(all.result(), (std::vector<int>{1, 2}));
}

TaskLocal<int> g_depth;

// Reads after a suspension, so the value is found only if resuming enters the task's own scope
// again.
Task<std::optional<int>> readDepthLater() {
  co_await delay(10);
  co_return g_depth.get();
}

TEST(TaskLocal, SeenByStartedAndAwaitedTasksOnly) {
  ScopedFakeClock clock;
  std::optional<int> insideChild, outsideSibling;
  auto holder = launch([&]() -> Task<void> {
    g_depth.set(1);
    insideChild = co_await readDepthLater();
  });
  // holder left its scope when it suspended, so this task starts from the top-level locals,
  // without the 1.
  auto sibling = launch([&]() -> Task<void> { outsideSibling = co_await readDepthLater(); });
  clock->advance(10);
  ASSERT_TRUE(holder.done());
  ASSERT_TRUE(sibling.done());
  EXPECT_EQ(insideChild, 1);
  EXPECT_EQ(outsideSibling, std::nullopt);
  EXPECT_EQ(g_depth.get(), std::nullopt);  // nothing leaked to top level
}

}  // namespace
}  // namespace base
