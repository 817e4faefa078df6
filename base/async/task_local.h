#pragma once
// Task-local values: a value set inside a task is seen by that task and by the
// tasks it starts afterwards (they take a copy of its locals when they start).
//
//   static base::TaskLocal<int> depth;
//   depth.set(1);            // in the current task (or at top level)
//   depth.get();             // std::optional<int>

#include <any>
#include <map>
#include <memory>
#include <optional>

namespace base {

using LocalMap = std::map<const void*, std::any>;

// The locals of one running task; Task's promise holds one.
class LocalsScope {
 public:
  LocalsScope();
  LocalsScope(const LocalsScope&) = delete;
  LocalsScope& operator=(const LocalsScope&) = delete;

  void enter();
  void leave();
  bool entered() const { return _entered; }

  std::shared_ptr<const LocalMap> locals;

 private:
  LocalsScope* _prev = nullptr;
  bool _entered = false;
};

namespace detail {
std::shared_ptr<const LocalMap>& currentLocals();
}

template <typename T>
class TaskLocal {
 public:
  std::optional<T> get() const {
    const auto& map = detail::currentLocals();
    if (!map) return std::nullopt;
    auto it = map->find(this);
    if (it == map->end()) return std::nullopt;
    return std::any_cast<T>(it->second);
  }
  void set(T value) {
    auto& map = detail::currentLocals();
    auto next = map ? std::make_shared<LocalMap>(*map) : std::make_shared<LocalMap>();
    (*next)[this] = std::move(value);
    map = std::move(next);
  }
  void clear() {
    auto& map = detail::currentLocals();
    if (!map || !map->count(this)) return;
    auto next = std::make_shared<LocalMap>(*map);
    next->erase(this);
    map = std::move(next);
  }
};

}  // namespace base
