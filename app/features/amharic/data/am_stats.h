#pragma once
// The Amharic edition's viewing statistics. Stand-in until the edition's
// screens land.

namespace bl {

class AmStats {
 public:
  static void start() {}
};

}  // namespace bl
