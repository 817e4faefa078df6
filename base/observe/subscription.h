#pragma once
// Listener lists with RAII subscriptions. Destroying a Subscription stops its
// listener at once, also from inside that listener's own call; the list may
// be destroyed while subscriptions to it are still alive.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : _cancel(std::exchange(o._cancel, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      _cancel = std::exchange(o._cancel, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (auto c = std::exchange(_cancel, {})) c();
  }
  explicit operator bool() const { return bool(_cancel); }

 private:
  std::function<void()> _cancel;
};

// A bag of subscriptions that a screen or store drops together.
class Subscriptions {
 public:
  void add(Subscription s) { _items.push_back(std::move(s)); }
  Subscriptions& operator+=(Subscription s) {
    add(std::move(s));
    return *this;
  }
  void clear() { _items.clear(); }

 private:
  std::vector<Subscription> _items;
};

namespace detail {

template <typename... Args>
class ListenerList {
 public:
  using Fn = std::function<void(Args...)>;

  Subscription add(Fn fn) {
    auto slot = std::make_shared<Slot>(Slot{std::move(fn), true});
    _slots.push_back(slot);
    std::weak_ptr<Slot> weakSlot = slot;
    std::weak_ptr<Token> weakList = _alive;
    return Subscription([this, weakSlot, weakList] {
      auto s = weakSlot.lock();
      if (s) s->active = false;
      if (weakList.lock()) std::erase_if(_slots, [&](const auto& x) { return x == s; });
    });
  }

  void emit(Args... args) {
    auto snapshot = _slots;  // listeners may subscribe or unsubscribe while we call
    for (auto& s : snapshot) {
      if (s->active) s->fn(args...);
    }
  }

  bool empty() const { return _slots.empty(); }
  std::size_t size() const { return _slots.size(); }

 private:
  struct Slot {
    Fn fn;
    bool active;
  };
  struct Token {};
  std::vector<std::shared_ptr<Slot>> _slots;
  std::shared_ptr<Token> _alive = std::make_shared<Token>();
};

}  // namespace detail
}  // namespace base
