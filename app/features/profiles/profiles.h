#pragma once
// The reader profiles of this device. Stand-in until the profiles land: there
// is one reader and nothing of the kids mode to forget.

#include "base/async/task.h"

namespace bl {

class Profiles {
 public:
  static Profiles& instance() {
    static Profiles profiles;
    return profiles;
  }
  // Completes at once.
  base::Task<> reload() { co_return; }
  // Wipes what the kids mode kept for the reader who went away.
  void forgetReader() {}
};

}  // namespace bl
