#pragma once
// DownloadCount: how many downloads are not finished (queued, preparing, held,
// transferring or paused), for the Downloads badges. The manager asks for a
// recount after every change; while the count is above zero and someone
// listens, it recounts every 3 s on its own.

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class DownloadCount : public base::Notifier {
 public:
  static constexpr std::int64_t kRecountMs = 3'000;

  static DownloadCount& instance();
  static void resetForTest();

  // Recounts into the count; never fails.
  static base::Task<> refresh();
  int count() const { return _count; }

 private:
  DownloadCount() = default;
  void _rearm();

  int _count = 0;
  base::Timer _timer;
};

}  // namespace bl
