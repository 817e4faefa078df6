#pragma once
// The watched-episode marks of this device. Only the local wipe exists yet.

#include "base/async/task.h"

namespace bl {

class WatchedEpisodes {
 public:
  static constexpr const char* kKey = "bl:watched-episodes:v1";

  // Never fails.
  static base::Task<void> clearLocal();
};

}  // namespace bl
