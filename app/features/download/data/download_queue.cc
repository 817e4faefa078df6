#include "download_queue.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/qoe_fault.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

std::unique_ptr<DownloadQueue>& slot() {
  static std::unique_ptr<DownloadQueue> s;
  return s;
}

std::int64_t now() { return base::clock().wallMs(); }

using List = std::vector<QueuedDownload>;

// Reads every entry it can. An entry that does not read is left out, and the
// stored value is kept aside so the next write of this list cannot lose it.
List decode(platform::Prefs& prefs, const char* key) {
  auto text = prefs.getString(key);
  if (!text || text->empty()) return {};
  List out;
  bool lost = false;
  auto parsed = base::parseJson(*text);
  if (!parsed || !parsed->is_array()) {
    lost = true;
  } else {
    for (const base::Json& e : *parsed) {
      if (!e.is_object()) continue;
      try {
        out.push_back(QueuedDownload::fromJson(e));
      } catch (const std::exception& error) {
        lost = true;
        base::debugLog("download", std::string("queue entry of ") + key + " skipped: " + QoeFault::scrub(error.what()));
      }
    }
  }
  if (lost) {
    prefs.setString(std::string(key) + ":unread", *text);
    base::debugLog("download", std::string("unreadable queue value kept under ") + key + ":unread");
  }
  return out;
}

void eraseId(List& list, const std::string& id) {
  std::erase_if(list, [&](const QueuedDownload& q) { return q.id == id; });
}

List::iterator findId(List& list, const std::string& id) {
  return std::find_if(list.begin(), list.end(), [&](const QueuedDownload& q) { return q.id == id; });
}

List::const_iterator findId(const List& list, const std::string& id) {
  return std::find_if(list.begin(), list.end(), [&](const QueuedDownload& q) { return q.id == id; });
}

}  // namespace

DownloadQueue& DownloadQueue::instance() {
  auto& s = slot();
  if (!s) s.reset(new DownloadQueue());
  return *s;
}

void DownloadQueue::resetForTest() { slot().reset(); }

base::Task<> DownloadQueue::load() {
  if (_loaded) co_return;
  _loaded = true;
  try {
    if (auto prefs = AppStorage::prefs()) {
      _pending = decode(*prefs, kPendingKey);
      _failed = decode(*prefs, kFailedKey);
      _active = decode(*prefs, kActiveKey);
    }
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("queue not read: ") + QoeFault::scrub(e.what()));
    _pending.clear();
    _failed.clear();
    _active.clear();
  }
  notify();
}

void DownloadQueue::_persist(const char* key, const List& list) {
  auto prefs = AppStorage::prefs();
  if (!prefs) return;
  base::Json array = base::Json::array();
  for (const QueuedDownload& q : list) array.push_back(q.toJson());
  prefs->setString(key, base::dumpJson(array));
}

std::string DownloadQueue::_newId() {
  std::uniform_int_distribution<std::uint32_t> pick;
  return "q_" + std::to_string(now() * 1000) + "_" + std::to_string(pick(_random));
}

std::optional<QueuedDownload> DownloadQueue::existingFor(std::int64_t channelId, std::int64_t messageId) const {
  auto same = [&](const QueuedDownload& q) { return q.channelId == channelId && q.messageId == messageId; };
  if (auto it = std::find_if(_pending.begin(), _pending.end(), same); it != _pending.end()) return *it;
  if (auto it = std::find_if(_active.begin(), _active.end(), same); it != _active.end()) return *it;
  return std::nullopt;
}

base::Task<QueuedDownload> DownloadQueue::add(QueueAdd r) {
  co_await load();
  std::optional<QueuedDownload> existing = existingFor(r.channelId, r.messageId);
  if (!existing) {
    QueuedDownload item{.id = _newId(),
                        .channelId = r.channelId,
                        .messageId = r.messageId,
                        .fileName = r.fileName,
                        .sizeBytes = r.sizeBytes,
                        .contentId = r.contentId,
                        .posterUrl = r.posterUrl,
                        .title = r.title,
                        .isSeries = r.isSeries,
                        .queuedAt = now(),
                        .fast = r.fast};
    _pending.push_back(item);
    _persist(kPendingKey, _pending);
    notify();
    co_return item;
  }
  auto it = findId(_pending, existing->id);
  bool pending = it != _pending.end();
  std::optional<QueuedDownload> replacement;
  if (r.fast && !existing->fast && pending && existing->attempts == 0 && !existing->taskId) {
    QueuedDownload up = *existing;
    up.fileName = r.fileName;
    up.contentId = r.contentId;
    up.title = r.title;
    if (r.sizeBytes) up.sizeBytes = r.sizeBytes;
    if (r.posterUrl) up.posterUrl = r.posterUrl;
    up.isSeries = existing->isSeries || r.isSeries;
    up.fast = r.fast;
    up.held = false;
    replacement = std::move(up);
  } else if (pending && existing->held) {
    replacement = existing->copyWith({.held = false});
  }
  if (!replacement) co_return *existing;
  *it = *replacement;
  _persist(kPendingKey, _pending);
  notify();
  co_return *replacement;
}

