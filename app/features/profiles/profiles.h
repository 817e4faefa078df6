#pragma once
// The reader profiles of this device. There is one reader: nothing switches
// profiles, so listeners never hear a change. When the reader goes away (a
// sign-out, another account signing in) what the kids mode kept is wiped.

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class Profiles : public base::Notifier {
 public:
  static Profiles& instance();
  // Completes at once.
  base::Task<> reload() { co_return; }
  // Starts wiping the kids resume entry, then the kids history; returns at once and never fails.
  void forgetReader();
};

}  // namespace bl
