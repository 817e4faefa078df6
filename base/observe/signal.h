#pragma once
// Signal<Args...>: an event stream. connect() gives a Subscription.
//
//   base::Signal<int> progress;
//   auto sub = progress.connect([](int p) { ... });
//   progress.emit(42);

#include "base/observe/subscription.h"

namespace base {

template <typename... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription connect(std::function<void(Args...)> fn) { return _listeners.add(std::move(fn)); }
  void emit(Args... args) { _listeners.emit(args...); }
  bool hasListeners() const { return !_listeners.empty(); }

 private:
  detail::ListenerList<Args...> _listeners;
};

}  // namespace base
