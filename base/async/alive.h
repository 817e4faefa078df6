#pragma once
// An alive flag for objects whose tasks may finish after them: the task takes
// a guard and checks it after every co_await.
//
//   auto alive = _alive.guard();
//   auto reply = co_await fetch();
//   if (!alive) co_return;

#include <memory>

namespace base {

class AliveGuard {
 public:
  AliveGuard() = default;
  explicit AliveGuard(std::weak_ptr<bool> w) : _w(std::move(w)) {}
  explicit operator bool() const {
    auto p = _w.lock();
    return p && *p;
  }

 private:
  std::weak_ptr<bool> _w;
};

class AliveFlag {
 public:
  AliveFlag() = default;
  AliveFlag(const AliveFlag&) = delete;
  AliveFlag& operator=(const AliveFlag&) = delete;
  ~AliveFlag() { *_alive = false; }
  AliveGuard guard() const { return AliveGuard(_alive); }

 private:
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace base
