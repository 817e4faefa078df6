// The pump: moves queued downloads into the transfer engine while a lane is free.
#include <algorithm>
#include <string>

#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_api.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/partial_download.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/download_manager_internals.h"
#include "features/download/engine/desktop_download_engine.h"

namespace bl {

using In = DownloadManager::Internals;

namespace {

// Waits indexed by the attempts already made: 4 s at 0, 12 s at 1, and 300 s from 5 on.
constexpr std::int64_t kBackoffMs[] = {4'000, 12'000, 30'000, 60'000, 120'000, 300'000};
constexpr std::int64_t kRetryTimerMaxMs = 15'000;
constexpr std::int64_t kRetryTimerMinMs = 250;
// Goes with the limit in `retriable`: attempts 0 to 5 may wait for another try, 6 may not. Change
// both together.
constexpr int kMaxAttempts = 6;

// A stable hash of the id, so one item keeps its jitter across retries.
std::uint32_t idHash(const std::string& id) {
  // Unsigned on purpose: a long id overflows, which wraps for unsigned numbers but would be
  // undefined for signed ones.
  std::uint32_t h = 0;
  for (unsigned char c : id) h = 31 * h + c;
  return h;
}

}  // namespace

// How long an item waits before its next try. A server's Retry-After wins and gets no jitter, only
// limits of 1 s and 120 s: 90,000 stays as it is, 600,000 becomes 120,000.
std::int64_t DownloadManager::backoffFor(const QueuedDownload& item, std::optional<std::int64_t> retryAfterMs) {
  if (retryAfterMs) return std::clamp<std::int64_t>(*retryAfterMs, 1'000, 120'000);
  std::int64_t base = kBackoffMs[std::clamp(item.attempts, 0, 5)];
  // The remainder is 0 to 40, so the factor runs from 0.80 to 1.20 and a 4,000 ms wait lands
  // between 3,200 and 4,800. The cast must come before the subtraction, or a remainder below 20
  // would wrap to a huge unsigned number.
  double factor = 1.0 + (static_cast<int>(idHash(item.id) % 41) - 20) / 100.0;
  return static_cast<std::int64_t>(std::llround(static_cast<double>(base) * factor));
}

// Counts taken lanes: live engine tasks plus transfers that settleRetry is still moving back. No
// value means the engine's list could not be read, which callers must not take for zero.
base::Task<std::optional<int>> In::activeTransfers() {
  auto tasks = co_await loadEngineTasks();
  if (!tasks) co_return std::nullopt;
  int n = static_cast<int>(
      std::count_if(tasks->begin(), tasks->end(), [](const TransferTask& t) { return isLive(t.status); }));
  co_return n + static_cast<int>(get().settling.size());
}

base::Task<bool> DownloadManager::hasFreeLane() {
  std::optional<int> taken = co_await In::activeTransfers();
  // An unknown count answers no, so nothing starts on a guess.
  co_return taken&&* taken < kLanes;
}

base::Task<> DownloadManager::waitForLane(std::string taskId) {
  auto& w = In::get().laneWaiters;
  // One entry per id: asking twice does not give a transfer two turns.
  if (std::find(w.begin(), w.end(), taskId) == w.end()) w.push_back(taskId);
  refreshCount();
  co_await pump();
}

void DownloadManager::cancelLaneWait(const std::vector<std::string>& taskIds) {
  auto& w = In::get().laneWaiters;
  std::erase_if(w,
                [&](const std::string& id) { return std::find(taskIds.begin(), taskIds.end(), id) != taskIds.end(); });
  if (!taskIds.empty()) refreshCount();
}

bool DownloadManager::isWaitingForLane(const std::string& taskId) {
  auto& w = In::get().laneWaiters;
  return std::find(w.begin(), w.end(), taskId) != w.end();
}

// Gives a free lane to the transfer that has waited longest. Ids that no longer name a task, or
// name one that is neither paused, failed nor canceled, are dropped along the way. True means one
// was started.
base::Task<bool> In::startLaneWaiter() {
  while (!get().laneWaiters.empty()) {
    std::string id = get().laneWaiters.front();
    get().laneWaiters.erase(get().laneWaiters.begin());
    auto tasks = co_await loadEngineTasks();
    if (!tasks) continue;
    auto task = std::find_if(tasks->begin(), tasks->end(), [&](const TransferTask& t) { return t.id == id; });
    if (task == tasks->end()) continue;
    std::optional<std::string> next;
    if (task->status == TransferStatus::paused)
      next = co_await DownloadManager::resume(id);
    else if (task->status == TransferStatus::failed || task->status == TransferStatus::canceled)
      next = co_await DownloadManager::retry(id);
    else
      continue;
    if (!next) continue;
    // resume and retry have already moved the queue's entry to the new id; the stored records must
    // follow before the old id is forgotten.
    co_await DownloadMetaStore::rekey(id, *next);
    std::vector<std::string> old{id};
    co_await DownloadManager::forget(std::move(old));
    refreshCount();
    co_return true;
  }
  co_return false;
}

// Builds the test that keeps later episodes back. It works on copies of the tasks and active items
// as they are now, so it must be built afresh for each pick.
base::Task<std::function<bool(const QueuedDownload&)>> In::seasonOrder() {
  auto tasks = co_await loadEngineTasks();
  if (!tasks) co_return std::function<bool(const QueuedDownload&)>();
  std::map<std::string, TransferTask> byId;
  for (const TransferTask& t : *tasks) byId.emplace(t.id, t);
  std::vector<QueuedDownload> active = DownloadQueue::instance().active();
  // The copies are moved into the function, which outlives this coroutine; captured references
  // would dangle.
  std::function<bool(const QueuedDownload&)> filter = [active = std::move(active),
                                                       byId = std::move(byId)](const QueuedDownload& item) {
    return SeasonOrder::mayStart(item, active, byId);
  };
  co_return filter;
}

// Gets the address to load from: a fast item asks for its current link and passes on whether it
// has been tried before, any other claims one from the service.
base::Task<std::string> In::addressFor(const QueuedDownload& item) {
  if (item.fast) {
    auto current = DownloadHooks::fastLinkCurrent(*item.fast, item.attempts > 0);
    co_return co_await current;
  }
  ClaimRequest request{.channelId = item.channelId,
                       .messageId = item.messageId,
                       .fileName = item.fileName,
                       .bytes = item.sizeBytes,
                       .contentId = item.contentId};
  DownloadClaim claim = co_await DownloadApi::claim(std::move(request));
  co_return claim.url;
}

base::Task<PumpOutcome> In::failItem(QueuedDownload item) {
  co_await DownloadQueue::instance().markFailed(std::move(item));
  refreshCount();
  co_return PumpOutcome::skip;
}

base::Task<PumpOutcome> In::deferOrFail(QueuedDownload item) {
  if (item.attempts < kMaxAttempts) {
    // Worked out before the item is moved into the queue call below.
    std::int64_t wait = DownloadManager::backoffFor(item);
    co_await DownloadQueue::instance().requeue(std::move(item), wait);
    refreshCount();
    co_return PumpOutcome::skip;
  }
  co_return co_await failItem(std::move(item));
}

// Being offline is not the item's fault, so this wait does not use up one of its attempts. The
// rest of the queue is deferred too, and the answer ends the pass.
base::Task<PumpOutcome> In::waitForNetwork(QueuedDownload item) {
  auto& queue = DownloadQueue::instance();
  co_await queue.requeue(std::move(item), DownloadQueue::kNetworkWaitMs, {.countAttempt = false});
  co_await queue.deferAll();
  refreshCount();
  co_return PumpOutcome::offline;
}

namespace {

enum class ClaimFailure { none, refused, offline, permanent, transient };

// What a failed address claim means for the queue.
ClaimFailure classify(std::exception_ptr error, int& status) {
  // Throwing the stored exception again is how its type is found out. What is not an ApiException
  // counts as passing trouble.
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    status = e.status().value_or(0);
    if (status == 401 || status == 403 || status == 429) return ClaimFailure::refused;
    if (e.failure() == ApiFailure::offline) return ClaimFailure::offline;
    // The check for a status matters: without one `status` is 0, which is also below 500, and a
    // timeout would pass for a final refusal. So 404 is permanent, while 500 or no answer is
    // transient.
    if (e.status() && status < 500) return ClaimFailure::permanent;
    return ClaimFailure::transient;
  } catch (...) {
    return ClaimFailure::transient;
  }
}

}  // namespace