base::Task<std::optional<QueuedDownload>> DownloadQueue::takeFirst(std::function<bool(const QueuedDownload&)> filter) {
  co_await load();
  const std::int64_t t = now();
  auto first = std::find_if(_pending.begin(), _pending.end(), [](const QueuedDownload& q) { return !q.held; });
  if (first == _pending.end()) co_return std::nullopt;
  if (first->attempts > 0 && first->notBefore && *first->notBefore > t && *first->notBefore - t <= kRetryHoldMs)
    co_return std::nullopt;
  auto pick = std::find_if(_pending.begin(), _pending.end(), [&](const QueuedDownload& q) {
    return !q.held && q.notBefore.value_or(0) <= t && (!filter || filter(q));
  });
  if (pick == _pending.end()) co_return std::nullopt;
  QueuedDownload item = *pick;
  _pending.erase(pick);
  eraseId(_active, item.id);
  _active.push_back(item);
  _persist(kPendingKey, _pending);
  _persist(kActiveKey, _active);
  notify();
  co_return item;
}

void DownloadQueue::noteClaimed(const std::string& id) {
  _claimedAt[id] = now();
  notify();
}

void DownloadQueue::_insertInOrder(List& list, QueuedDownload item) const {
  auto at = std::find_if(list.begin(), list.end(), [&](const QueuedDownload& q) { return q.queuedAt > item.queuedAt; });
  list.insert(at, std::move(item));
}

base::Task<> DownloadQueue::requeue(QueuedDownload item, std::int64_t delayMs, RequeueOptions options) {
  co_await load();
  _claimedAt.erase(item.id);
  if (findId(_active, item.id) == _active.end()) co_return;
  eraseId(_active, item.id);
  QueuedDownload back = item.copyWith({.attempts = item.attempts + (options.countAttempt ? 1 : 0),
                                       .held = options.held,
                                       .notBefore = now() + delayMs,
                                       .clearTaskId = true});
  eraseId(_pending, item.id);
  _insertInOrder(_pending, std::move(back));
  _persist(kPendingKey, _pending);
  _persist(kActiveKey, _active);
  notify();
}

base::Task<> DownloadQueue::markFailed(QueuedDownload item) {
  co_await load();
  _claimedAt.erase(item.id);
  if (findId(_active, item.id) == _active.end()) co_return;
  eraseId(_active, item.id);
  eraseId(_failed, item.id);
  _failed.insert(_failed.begin(), item);
  _persist(kFailedKey, _failed);
  _persist(kActiveKey, _active);
  notify();
}

base::Task<bool> DownloadQueue::attach(QueuedDownload item, std::string taskId) {
  co_await load();
  auto it = findId(_active, item.id);
  if (it == _active.end()) co_return false;
  *it = it->copyWith({.taskId = taskId});
  _claimedAt.erase(item.id);
  _persist(kActiveKey, _active);
  co_return true;
}

base::Task<> DownloadQueue::finish(std::string taskId) {
  co_await load();
  std::size_t removed = std::erase_if(_active, [&](const QueuedDownload& q) { return q.taskId == taskId; });
  if (removed) _persist(kActiveKey, _active);
}

std::optional<QueuedDownload> DownloadQueue::activeFor(const std::string& taskId) const {
  for (const QueuedDownload& q : _active)
    if (q.taskId == taskId) return q;
  return std::nullopt;
}

base::Task<> DownloadQueue::rekeyActive(std::string oldTaskId, std::string newTaskId) {
  co_await load();
  if (oldTaskId == newTaskId) co_return;
  for (QueuedDownload& q : _active) {
    if (q.taskId != oldTaskId) continue;
    q = q.copyWith({.taskId = newTaskId});
    _persist(kActiveKey, _active);
    co_return;
  }
}

base::Task<> DownloadQueue::removeAll(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  co_await load();
  std::set<std::string> gone(ids.begin(), ids.end());
  for (const std::string& id : ids) _claimedAt.erase(id);
  auto drop = [&](List& list, const char* key) {
    std::size_t n = std::erase_if(list, [&](const QueuedDownload& q) { return gone.contains(q.id); });
    if (n) _persist(key, list);
    return n > 0;
  };
  bool changed = drop(_pending, kPendingKey);
  changed = drop(_failed, kFailedKey) || changed;
  changed = drop(_active, kActiveKey) || changed;
  if (changed) notify();
}

base::Task<> DownloadQueue::retry(std::string id) {
  co_await load();
  std::optional<QueuedDownload> item;
  if (auto it = findId(_failed, id); it != _failed.end()) {
    item = *it;
    _failed.erase(it);
    _persist(kFailedKey, _failed);
  } else if (auto p = findId(_pending, id); p != _pending.end()) {
    item = *p;
    _pending.erase(p);
  }
  if (!item) co_return;
  _pending.insert(_pending.begin(), item->copyWith({.attempts = 0, .clearTaskId = true, .clearNotBefore = true}));
  _persist(kPendingKey, _pending);
  notify();
}

