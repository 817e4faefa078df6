#pragma once
// quietly(task): awaits a best-effort call whose failure changes nothing the
// caller does next (a volume write the system refuses, a property the engine
// no longer has). The failure is dropped; given an area, it is told as a
// debug line, for the failures worth knowing about.
//
//   bool took = co_await base::quietly(_system.set(level));
//   std::optional<double> v = co_await base::quietly(player->getDouble("volume"), "player");

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/async/task.h"
#include "base/log/log.h"

namespace base {

namespace detail {

inline void noteQuietFailure(const std::string& area, std::exception_ptr error) {
  if (area.empty()) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    debugLog(area, std::string("best-effort call failed: ") + e.what());
  } catch (...) {
    debugLog(area, "best-effort call failed");
  }
}

}  // namespace detail

// Answers whether the call completed.
inline Task<bool> quietly(Task<> task, std::string area = {}) {
  try {
    co_await task;
    co_return true;
  } catch (...) {
    detail::noteQuietFailure(area, std::current_exception());
  }
  co_return false;
}

// Answers the call's value, or none when it failed.
template <typename T>
requires(!std::is_void_v<T>) Task<std::optional<T>> quietly(Task<T> task, std::string area = {}) {
  try {
    T value = co_await task;
    co_return std::optional<T>(std::move(value));
  } catch (...) {
    detail::noteQuietFailure(area, std::current_exception());
  }
  co_return std::nullopt;
}

}  // namespace base
