#pragma once
// The notice that the service paused streaming on the account, shown above
// every screen. Stand-in until the Premium screens land: the pause goes to the
// debug log only.

#include "base/log/log.h"
#include "core/account_pause.h"

namespace bl {

inline void showAccountPauseFromRoot(const AccountPause& pause) {
  base::debugLog("premium", "account paused: " + pause.reason);
}

}  // namespace bl
