#pragma once
// The silent update of installations that are not system packages: a newer
// release is downloaded in the background when the update check offers it and
// installed when the window closes, without starting the program again. A
// version the viewer chose to skip is never installed this way.

#include <cstdint>
#include <optional>

#include "base/async/task.h"
#include "core/update/update_check.h"

namespace bl {

class SilentUpdate {
 public:
  // The longest the close waits for the installer to be launched.
  static constexpr std::int64_t kSpawnPatienceMs = 4000;

  // Not a system package.
  static bool supported();
  // Downloads (or adopts) the release in the background and arms the close hook.
  static base::Task<void> stage(UpdateInfo release);
  // The one silent install of this process; later calls share it.
  static base::Task<void> apply();

  static const std::optional<UpdateInfo>& staged();
  static bool armed();
  static void resetForTest();
};

}  // namespace bl
