#pragma once
// The application's lifecycle state as the embedding reports it ("resumed",
// "inactive", "hidden", "paused", "detached"). The host glue calls set(); the
// trail and the hang watchdog listen.

#include <optional>
#include <string>

#include "base/observe/signal.h"

namespace bl {

class AppLifecycle {
 public:
  // None until the embedding has said anything.
  static const std::optional<std::string>& current();
  static void set(const std::string& state);
  static base::Signal<const std::string&>& changes();
  // In front: resumed or inactive.
  static bool inFront(const std::string& state) { return state == "resumed" || state == "inactive"; }
  static void resetForTest();
};

}  // namespace bl
