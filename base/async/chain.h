#pragma once
// Chain: serial async jobs. Each job starts when the one before it ended;
// a failed job does not stop the chain (its awaiter hears the failure).
//
//   co_await chain.run([=]() -> base::Task<void> { co_await write(x); });

#include <functional>
#include <memory>

#include "base/async/event.h"
#include "base/async/task.h"

namespace base {

class Chain {
 public:
  template <typename F>
  auto run(F job) -> std::invoke_result_t<F> {
    auto before = std::exchange(_tail, std::make_shared<Event>());
    return step(std::move(before), _tail, std::move(job));
  }

  // Some job queued so far has not ended yet.
  bool busy() const { return !_tail->isSet(); }

  // A task that finishes when every job queued so far has ended.
  Task<void> idle() {
    auto tail = _tail;
    co_await tail->wait();
  }

 private:
  struct Open {
    std::shared_ptr<Event> e;
    ~Open() { e->set(); }
  };

  template <typename F>
  static auto step(std::shared_ptr<Event> before, std::shared_ptr<Event> mine, F job) -> std::invoke_result_t<F> {
    co_await before->wait();
    Open open{mine};
    co_return co_await job();
  }

  std::shared_ptr<Event> _tail = [] {
    auto e = std::make_shared<Event>();
    e->set();
    return e;
  }();
};

}  // namespace base
