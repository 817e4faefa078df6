#pragma once
// The application's lifecycle as the logic sees it: the window's state as the
// embedding reports it ("resumed", "inactive", "hidden"), with the trail and the
// hang watchdog listening, and "resumed" again after another state telling the
// stores that re-read on return (on the desktop, the window regaining focus).

#include <functional>
#include <optional>
#include <string>

#include "base/observe/signal.h"
#include "base/observe/subscription.h"
#include "base/observe/value.h"
#include "ui/lifecycle.h"

namespace bl {

class AppLifecycle {
 public:
  // None until the embedding has said anything.
  static const std::optional<std::string>& current();
  static void set(const std::string& state);
  // Takes the window's state from the embedding, now and at every change, until reset.
  static void follow(base::Value<ui::AppLifecycle>& window);
  static base::Signal<const std::string&>& changes();
  // In front: resumed or inactive.
  static bool inFront(const std::string& state) { return state == "resumed" || state == "inactive"; }

  // Back in front after another state (not the first report at start).
  [[nodiscard]] static base::Subscription onResume(std::function<void()> fn);
  static void resume();

  static void resetForTest();
};

}  // namespace bl
