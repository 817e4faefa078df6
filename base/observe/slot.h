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
// Every slot is named, and listed while it exists with where it was filled,
// so a test can say which ones the program leaves empty. A slot has a kind: a
// door the program fills (the default), a door waiting for a later subsystem
// (its stand-in runs until that one lands), or a seam only tests fill.
//
// One fill at a time: a second fill of a slot whose first fill is still alive
// wins, and the program says so in a debug line naming both fill sites; in
// tests it fails, unless the second fill says it overrides:
//
//   auto mine = Counter::onCount.fill(base::overriding, [](int) {});

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/observe/subscription.h"

namespace base {

enum class SlotRole { door, waiting, seam };

struct SlotKind {
  SlotRole role = SlotRole::door;
  std::string subsystem;  // the later subsystem a waiting slot waits for
};

// A door that the named later subsystem fills when it lands.
inline SlotKind waitsFor(std::string subsystem) { return {SlotRole::waiting, std::move(subsystem)}; }
// A seam: the program leaves it empty (its stand-in is the real behaviour) and tests fill it.
inline SlotKind testSeam() { return {SlotRole::seam, {}}; }

// Said by a fill that means to replace a live fill (a test standing in for the program's).
struct Overriding {};
inline constexpr Overriding overriding{};

class SlotBase {
 public:
  explicit SlotBase(std::string name, SlotKind kind = {});
  virtual ~SlotBase();
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

  const std::string& name() const { return _name; }
  const SlotKind& kind() const { return _kind; }
  virtual bool filled() const = 0;
  // "file:line" of the live fill, relative to the source tree; empty while empty.
  virtual std::string filledAt() const = 0;
  // Empties the slot whoever filled it (tests).
  virtual void reset() = 0;

  // Every slot alive now, in the order they were made.
  static std::vector<const SlotBase*> all();
  // Every slot alive, sorted, one a line: "name -> file:line", or "name -> stand-in".
  static std::string listAll();
  // The waiting slots alive, grouped by the subsystem they wait for (groups and names
  // sorted), each filled one with its fill site.
  static std::string waitingList();
  // Names of the slots alive and empty now, sorted.
  static std::vector<std::string> emptyNames();
  // Empties every slot (tests).
  static void resetAll();

  // Hears a second live fill that does not say it overrides; the program's default writes
  // a debug line, the test main fails the running test. An empty handler restores the
  // default; the handler it replaces is answered.
  using SecondFillHandler = std::function<void(const std::string& report)>;
  static SecondFillHandler setSecondFillHandler(SecondFillHandler handler);

 protected:
  // The fill at `second` took the slot from the live fill at `first`.
  void secondFill(const std::source_location& first, const std::source_location& second) const;

 private:
  std::string _name;
  SlotKind _kind;
};

// A fill site as the listings print it: the file relative to the source tree, and the line.
std::string fillSite(const std::source_location& at);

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

  explicit Slot(std::string name, Fn standIn = {}) : Slot(std::move(name), SlotKind{}, std::move(standIn)) {}
  Slot(std::string name, SlotKind kind, Fn standIn = {})
      : SlotBase(std::move(name), std::move(kind)), _standIn(std::move(standIn)), _state(std::make_shared<State>()) {}

  [[nodiscard]] Subscription fill(Fn fn, std::source_location at = std::source_location::current()) {
    if (_state->fn && fn) secondFill(_state->at, at);
    return take(std::move(fn), at);
  }
  // A fill that replaces a live one on purpose; the replaced one comes back only by filling again.
  [[nodiscard]] Subscription fill(Overriding, Fn fn, std::source_location at = std::source_location::current()) {
    return take(std::move(fn), at);
  }

  bool filled() const override { return bool(_state->fn); }
  std::string filledAt() const override { return _state->fn ? fillSite(_state->at) : std::string(); }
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
    std::source_location at;
  };

  Subscription take(Fn fn, const std::source_location& at) {
    const std::uint64_t mine = ++_state->generation;
    _state->fn = fn ? std::make_shared<const Fn>(std::move(fn)) : nullptr;
    _state->at = at;
    std::weak_ptr<State> weak = _state;
    return Subscription([weak, mine] {
      auto s = weak.lock();
      if (s && s->generation == mine) s->fn = nullptr;
    });
  }

  Fn _standIn;
  std::shared_ptr<State> _state;
};

}  // namespace base
