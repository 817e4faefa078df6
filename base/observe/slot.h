#pragma once
// Slot<R(Args...)>: a typed hook one part of the program calls and another
// fills. fill() gives a Subscription: dropping it empties the slot again,
// unless a newer fill has taken the slot meanwhile, so a view or store that
// goes away unhooks itself. Calling an empty slot runs its stand-in (the
// caller's "without that feature"), or answers an empty value.
//
//   static inline base::Slot<void(int)> onCount{"Counter.onCount"};
//   base::Subscription hook = Counter::onCount.fill([](int n) { ... });
//   Counter::onCount(3);
//
// Every slot is named, and listed while it exists, so a test can say which
// ones the program leaves empty.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/observe/subscription.h"

namespace base {

class SlotBase {
 public:
  explicit SlotBase(std::string name);
  virtual ~SlotBase();
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

  const std::string& name() const { return _name; }
  virtual bool filled() const = 0;
  // Empties the slot whoever filled it (tests).
  virtual void reset() = 0;

  // Every slot alive now, in the order they were made.
  static std::vector<const SlotBase*> all();
  // Names of the slots alive and empty now, sorted.
  static std::vector<std::string> emptyNames();
  // Empties every slot (tests).
  static void resetAll();

 private:
  std::string _name;
};

namespace detail {

template <typename R>
struct EmptyAnswer {
  static R make() {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

template <typename T>
struct EmptyAnswer<Task<T>> {
  static Task<T> make() {
    if constexpr (std::is_void_v<T>) {
      co_return;
    } else {
      co_return T{};
    }
  }
};

}  // namespace detail

template <typename F>
class Slot;

template <typename R, typename... Args>
class Slot<R(Args...)> final : public SlotBase {
 public:
  using Fn = std::function<R(Args...)>;

  explicit Slot(std::string name, Fn standIn = {})
      : SlotBase(std::move(name)), _standIn(std::move(standIn)), _state(std::make_shared<State>()) {}

  [[nodiscard]] Subscription fill(Fn fn) {
    const std::uint64_t mine = ++_state->generation;
    _state->fn = fn ? std::make_shared<const Fn>(std::move(fn)) : nullptr;
    std::weak_ptr<State> weak = _state;
    return Subscription([weak, mine] {
      auto s = weak.lock();
      if (s && s->generation == mine) s->fn = nullptr;
    });
  }

  bool filled() const override { return bool(_state->fn); }
  explicit operator bool() const { return filled(); }
  void reset() override {
    ++_state->generation;
    _state->fn = nullptr;
  }

  // The fill stays alive through its call, so it may empty or refill its own slot; a lambda
  // coroutine's captures live as long as its fill does.
  R operator()(Args... args) const {
    if (std::shared_ptr<const Fn> fn = _state->fn) return (*fn)(std::forward<Args>(args)...);
    if (_standIn) return _standIn(std::forward<Args>(args)...);
    return detail::EmptyAnswer<R>::make();
  }

  // The function the slot runs now: the fill, else the stand-in (may be empty).
  Fn current() const { return _state->fn ? *_state->fn : _standIn; }

 private:
  struct State {
    std::shared_ptr<const Fn> fn;
    std::uint64_t generation = 0;
  };
  Fn _standIn;
  std::shared_ptr<State> _state;
};

}  // namespace base
