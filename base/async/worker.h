#pragma once
// onWorker(fn): runs fn on a short-lived worker thread; the awaiting task
// resumes on the main loop with fn's result or its exception.
//
//   auto parsing = base::onWorker([body] { return parse(body); });
//   auto json = co_await parsing;
//
// GCC 12 destroys a lambda (or any braced temporary) written inside a co_await
// expression twice; make the task first when the lambda captures by value.

#include <chrono>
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
// Waits up to max for the workers still running (before a process ends: a worker left running
// would use what the libraries' exit handlers free); true when none is left.
bool waitForWorkers(std::chrono::milliseconds max);

namespace detail {
void workerStarted();
void workerEnded();

template <typename R>
struct WorkerAwaiter {
  std::function<R()> fn;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    workerStarted();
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
      workerEnded();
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
  // A named awaiter: GCC 12 destroys a braced temporary in a co_await operand twice.
  detail::WorkerAwaiter<R> awaiter{std::function<R()>(std::move(fn)), {}, {}};
  co_return co_await std::move(awaiter);
}

}  // namespace base
