#pragma once
// A one-shot event: tasks await it; set() resumes them all, in the order they came.

#include <coroutine>
#include <memory>
#include <vector>

namespace base {

class Event {
 public:
  bool isSet() const { return _state->set; }
  void set();

  auto wait() { return Awaiter{_state}; }

 private:
  struct State {
    bool set = false;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->set; }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    void await_resume() const noexcept {}
  };
  std::shared_ptr<State> _state = std::make_shared<State>();
};

inline void Event::set() {
  auto s = _state;  // waiters may destroy this event
  if (s->set) return;
  s->set = true;
  auto waiters = std::move(s->waiters);
  for (auto h : waiters) h.resume();
}

}  // namespace base
