#pragma once
// The download engine's manager. Stand-in until the download engine lands:
// it is ready at once and knows no downloads.

#include "base/async/task.h"

namespace bl {

class DownloadManager {
 public:
  // The first call prepares the queue and the transfer engine; later calls share it.
  static base::Task<> ensureReady() { co_return; }
};

}  // namespace bl
