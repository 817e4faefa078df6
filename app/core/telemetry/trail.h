#pragma once
// The last 50 things that happened in the app (screens, tabs, player states,
// finished service requests, hangs, lifecycle changes). Every fault report
// carries a snapshot of it as "trail", at most 4000 characters of JSON.
// Switched by TelemetryFlags::trail(): while off nothing is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/json.h"

namespace bl {

class Trail {
 public:
  static constexpr std::size_t kCapacity = 50;
  static constexpr std::size_t kSnapshotChars = 4000;

  static void route(std::string_view name);
  static void tab(std::string_view name);
  static void player(std::string_view state);
  static void api(std::string_view method, std::string_view path, std::int64_t durationMs,
                  std::optional<int> status = std::nullopt, std::optional<std::string> failure = std::nullopt,
                  std::optional<std::string> requestId = std::nullopt);
  static void hang(std::int64_t ms);
  static void lifecycle(std::string_view state);
  // From now on every lifecycle change is recorded (once per process).
  static void watchLifecycle();

  // The entries for a report, oldest first: a JSON array, cut from the oldest
  // until its text is at most 4000 characters (one entry always stays).
  static base::Json snapshot();

  // A lower-case token ("^[a-z][a-z0-9_.-]{0,31}$" after trim and lower-case), or none.
  static std::optional<std::string> token(std::string_view text);
  // The text before the first "<", trimmed, when it is an identifier of at most 48 characters.
  static std::optional<std::string> screenName(std::string_view text);
  // The last screen that route() accepted.
  static std::optional<std::string> currentScreen();

  static void resetForTest();
};

}  // namespace bl
