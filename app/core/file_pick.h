#pragma once
// Every platform file-picker call goes through FilePick::once, so that one
// picker is open at a time across the app and a picker that never answers
// cannot lock picking for good.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "platform/picker/picker.h"

namespace bl {

// The platform picker's failure; the code "already_active" means the platform
// itself has a picker open.
using PickerError = platform::PickerError;

namespace detail {
template <typename>
struct TaskValue;
template <typename T>
struct TaskValue<base::Task<T>> {
  using type = T;
};
}  // namespace detail

class FilePick {
 public:
  static constexpr std::int64_t kSafetyMs = 600'000;

  // Runs the action (which calls the platform picker) unless a picker is
  // open; none when one is, or when the platform says one is.
  template <typename F, typename T = typename detail::TaskValue<std::invoke_result_t<F&>>::type>
  static base::Task<std::optional<T>> once(F action);

  static bool isOpen();
  static void resetForTest();

 private:
  // Marks a picker open and arms the safety timer; answers its turn.
  static std::uint64_t open();
  // Closes the picker of that turn, unless the safety timer already let a later one in.
  static void close(std::uint64_t turn);
};

template <typename F, typename T>
base::Task<std::optional<T>> FilePick::once(F action) {
  if (isOpen()) co_return std::nullopt;
  std::uint64_t turn = open();
  std::optional<T> result;
  try {
    result = co_await action();
  } catch (const PickerError& e) {
    close(turn);
    if (e.code() == "already_active") co_return std::nullopt;
    throw;
  } catch (...) {
    close(turn);
    throw;
  }
  close(turn);
  co_return result;
}

}  // namespace bl