// Takes one queued item from address to running transfer. The outcome tells runPasses whether to
// go on with the next item or to end the pass.
base::Task<PumpOutcome> In::claimAndEnqueue(QueuedDownload item) {
  std::string url;
  std::exception_ptr error;
  try {
    url = co_await addressFor(item);
  } catch (...) {
    // co_await is not allowed inside a catch handler, so the error is kept and dealt with after
    // it.
    error = std::current_exception();
  }
  if (error) {
    int status = 0;
    switch (classify(error, status)) {
      case ClaimFailure::refused:
        QoeFault::record("download_quota", "download", "status=" + std::to_string(status));
        // Only this item is marked failed; the others stay queued, and stopQueue keeps the pump
        // from claiming for them.
        co_await failItem(item);
        get().stopStatus = status;
        co_return PumpOutcome::stopQueue;
      case ClaimFailure::offline:
        co_return co_await waitForNetwork(item);
      case ClaimFailure::permanent:
        co_return co_await failItem(item);
      default:
        co_return co_await deferOrFail(item);
    }
  }
  if (url.empty()) co_return co_await failItem(item);
  std::string folder = co_await DownloadLocation::instance().resolveFor(item.isSeries, item.title);
  std::string taskId;
  try {
    EnqueueOptions options{.expectedBytes = item.sizeBytes};
    taskId = co_await DesktopDownloadEngine::instance().enqueue(DownloadManager::safeName(item.fileName), folder, url,
                                                                std::move(options));
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("transfer not enqueued: ") + QoeFault::scrub(e.what()));
  }
  if (taskId.empty()) co_return co_await failItem(item);
  // The transfer already exists in the engine by now. If the queue does not take it on, it is
  // removed again below, as no queue item would follow it.
  if (co_await DownloadQueue::instance().attach(item, taskId)) {
    co_await DownloadMetaStore::rekey(item.id, taskId);
    rekeyBothSideStores(item.id, taskId);
    refreshCount();
    co_return PumpOutcome::started;
  }
  try {
    co_await DownloadManager::remove(taskId);
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("refused transfer not removed: ") + QoeFault::scrub(e.what()));
  }
  refreshCount();
  co_return PumpOutcome::skip;
}

