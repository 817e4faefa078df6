/*
 * Checks both forms of quietly(), for tasks with and without a value, and what they log. The calls
 * wait on a shared Event, so the failures happen while quietly() is already awaiting them.
 */
#include "base/async/quietly.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/event.h"

namespace base {
namespace {

Task<> failing(Event& go) {
  co_await go.wait();
  throw std::runtime_error("no such property");
}

Task<int> answering(Event& go, bool fail) {
  co_await go.wait();
  if (fail) throw std::runtime_error("refused");
  co_return 7;
}

// A failure nobody needs reaches neither the caller nor the uncaught handler; given an area,
// it is told in a debug line.
TEST(Quietly, AFailedCallAnswersNothingAndTellsOnlyWhenAskedTo) {
  std::vector<std::string> lines;
  setLogSink([&](const std::string& line) { lines.push_back(line); });
  Event go;
  auto silent = quietly(failing(go));
  auto told = quietly(failing(go), "player");
  auto value = quietly(answering(go, false));
  auto refused = quietly(answering(go, true), "volume");
  // Resumes the four waiting calls in turn, silent first and refused last, which fixes the order
  // of the log lines.
  go.set();
  // The sink captures the local lines by reference, so it is replaced before the test ends.
  setLogSink({});
  ASSERT_TRUE(silent.done() && told.done() && value.done() && refused.done());
  EXPECT_FALSE(silent.result());
  EXPECT_FALSE(told.result());
  EXPECT_EQ(value.result(), 7);
  EXPECT_EQ(refused.result(), std::nullopt);
  // Two lines for three failures: silent was given no area, so its failure is dropped unlogged.
  EXPECT_EQ(lines, (std::vector<std::string>{"[player] best-effort call failed: no such property",
                                             "[volume] best-effort call failed: refused"}));
}

TEST(Quietly, ACallThatCompletesAnswersTrue) {
  auto done = quietly(ready());
  ASSERT_TRUE(done.done());
  EXPECT_TRUE(done.result());
}

}  // namespace
}  // namespace base
