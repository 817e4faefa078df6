#include "base/async/time_limit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace base {
namespace {

Task<int> answering(Event& go, bool fail) {
  co_await go.wait();
  if (fail) throw std::runtime_error("refused");
  co_return 7;
}

std::exception_ptr late() { return std::make_exception_ptr(std::runtime_error("no answer")); }

std::string failureOf(Task<int>& t) {
  try {
    t.result();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// An answer or a failure in time passes through; past the limit the caller hears the limit
// at once, and what the task brings later changes nothing.
TEST(TimeLimit, AnswersInTimePassAndLateOnesAreDropped) {
  ScopedFakeClock clock;
  Event go;
  auto inTime = withinMs(answering(go, false), 1000, late);
  auto failing = withinMs(answering(go, true), 1000, late);
  clock->advance(999);
  go.set();
  ASSERT_TRUE(inTime.done() && failing.done());
  EXPECT_EQ(inTime.result(), 7);
  EXPECT_EQ(failureOf(failing), "refused");

  Event slow;
  auto limited = withinMs(answering(slow, false), 1000, late);
  clock->advance(999);
  EXPECT_FALSE(limited.done());
  clock->advance(1);
  ASSERT_TRUE(limited.done());
  EXPECT_EQ(failureOf(limited), "no answer");
  slow.set();  // the late answer goes nowhere
  EXPECT_EQ(failureOf(limited), "no answer");
}

}  // namespace
}  // namespace base
