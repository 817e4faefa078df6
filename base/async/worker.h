#pragma once
// onWorker(fn): runs fn on a short-lived worker thread; the awaiting task
// resumes on the main loop with fn's result or its exception.
//
//   auto parse = [body] { return parseBody(body); };
//   auto json = co_await base::onWorker(parse);
//
// Name a lambda that owns captures before awaiting it: GCC 12 destroys such a
// temporary (like any braced temporary) twice when it is made inside co_await.

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

#include "base/async/task.h"

namespace base {

// Queues fn to run on the main loop's thread (the default GLib context).
void postToLoop(std::function<void()> fn);
// True on the thread that runs the default GLib main context.
bool onLoopThread();

namespace detail {
template <typename R>
struct WorkerAwaiter {
  std::function<R()> fn;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    std::thread([this, h] {
      try {
        if constexpr (std::is_void_v<R>) {
          fn();
          value.emplace(true);
        } else {
          value.emplace(fn());
        }
      } catch (...) {
        error = std::current_exception();
      }
      postToLoop([h] { h.resume(); });
    }).detach();
  }
  R await_resume() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) return std::move(*value);
  }
};
}  // namespace detail

template <typename F, typename R = std::invoke_result_t<F>>
Task<R> onWorker(F fn) {
  // The awaiter is a named local: GCC 12 destroys a braced temporary awaiter
  // twice when its members own memory (a capturing lambda).
  detail::WorkerAwaiter<R> awaiter{std::function<R()>(std::move(fn)), {}, {}};
  co_return co_await awaiter;
}

}  // namespace base
