#pragma once
// withinMs(task, ms, late): awaits a task for at most ms on the installed clock.
// Past the limit it throws what late() gives; the task runs on and what it
// brings later is dropped.
//
//   Decoded d = co_await base::withinMs(api().postJsonQuiet(path, body), 10'000,
//                                       [] { return std::make_exception_ptr(Timeout()); });

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"

namespace base {

namespace detail {

template <typename T>
struct LimitRace {
  Event done;
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
Task<> runInto(Task<T> task, std::shared_ptr<LimitRace<T>> race) {
  try {
    T value = co_await task;
    if (race->done.isSet()) co_return;
    race->value.emplace(std::move(value));
  } catch (...) {
    if (race->done.isSet()) co_return;
    race->error = std::current_exception();
  }
  race->done.set();
}

}  // namespace detail

template <typename T>
Task<T> withinMs(Task<T> task, std::int64_t ms, std::function<std::exception_ptr()> late) {
  static_assert(!std::is_void_v<T>, "a limited task answers a value");
  auto race = std::make_shared<detail::LimitRace<T>>();
  Timer limit = Timer::once(ms, [race, late = std::move(late)] {
    if (race->done.isSet()) return;
    race->error = late();
    race->done.set();
  });
  spawn(detail::runInto(std::move(task), race));
  co_await race->done.wait();
  limit.cancel();
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(*race->value);
}

}  // namespace base