base::Task<> DownloadQueue::setHeld(std::vector<std::string> ids, bool held) {
  co_await load();
  std::set<std::string> chosen(ids.begin(), ids.end());
  bool changed = false;
  if (held) {
    List preparing;
    for (const QueuedDownload& q : _active)
      if (chosen.contains(q.id) && !q.taskId) preparing.push_back(q);
    if (!preparing.empty()) {
      for (const QueuedDownload& q : preparing) {
        eraseId(_active, q.id);
        _claimedAt.erase(q.id);
        eraseId(_pending, q.id);
      }
      for (auto it = preparing.rbegin(); it != preparing.rend(); ++it) {
        auto at = std::find_if(_pending.begin(), _pending.end(),
                               [&](const QueuedDownload& p) { return p.queuedAt >= it->queuedAt; });
        _pending.insert(at, it->copyWith({.held = true}));
      }
      _persist(kActiveKey, _active);
      changed = true;
    }
  }
  for (QueuedDownload& q : _pending) {
    if (!chosen.contains(q.id) || q.held == held) continue;
    q = q.copyWith({.held = held});
    changed = true;
  }
  if (!changed) co_return;
  _persist(kPendingKey, _pending);
  notify();
}

bool DownloadQueue::isHeld(const std::string& id) const {
  auto it = findId(_pending, id);
  return it != _pending.end() && it->held;
}

base::Task<> DownloadQueue::deferAll() {
  co_await load();
  if (_pending.empty()) co_return;
  const std::int64_t due = now() + kNetworkWaitMs;
  for (QueuedDownload& q : _pending)
    if (q.notBefore.value_or(0) < due) q = q.copyWith({.notBefore = due});
  _persist(kPendingKey, _pending);
  notify();
}

base::Task<std::vector<QueuedDownload>> DownloadQueue::reclaimStranded(std::set<std::string> live) {
  co_await load();
  List stranded;
  for (const QueuedDownload& q : _active)
    if (!q.taskId || !live.contains(*q.taskId)) stranded.push_back(q);
  if (stranded.empty()) co_return stranded;
  for (const QueuedDownload& q : stranded) {
    eraseId(_active, q.id);
    eraseId(_pending, q.id);
  }
  for (const QueuedDownload& q : stranded)
    _insertInOrder(_pending, q.copyWith({.clearTaskId = true, .clearNotBefore = true}));
  _persist(kPendingKey, _pending);
  _persist(kActiveKey, _active);
  notify();
  co_return stranded;
}

bool DownloadQueue::hasRunnable() const {
  return std::any_of(_pending.begin(), _pending.end(), [](const QueuedDownload& q) { return !q.held; });
}

std::optional<std::int64_t> DownloadQueue::earliestDue() const {
  const std::int64_t t = now();
  std::optional<std::int64_t> best;
  for (const QueuedDownload& q : _pending)
    if (!q.held && q.notBefore && *q.notBefore > t && (!best || *q.notBefore < *best)) best = q.notBefore;
  return best;
}

bool DownloadQueue::_isPreparing(const QueuedDownload& item) const {
  if (item.taskId) return false;
  auto it = _claimedAt.find(item.id);
  return it != _claimedAt.end() && now() - it->second < kPreparingMs;
}

std::vector<TransferTask> DownloadQueue::asTasks() const {
  std::vector<TransferTask> rows;
  auto row = [](const QueuedDownload& q, TransferStatus status) {
    return TransferTask{.id = q.id, .status = status, .fileName = q.fileName, .createdAt = q.queuedAt};
  };
  for (const QueuedDownload& q : _active)
    if (_isPreparing(q)) rows.push_back(row(q, TransferStatus::enqueued));
  for (const QueuedDownload& q : _pending)
    rows.push_back(row(q, q.held ? TransferStatus::paused : TransferStatus::enqueued));
  for (const QueuedDownload& q : _failed) rows.push_back(row(q, TransferStatus::failed));
  return rows;
}

std::optional<QueueStage> DownloadQueue::stageOf(const std::string& id) const {
  if (auto a = findId(_active, id); a != _active.end() && _isPreparing(*a)) return QueueStage{QueueWait::preparing, {}};
  if (auto p = findId(_pending, id); p != _pending.end()) {
    if (p->held) return std::nullopt;
    if (p->attempts > 0 && p->notBefore && *p->notBefore > now()) return QueueStage{QueueWait::retry, p->notBefore};
    return QueueStage{QueueWait::turn, {}};
  }
  if (findId(_failed, id) != _failed.end()) return QueueStage{QueueWait::failed, {}};
  return std::nullopt;
}

}  // namespace bl
