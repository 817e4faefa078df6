#pragma once
// The continue-watching list of this device. Only the local wipe exists yet.

#include "base/async/task.h"

namespace bl {

class ContinueWatching {
 public:
  static constexpr const char* kKey = "bl:continue:v1";
  static constexpr const char* kPrefix = "bl:continue:";

  // Removes every stored continue-watching list of the device (every account's).
  // Never fails.
  static base::Task<void> clearLocal();
};

}  // namespace bl
