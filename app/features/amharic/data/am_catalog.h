#pragma once
// The Amharic edition's catalogue. Stand-in until the edition's screens land.

#include <cstdint>

#include "base/async/task.h"

namespace bl {

// How far a title is translated; none when the edition's catalogue lacks it.
enum class AmState { none, full, season, partial, soon };

class AmCatalog {
 public:
  static AmCatalog& instance() {
    static AmCatalog catalog;
    return catalog;
  }
  base::Task<> load() { co_return; }
  AmState stateOf(std::int64_t) const { return AmState::none; }
};

}  // namespace bl
