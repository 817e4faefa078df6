#pragma once
// The downloads badge's count. Stand-in until the badge lands: the manager
// asks it to recount after every change, and nothing is shown yet.

#include "base/async/task.h"

namespace bl {

class DownloadCount {
 public:
  // Counts the running downloads into the badge; never fails.
  static base::Task<> refresh() { co_return; }
};

}  // namespace bl
