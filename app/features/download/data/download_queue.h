#pragma once
// DownloadQueue: every download the viewer asked for that has not finished,
// in three stored lists: pending (waiting, maybe held or deferred), active
// (taken by the pump: being prepared, then carried by an engine task) and
// failed. The queue starts nothing itself; the download manager drives it.
//
//   auto& q = DownloadQueue::instance();
//   QueuedDownload item = co_await q.add({.channelId = 7, .messageId = 9, .fileName = "a.mkv"});
//   std::optional<QueuedDownload> next = co_await q.takeFirst();
//
// - A stored entry that cannot be read is skipped alone: the others load, and
//   the stored value is kept aside under the list's key + ":unread" (and logged)
//   before the list is written again.
// - The getters hand out copies; every change replaces a list.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"
#include "features/download/data/queued_download.h"
#include "features/download/engine/transfer_task.h"

namespace bl {

enum class QueueWait { preparing, retry, turn, failed };

struct QueueStage {
  QueueWait wait = QueueWait::turn;
  std::optional<std::int64_t> due;
};

struct QueueAdd {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string fileName;
  std::optional<std::int64_t> sizeBytes;
  std::optional<std::int64_t> contentId;
  std::optional<std::string> posterUrl;
  std::optional<std::string> title;
  bool isSeries = false;
  std::optional<base::Json> fast;
};

struct RequeueOptions {
  bool countAttempt = true;
  bool held = false;
};

class DownloadQueue : public base::Notifier {
 public:
  static constexpr const char* kPendingKey = "bl:downloadQueue:v1";
  static constexpr const char* kActiveKey = "bl:downloadQueueActive:v1";
  static constexpr const char* kFailedKey = "bl:downloadQueueFailed:v1";
  static constexpr std::int64_t kPreparingMs = 120'000;
  static constexpr std::int64_t kRetryHoldMs = 45'000;
  static constexpr std::int64_t kNetworkWaitMs = 20'000;

  static DownloadQueue& instance();
  static void resetForTest();
  static bool isQueuedId(std::string_view id) { return QueuedDownload::isQueuedId(id); }

  base::Task<> load();
  base::Task<QueuedDownload> add(QueueAdd request);
  std::optional<QueuedDownload> existingFor(std::int64_t channelId, std::int64_t messageId) const;
  base::Task<std::optional<QueuedDownload>> takeFirst(std::function<bool(const QueuedDownload&)> filter = {});
  base::Task<> requeue(QueuedDownload item, std::int64_t delayMs, RequeueOptions options = {});
  base::Task<> markFailed(QueuedDownload item);
  base::Task<bool> attach(QueuedDownload item, std::string taskId);
  base::Task<> finish(std::string taskId);
  std::optional<QueuedDownload> activeFor(const std::string& taskId) const;
  base::Task<> rekeyActive(std::string oldTaskId, std::string newTaskId);
  base::Task<> removeAll(std::vector<std::string> ids);
  base::Task<> retry(std::string id);
  base::Task<> setHeld(std::vector<std::string> ids, bool held);
  bool isHeld(const std::string& id) const;
  base::Task<> deferAll();
  base::Task<std::vector<QueuedDownload>> reclaimStranded(std::set<std::string> liveTaskIds);
  bool hasRunnable() const;
  std::optional<std::int64_t> earliestDue() const;

  std::vector<QueuedDownload> pending() const { return _pending; }
  std::vector<QueuedDownload> active() const { return _active; }
  std::vector<QueuedDownload> failed() const { return _failed; }
  std::size_t length() const { return _pending.size() + _failed.size(); }
  std::vector<TransferTask> asTasks() const;
  std::optional<QueueStage> stageOf(const std::string& id) const;

  // The pump notes when it took an item for its claim.
  void noteClaimed(const std::string& id);

 private:
  using List = std::vector<QueuedDownload>;
  DownloadQueue() = default;

  bool _isPreparing(const QueuedDownload& item) const;
  void _insertInOrder(List& list, QueuedDownload item) const;
  void _persist(const char* key, const List& list);
  std::string _newId();

  List _pending, _active, _failed;
  std::map<std::string, std::int64_t> _claimedAt;
  bool _loaded = false;
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace bl
