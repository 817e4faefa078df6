/*
 * Counts enqueued, running and paused tasks and tells listeners when the number changes. Each
 * refresh ends by setting the next one-shot timer, so polling goes on only while the count is
 * above zero and someone listens.
 */
#include "download_count.h"

#include <algorithm>
#include <memory>

#include "base/log/log.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/download_manager.h"

namespace bl {

namespace {
std::unique_ptr<DownloadCount>& slot() {
  static std::unique_ptr<DownloadCount> s;
  return s;
}

bool unfinished(TransferStatus s) {
  return s == TransferStatus::enqueued || s == TransferStatus::running || s == TransferStatus::paused;
}
}  // namespace

DownloadCount& DownloadCount::instance() {
  auto& s = slot();
  if (!s) s.reset(new DownloadCount());
  return *s;
}

void DownloadCount::resetForTest() { slot().reset(); }

base::Task<> DownloadCount::refresh() {
  try {
    co_await DownloadManager::ensureReady();
    std::vector<TransferTask> rows = co_await DownloadManager::tasks();
    int n = static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const TransferTask& t) { return unfinished(t.status); }));
    // Fetched after the awaits, so a reset during them leaves no stale reference here.
    auto& self = instance();
    if (n != self._count) {
      self._count = n;
      self.notify();
    }
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("not counted: ") + QoeFault::scrub(e.what()));
  }
  // Outside the try, so a failed recount still sets the next one from the old count.
  instance()._rearm();
}

void DownloadCount::_rearm() {
  _timer.cancel();
  if (_count != 0 && hasListeners()) _timer = base::Timer::once(kRecountMs, [] { base::spawn(refresh()); });
}

}  // namespace bl
