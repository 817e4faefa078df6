#pragma once
// The Amharic edition's catalogue. Stand-in until the edition's screens land.

#include "base/async/task.h"

namespace bl {

class AmCatalog {
 public:
  static AmCatalog& instance() {
    static AmCatalog catalog;
    return catalog;
  }
  base::Task<> load() { co_return; }
};

}  // namespace bl
