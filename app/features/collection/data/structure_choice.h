#pragma once
// The collection pages' remembered grid-or-list choice. Stand-in until the
// collection lands: nothing is remembered.

#include "base/async/task.h"

namespace bl {

class StructureChoice {
 public:
  static base::Task<> restore() { co_return; }
};

}  // namespace bl
