#pragma once
// SharedRun: work started once whose completion every caller awaits, also
// after it ended (then at once, with its failure when it failed).

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "base/async/event.h"
#include "base/async/task.h"

namespace bl {

class SharedRun {
 public:
  bool started() const { return _state != nullptr; }

  // Starts work on the first call; every call waits for that one run.
  base::Task<> run(std::function<base::Task<>()> work) {
    if (!_state) {
      _state = std::make_shared<State>();
      base::spawn(_drive(_state, std::move(work)));
    }
    auto state = _state;
    co_await state->done.wait();
    if (state->error) std::rethrow_exception(state->error);
  }

  void reset() { _state.reset(); }

 private:
  struct State {
    base::Event done;
    std::exception_ptr error;
  };

  static base::Task<> _drive(std::shared_ptr<State> state, std::function<base::Task<>()> work) {
    try {
      auto running = work();
      co_await running;
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done.set();
  }

  std::shared_ptr<State> _state;
};

}  // namespace bl
