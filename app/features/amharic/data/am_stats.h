#pragma once
// The Amharic edition's viewing statistics. Stand-in until the edition's
// screens land.

#include <string>

namespace bl {

class AmStats {
 public:
  static void start() {}
  // Queues the edition's search statistic for a query and its count of translated titles.
  static void search(const std::string&, int) {}
};

}  // namespace bl
