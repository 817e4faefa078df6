#pragma once
// Waiting on the real GLib main loop, for tests that do real I/O.

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "base/async/task.h"

namespace base {

// Runs loop iterations until pred() holds or timeoutMs of real time passed. BL_TEST_TIME_SCALE
// (a whole number, default 1) stretches every such limit, for builds that run several times
// slower (the sanitizers'); what the waits prove does not change.
bool runUntil(const std::function<bool()>& pred, std::int64_t timeoutMs = 10000);

// Runs the loop until the task finished and gives its result (rethrowing its
// failure); throws std::runtime_error on time-out.
template <typename T>
T runUntil(Task<T>& task, std::int64_t timeoutMs = 10000) {
  if (!runUntil([&] { return task.done(); }, timeoutMs)) throw std::runtime_error("runUntil: timed out");
  return task.result();
}
template <typename T>
T runUntil(Task<T>&& task, std::int64_t timeoutMs = 10000) {
  Task<T> t = std::move(task);
  if constexpr (std::is_void_v<T>) {
    runUntil(t, timeoutMs);
  } else {
    return runUntil(t, timeoutMs);
  }
}

// Runs whatever is ready on the loop now, without blocking.
void drainLoop();

}  // namespace base
