#pragma once
// whenAll: awaits every task; the first failure (in list order) is rethrown
// after all have ended.

#include <vector>

#include "base/async/task.h"

namespace base {

inline Task<void> whenAll(std::vector<Task<void>> tasks) {
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      co_await t;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

template <typename T>
Task<std::vector<T>> whenAll(std::vector<Task<T>> tasks) {
  std::vector<T> out;
  out.reserve(tasks.size());
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      out.push_back(co_await t);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  co_return out;
}

}  // namespace base
