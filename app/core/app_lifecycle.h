#pragma once
// The application's lifecycle as the logic sees it: "resumed" when the app
// comes back to the foreground (on the desktop, the window regaining focus).
// The root view forwards the platform's signal with resume().

#include <functional>

#include "base/observe/signal.h"
#include "base/observe/subscription.h"

namespace bl {

class AppLifecycle {
 public:
  [[nodiscard]] static base::Subscription onResume(std::function<void()> fn) {
    return resumed().connect(std::move(fn));
  }
  static void resume() { resumed().emit(); }

 private:
  static base::Signal<>& resumed() {
    static base::Signal<> s;
    return s;
  }
};

}  // namespace bl