// Sets the timer for the next pump. No timer is set after a stop, after a hand-off, or with
// nothing to run. The old one is cancelled first, so at most one is pending.
void In::armRetry(bool stopped) {
  auto& s = get();
  s.retryTimer.cancel();
  if (stopped || s.handedOff) return;
  auto& queue = DownloadQueue::instance();
  if (!queue.hasRunnable() && s.laneWaiters.empty()) return;
  std::int64_t wait = kRetryTimerMaxMs;
  if (auto due = queue.earliestDue()) {
    std::int64_t left = *due - base::clock().wallMs();
    // Due in 4 s waits 4 s, and due in 100 ms is raised to 250 below. An item overdue or more than
    // 15 s away gets the full 15 s, and the pump then looks again.
    if (left > 0 && left < kRetryTimerMaxMs) wait = left;
  }
  wait = std::max(wait, kRetryTimerMinMs);
  s.retryTimer = base::Timer::once(wait, [] { base::spawn(DownloadManager::pump()); });
}

// One run of passes; answers through `stopped` whether the last ended stopped.
base::Task<> In::runPasses() {
  bool stopped = false;
  do {
    get().pumpAgain = false;
    stopped = false;
    co_await DownloadManager::ensureReady();
    auto& queue = DownloadQueue::instance();
    co_await queue.load();
    while (true) {
      // Counted anew on each turn, since the last turn may have filled a lane and transfers may
      // have ended during the awaits.
      std::optional<int> taken = co_await activeTransfers();
      if (!taken || *taken >= kLanes || get().handedOff) break;
      // Transfers the viewer is waiting to resume or retry go ahead of queued items.
      if (co_await startLaneWaiter()) continue;
      auto filter = co_await seasonOrder();
      std::optional<QueuedDownload> item = co_await queue.takeFirst(std::move(filter));
      if (!item) break;
      queue.noteClaimed(item->id);
      PumpOutcome outcome = co_await claimAndEnqueue(*item);
      if (outcome == PumpOutcome::stopQueue) {
        stopped = true;
        break;
      }
      if (outcome == PumpOutcome::offline) break;
    }
  } while (get().pumpAgain && !stopped && !get().handedOff);
  get().stopped = stopped;
}

// Only one run is active at a time. A call during a run asks for another pass and returns at once,
// without waiting for it.
base::Task<> DownloadManager::pump() {
  DownloadWork busy;
  auto& s = In::get();
  if (s.pumping) {
    s.pumpAgain = true;
    co_return;
  }
  s.pumping = true;
  std::exception_ptr error;
  try {
    co_await In::runPasses();
  } catch (...) {
    error = std::current_exception();
    // An error is no refusal: with this cleared, armRetry may set a timer and the queue goes on
    // later.
    In::get().stopped = false;
  }
  auto& after = In::get();
  after.pumping = false;
  In::armRetry(after.stopped);
  if (after.onSettled) after.onSettled();
  // Thrown last, when `pumping` is already cleared; otherwise each later call would return early
  // and the queue would stand still.
  if (error) std::rethrow_exception(error);
}

}  // namespace bl
