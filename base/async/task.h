#pragma once
// Task<T>: a coroutine that starts at once, like a future.
//
//   base::Task<int> answer() { co_await base::delay(10); co_return 42; }
//   base::Task<void> caller() { int v = co_await answer(); ... }
//
// - `co_await task` gives its value or rethrows its exception.
// - Dropping a task (or `spawn(std::move(task))`) lets it run on; if it then
//   fails, nobody can hear it, so the error goes to the uncaught handler.
// - Task-local values (task_local.h) flow from a task to the tasks it starts.
// - A lambda coroutine reads its captures through the lambda object, so calling
//   a temporary lambda (`[&]() -> Task<> {...}()`) leaves the task with dead
//   captures once the statement ends. Use base::launch(lambda), which keeps the
//   lambda inside the task, or pass what the task needs as parameters. A stored
//   lambda coroutine (options, callbacks) has the same trap when its holder is
//   replaced mid-run: store base::keeping(lambda).
// - GCC 12 miscompiles a co_await inside a conditional expression (`c ? co_await
//   a : b`): the heap is corrupted when it resumes. Await in plain if/else.

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/async/task_local.h"

namespace base {

// Where failures of tasks nobody awaits go. The default logs them.
// Answers the handler it replaces, so a temporary one can be undone.
using UncaughtHandler = std::function<void(std::exception_ptr)>;
UncaughtHandler setUncaughtHandler(UncaughtHandler handler);
void reportUncaught(std::exception_ptr error);

template <typename T>
class Task;

namespace detail {

// Every co_await inside a Task passes through this wrapper so that the task's
// locals are current while its body runs, and the outer ones again once it suspends.
template <typename Awaiter>
struct LocalsAwaiter {
  Awaiter inner;
  LocalsScope* scope;

  bool await_ready() { return inner.await_ready(); }

  template <typename H>
  auto await_suspend(H h) {
    scope->leave();
    using R = decltype(inner.await_suspend(h));
    if constexpr (std::is_same_v<R, bool>) {
      bool suspended = inner.await_suspend(h);
      if (!suspended) scope->enter();
      return suspended;
    } else {
      return inner.await_suspend(h);
    }
  }

  decltype(auto) await_resume() {
    if (!scope->entered()) scope->enter();
    return inner.await_resume();
  }
};

template <typename A>
auto getAwaiter(A&& a) {
  if constexpr (requires { std::forward<A>(a).operator co_await(); }) {
    return std::forward<A>(a).operator co_await();
  } else if constexpr (requires { operator co_await(std::forward<A>(a)); }) {
    return operator co_await(std::forward<A>(a));
  } else {
    return std::forward<A>(a);
  }
}

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;
  bool observed = false;  // someone read the outcome
  LocalsScope scope;

  struct Initial {
    PromiseBase* p;
    bool await_ready() noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    void await_resume() noexcept { p->scope.enter(); }
  };

  template <typename P>
  struct Final {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      p.scope.leave();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        std::exception_ptr error = p.error;
        h.destroy();
        if (error) reportUncaught(error);
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  Initial initial_suspend() noexcept { return {this}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  template <typename A>
  auto await_transform(A&& a) {
    using Inner = std::decay_t<decltype(getAwaiter(std::forward<A>(a)))>;
    return LocalsAwaiter<Inner>{getAwaiter(std::forward<A>(a)), &scope};
  }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  Final<Promise> final_suspend() noexcept { return {}; }
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  Final<Promise> final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : _h(h) {}
  Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      release();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  bool valid() const { return bool(_h); }
  bool done() const { return !_h || _h.done(); }
  bool failed() const { return _h && _h.done() && _h.promise().error; }

  // The result of a finished task (rethrows its failure). Tests and runUntil use it.
  T result() {
    auto& p = _h.promise();
    p.observed = true;
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) return std::move(*p.value);
  }

  auto operator co_await() && noexcept { return Awaiter{_h}; }
  auto operator co_await() & noexcept { return Awaiter{_h}; }

  // Lets the task run on by itself; its failure goes to the uncaught handler.
  void detach() { release(); }

 private:
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return h.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { h.promise().continuation = awaiting; }
    T await_resume() {
      auto& p = h.promise();
      p.observed = true;
      if (p.error) std::rethrow_exception(p.error);
      if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
  };

  void release() {
    if (!_h) return;
    Handle h = std::exchange(_h, {});
    if (h.done()) {
      std::exception_ptr error = h.promise().observed ? nullptr : h.promise().error;
      h.destroy();
      if (error) reportUncaught(error);
    } else {
      h.promise().detached = true;
    }
  }

  Handle _h;

  template <typename U>
  friend void spawn(Task<U>&& task);
};

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// Lets a task run on; nobody awaits it, so a failure reaches the uncaught handler.
template <typename T>
void spawn(Task<T>&& task) {
  task.detach();
}

// Runs a lambda coroutine with the lambda kept alive inside the task.
template <typename F>
auto launch(F fn) -> std::invoke_result_t<F&> {
  using R = decltype(std::declval<std::invoke_result_t<F&>>().result());
  if constexpr (std::is_void_v<R>) {
    co_await fn();
  } else {
    co_return co_await fn();
  }
}

// Runs a lambda coroutine on its arguments, with the lambda kept inside the task.
template <typename F, typename... A>
auto launchWith(F fn, A... args) -> std::invoke_result_t<F&, A...> {
  using R = decltype(std::declval<std::invoke_result_t<F&, A...>>().result());
  if constexpr (std::is_void_v<R>) {
    co_await fn(std::move(args)...);
  } else {
    co_return co_await fn(std::move(args)...);
  }
}

// A lambda coroutine to be stored and called later (a std::function in options,
// a callback): each call runs a copy of the lambda inside its task, so the task
// keeps its captures when the stored callable is replaced or dropped mid-run.
//   o.loader = base::keeping([slug]() -> base::Task<Page> { co_return co_await fetch(slug); });
template <typename F>
auto keeping(F fn) {
  return [fn = std::move(fn)](auto... args) { return launchWith(fn, std::move(args)...); };
}

// A task that has already finished with a value.
template <typename T>
Task<T> ready(T value) {
  co_return value;
}
inline Task<void> ready() { co_return; }

}  // namespace base
