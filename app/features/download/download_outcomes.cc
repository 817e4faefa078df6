// What happens when a transfer ends, and the controls of single downloads.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_meta.h"
#include "features/download/download_feedback.h"
#include "features/download/download_manager.h"
#include "features/download/download_manager_internals.h"
#include "features/download/download_subtitles.h"
#include "features/download/engine/desktop_download_engine.h"

namespace bl {

using In = DownloadManager::Internals;

namespace {

// Statuses that may clear with time. Another one, such as 404, ends the transfer unless a
// Retry-After came with it or a fast link met 403 or 410.
bool retriableStatus(int status) {
  return status == 408 || status == 425 || status == 429 || status == 500 || status == 502 || status == 503 ||
         status == 504;
}

// Whole seconds, cut toward zero: 1,999 ms gives 1. No value stays no value.
std::optional<std::int64_t> secondsOf(std::optional<std::int64_t> ms) {
  if (!ms) return std::nullopt;
  return *ms / 1000;
}

DesktopDownloadEngine& engine() { return DesktopDownloadEngine::instance(); }

}  // namespace

// Decides whether a failed transfer goes back to the queue. The tests run in order, and the first
// that applies settles it.
bool In::retriable(const QueuedDownload& item, int progress, std::optional<int> refused,
                   std::optional<std::int64_t> retryAfterMs) {
  // The limit comes first, so even a server that keeps sending Retry-After is given up on: an item
  // with 5 attempts may go again, one with 6 may not.
  if (item.attempts > 5) return false;
  // A fast item may get a new link from addressFor on its next claim, so 403 and 410 are worth
  // another try for it, though they are final for other items.
  if (retryAfterMs || (item.fast && (refused == 403 || refused == 410))) return true;
  // With no status to go by, a transfer that never got anywhere is tried again; one that had
  // reached 1 % or more is not.
  if (!refused) return progress <= 0;
  return retriableStatus(*refused);
}

// Picks the fault code and detail for a retry. A Retry-After counts as throttling whatever the
// status, so a 500 that carries one is recorded as download_throttled_503.
std::pair<std::string, std::string> DownloadManager::retryFault(std::optional<int> refused,
                                                                std::optional<std::int64_t> retryAfterMs) {
  if (retryAfterMs || refused == 503 || refused == 429)
    return {"download_throttled_503", QoeFault::retryAfterClass(secondsOf(retryAfterMs))};
  return {"download_retried", "status=" + (refused ? std::to_string(*refused) : std::string("none"))};
}

// Says why a transfer was given up. Without a status it is "refused" at 0 % and "partial" from 1 %
// on. A 404 gives "status=404", while a 503, which could have been retried, gives "status=503
// gave_up=attempts".
std::string DownloadManager::permanentDetail(int progress, std::optional<int> refused,
                                             std::optional<std::int64_t> retryAfterMs) {
  if (!refused) return progress < 1 ? "refused" : "partial";
  if (!retryAfterMs && !retriableStatus(*refused)) return "status=" + std::to_string(*refused);
  return trf("status={0} gave_up=attempts", {*refused});
}

// Undoes the rekeying of claimAndEnqueue: what was stored under the task id goes back under the
// queue id, where the next claim will look for it. An item that never got a task has nothing to
// move.
base::Task<> In::carryBack(QueuedDownload item) {
  if (!item.taskId) co_return;
  co_await DownloadMetaStore::rekey(*item.taskId, item.id);
  rekeyBothSideStores(*item.taskId, item.id);
}

// Turns a failed transfer back into a queued item: its task leaves the engine, its records return
// to the queue id, and the item is queued again with a wait.
base::Task<> In::settleRetry(QueuedDownload item, std::string id, std::optional<int> refused,
                             std::optional<std::int64_t> retryAfterMs) {
  auto [code, detail] = DownloadManager::retryFault(refused, retryAfterMs);
  QoeFault::record(code, "download", detail);
  auto& s = get();
  // While the id is in this set, activeTransfers counts it as a taken lane, so the pump does not
  // fill the lane in the middle of the move.
  s.settling.insert(id);
  std::exception_ptr error;
  try {
    // A task that can't be removed is logged and no more; the item must still get back into the
    // queue.
    try {
      co_await DownloadManager::removeRecord(id);
    } catch (const std::exception& e) {
      base::debugLog("download", std::string("failed transfer not removed: ") + QoeFault::scrub(e.what()));
    }
    co_await carryBack(item);
    // The viewer may have asked for a hold while the awaits above ran. Erasing answers that and
    // uses up the mark in one step.
    bool held = get().holdWhenBack.erase(id) > 0;
    co_await DownloadQueue::instance().requeue(item, DownloadManager::backoffFor(item, retryAfterMs), {.held = held});
  } catch (...) {
    // Kept rather than thrown here, so that the two erasures below run on failure too. An id left
    // in settling would take up a lane for good.
    error = std::current_exception();
  }
  get().settling.erase(id);
  get().holdWhenBack.erase(id);
  if (error) std::rethrow_exception(error);
}

// Settles the queue's side of an ended transfer. When the queue has no active item for the id, the
// queue step is skipped, but feedback, count and pump still follow.
base::Task<> In::onTerminal(std::string id, TransferStatus status, int progress, std::optional<int> refused,
                            std::optional<std::int64_t> retryAfterMs) {
  DownloadWork busy;
  auto& queue = DownloadQueue::instance();
  std::optional<QueuedDownload> item = queue.activeFor(id);
  // Not awaited here: finishing the queue item does not wait for the subtitles.
  if (status == TransferStatus::complete) track(keepSubtitles(id), false);
  if (item) {
    if (status == TransferStatus::complete || status == TransferStatus::canceled) {
      co_await queue.finish(id);
    } else if (retriable(*item, progress, refused, retryAfterMs)) {
      co_await settleRetry(*item, id, refused, retryAfterMs);
    } else {
      // Ends the queue's item but leaves the engine's task alone, so the viewer can still retry
      // the failed download.
      QoeFault::record("download_permanent_fail", "download",
                       DownloadManager::permanentDetail(progress, refused, retryAfterMs));
      co_await queue.finish(id);
    }
  }
  if (status == TransferStatus::complete) DownloadFeedback::finished(item ? item->fileName : tr("Ready to play."));
  refreshCount();
  // The ended transfer may have freed a lane, so the pump looks for the next item.
  base::spawn(DownloadManager::pump());
}

// Saves subtitles beside a finished download. It needs a stored record with a content id and a
// task with a file name; fast downloads are left out.
base::Task<> In::keepSubtitles(std::string id) {
  auto records = DownloadMetaStore::all();
  auto r = records.find(id);
  if (r == records.end() || !r->second.contentId || r->second.fast) co_return;
  std::vector<TransferTask> all = co_await DownloadManager::tasks();
  auto task = std::find_if(all.begin(), all.end(), [&](const TransferTask& t) { return t.id == id; });
  if (task == all.end() || !task->fileName) co_return;
  SubtitleSaveRequest request{.channelId = r->second.channelId,
                              .contentId = *r->second.contentId,
                              .episodeLabel = r->second.episodeLabel,
                              .isSeries = r->second.isSeries,
                              .languages = r->second.subtitleLanguages.value_or(std::vector<std::string>{}),
                              .messageId = r->second.messageId,
                              .filePath = task->folder + "/" + *task->fileName};
  if (co_await DownloadSubtitles::saveFor(std::move(request))) DownloadSubtitles::backfill();
}

bool DownloadManager::isRetrying(const std::string& taskId) { return In::get().settling.contains(taskId); }

bool DownloadManager::isReconnecting(const std::string& taskId) { return In::get().reconnecting.contains(taskId); }

// A hold is noted only for an id that settleRetry is moving at this moment, since that is where
// the mark is read. Lifting a hold works for any id.
void DownloadManager::holdWhenBack(const std::vector<std::string>& taskIds, bool hold) {
  auto& s = In::get();
  for (const std::string& id : taskIds) {
    if (!hold)
      s.holdWhenBack.erase(id);
    else if (s.settling.contains(id))
      s.holdWhenBack.insert(id);
  }
}

base::Task<> DownloadManager::pause(std::string taskId) { co_await engine().pause(std::move(taskId)); }

namespace {

// Starts a paused or ended transfer again under a new task id. Answers nothing when no lane is
// free or the engine gives no id. The id is taken by value because it is used after several
// awaits.
base::Task<std::optional<std::string>> reissue(std::string id, bool resume) {
  if (!co_await DownloadManager::hasFreeLane()) co_return std::nullopt;
  // Off the waiting list before the engine is asked, so the pump does not start the same transfer
  // a second time.
  DownloadManager::cancelLaneWait({id});
  std::optional<std::string> next;
  if (resume)
    next = co_await engine().resume(id);
  else
    next = co_await engine().retry(id);
  if (!next) co_return std::nullopt;
  // Callers may still hold the old id; currentIdOf finds the new one through this entry.
  In::get().replacedBy[id] = *next;
  co_await DownloadQueue::instance().rekeyActive(id, *next);
  co_return next;
}

}  // namespace

base::Task<std::optional<std::string>> DownloadManager::resume(std::string taskId) {
  return reissue(std::move(taskId), true);
}

base::Task<std::optional<std::string>> DownloadManager::retry(std::string taskId) {
  return reissue(std::move(taskId), false);
}

// Follows replacements to the latest id: with a to b and b to c recorded, a gives c. An id never
// replaced comes back unchanged. The limit of 32 steps ends the walk even if the entries form a
// ring.
std::string DownloadManager::currentIdOf(std::string taskId) {
  const auto& replaced = In::get().replacedBy;
  for (int i = 0; i < 32; ++i) {
    auto it = replaced.find(taskId);
    if (it == replaced.end()) break;
    taskId = it->second;
  }
  return taskId;
}

base::Task<> DownloadManager::retryQueued(std::string queueId) {
  std::vector<std::string> ids{std::move(queueId)};
  co_await retryQueuedAll(std::move(ids));
}

base::Task<> DownloadManager::retryQueuedAll(std::vector<std::string> queueIds) {
  if (queueIds.empty()) co_return;
  auto& s = In::get();
  // Both marks of a refused claim go before the pump runs. The pump sets `stopped` anew itself,
  // but an old status such as 429 would otherwise stay readable.
  s.stopped = false;
  s.stopStatus.reset();
  for (auto it = queueIds.rbegin(); it != queueIds.rend(); ++it) co_await DownloadQueue::instance().retry(*it);
  refreshCount();
  co_await pump();
}

base::Task<> DownloadManager::removeRecord(std::string taskId) { co_await engine().remove(std::move(taskId), false); }

base::Task<> DownloadManager::remove(std::string id) {
  std::vector<std::string> ids{std::move(id)};
  co_await removeAll(std::move(ids));
}

// Removes queued items and engine transfers in one call. Ids are split by kind first, since queued
// ones have no task, file or subtitles to deal with.
base::Task<> DownloadManager::removeAll(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  cancelLaneWait(ids);
  co_await ensureReady();
  std::vector<std::string> queued, taskIds;
  for (const std::string& id : ids) (DownloadQueue::isQueuedId(id) ? queued : taskIds).push_back(id);
  if (!queued.empty()) co_await DownloadQueue::instance().removeAll(queued);
  if (taskIds.empty()) {
    refreshCount();
    base::spawn(pump());
    co_return;
  }
  // If the engine's list can't be read, it counts as empty: nothing is cancelled and no subtitles
  // are looked up, but each given task is still removed below.
  std::vector<TransferTask> tasks = (co_await In::loadEngineTasks()).value_or(std::vector<TransferTask>{});
  auto given = [&](const std::string& id) { return std::find(taskIds.begin(), taskIds.end(), id) != taskIds.end(); };
  std::vector<std::string> removed, kept;
  for (const TransferTask& t : tasks) {
    if (given(t.id) && isLive(t.status)) co_await engine().cancel(t.id);
    // Finished files are sorted into those going and those staying, and the subtitle lookup gets
    // both lists.
    if (t.status == TransferStatus::complete && t.fileName)
      (given(t.id) ? removed : kept).push_back(t.folder + "/" + *t.fileName);
  }
  std::vector<std::string> subtitles = co_await DownloadSubtitles::filesForAll(removed, kept);
  for (const std::string& id : taskIds) {
    co_await engine().remove(id, true);
    co_await DownloadQueue::instance().finish(id);
  }
  for (const std::string& file : subtitles) {
    std::error_code ec;
    // The error code form does not throw, so one file that can't be deleted does not keep the
    // others from being tried.
    std::filesystem::remove(file, ec);
  }
  refreshCount();
  base::spawn(pump());
}

}  // namespace bl
