#pragma once
// The downloads badge's count. Stand-in until the download engine lands: no
// download is ever in progress.

#include "base/async/task.h"

namespace bl {

class DownloadCount {
 public:
  // Counts the running downloads into the badge; never fails.
  static base::Task<> refresh() { co_return; }
};

}  // namespace bl
