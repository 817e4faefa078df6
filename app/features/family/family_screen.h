#pragma once
// The family screen. Stand-in until the family screens land: opening it goes
// to the debug log only.

#include "base/async/task.h"
#include "base/log/log.h"
#include "ui/view.h"

namespace bl {

// Completes when the family screen closes.
inline base::Task<> openFamily(ui::Context&) {
  base::debugLog("family", "family screen");
  co_return;
}

}  // namespace bl
