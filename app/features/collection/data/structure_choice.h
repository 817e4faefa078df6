#pragma once
// The collection pages' remembered grid-or-list choice, shared with a home
// rail's full listing: kept under "bl:collection:listView:v1".

#include <optional>

#include "base/async/task.h"

namespace bl {

class StructureChoice {
 public:
  static constexpr const char* kKey = "bl:collection:listView:v1";

  // Starts the one reading of the preference on the first call; every call
  // answers when that reading has ended. A choice made meanwhile wins.
  static base::Task<> restore();
  // List rows (true) or the grid (false); none while nothing is known.
  static std::optional<bool> listView();
  // Holds the choice at once; the preference is written in the background and
  // a failed write is dropped.
  static void remember(bool list);
  static void resetForTest();
};

}  // namespace bl
