/*
 * Runs Chain on a fake clock, so advance() alone decides when a job may end and no wall time
 * passes. One case checks order and failure, the other checks results along with busy() and
 * idle().
 */
#include "base/async/chain.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/clock.h"

namespace base {
namespace {

TEST(Chain, KeepsOrderWhenAJobFails) {
  ScopedFakeClock clock;
  Chain chain;
  std::vector<std::string> log;
  auto job = [&](std::string name, int ms, bool fail) {
    return [&log, name, ms, fail]() -> Task<void> {
      log.push_back(name + " start");
      co_await delay(ms);
      log.push_back(name + " end");
      if (fail) throw std::runtime_error(name + " failed");
    };
  };
  auto a = chain.run(job("a", 300, false));
  auto b = chain.run(job("b", 100, true));
  auto c = chain.run(job("c", 10, false));
  // Only a has started: a new chain's tail event is already set, while b and c each wait for the
  // event of the job before.
  EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
  clock->advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start", "c end"}));
  EXPECT_NO_THROW(a.result());
  EXPECT_THROW(b.result(), std::runtime_error);
  EXPECT_NO_THROW(c.result());
}

TEST(Chain, JobsGiveTheirValues) {
  ScopedFakeClock clock;
  Chain chain;
  EXPECT_FALSE(chain.busy());
  auto first = chain.run([]() -> Task<int> {
    co_await delay(5);
    co_return 1;
  });
  auto second = chain.run([]() -> Task<int> { co_return 2; });
  // This job has no delay of its own, yet it stays pending until first ends at 5 ms.
  EXPECT_FALSE(second.done());
  auto idle = chain.idle();
  EXPECT_TRUE(chain.busy());
  clock->advance(5);
  EXPECT_FALSE(chain.busy());
  EXPECT_EQ(first.result(), 1);
  EXPECT_EQ(second.result(), 2);
  EXPECT_TRUE(idle.done());
}

}  // namespace
}  // namespace base
