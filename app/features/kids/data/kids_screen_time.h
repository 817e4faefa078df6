#pragma once
// The kids' daily screen time. Stand-in until the kids mode lands: no limit.

#include "base/async/task.h"

namespace bl {

class KidsScreenTime {
 public:
  static KidsScreenTime& instance() {
    static KidsScreenTime time;
    return time;
  }
  base::Task<> load() { co_return; }
};

}  // namespace bl
