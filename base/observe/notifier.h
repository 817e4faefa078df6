#pragma once
// Notifier: change listeners without a payload (the listener reads the state).

#include "base/observe/subscription.h"

namespace base {

class Notifier {
 public:
  Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;
  virtual ~Notifier() = default;

  [[nodiscard]] Subscription listen(std::function<void()> fn) { return _listeners.add(std::move(fn)); }
  void notify() { _listeners.emit(); }
  bool hasListeners() const { return !_listeners.empty(); }

 private:
  detail::ListenerList<> _listeners;
};

}  // namespace base
