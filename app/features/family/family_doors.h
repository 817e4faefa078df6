#pragma once
// What the family screens reach above their layer: the Premium screen, which
// itself opens the family screen.

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/view.h"

namespace bl {

struct FamilyDoors {
  // The Premium screen, in the family mode or its default one; completes when it closes.
  static inline base::Slot<base::Task<>(ui::Context&, bool family)> openPremium{"FamilyDoors.openPremium"};
};

}  // namespace bl
