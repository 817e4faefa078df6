#pragma once
// Value<T>: a value that notifies its listeners when it changes.

#include <concepts>
#include <utility>

#include "base/observe/notifier.h"

namespace base {

template <typename T>
class Value : public Notifier {
 public:
  Value() = default;
  explicit Value(T initial) : _value(std::move(initial)) {}

  const T& get() const { return _value; }
  const T& operator()() const { return _value; }

  // Notifies only when the value differs (when T can be compared).
  void set(T next) {
    if constexpr (std::equality_comparable<T>) {
      if (_value == next) return;
    }
    _value = std::move(next);
    notify();
  }

  // Changes the value in place and notifies.
  template <typename F>
  void update(F&& f) {
    f(_value);
    notify();
  }

 private:
  T _value{};
};

}  // namespace base
