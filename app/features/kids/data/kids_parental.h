#pragma once
// The kids-mode rules. Stand-in until the kids mode lands: the defaults, read
// from nowhere.

#include "base/async/task.h"

namespace bl {

class KidsParental {
 public:
  static KidsParental& instance() {
    static KidsParental rules;
    return rules;
  }
  base::Task<> load() { co_return; }
};

}  // namespace bl
