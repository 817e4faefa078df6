/*
 * Keeps a list of download tasks in the preferences as one JSON text and runs a Transfer for those
 * that are active. A new download waits for the first load, joins the task list, is written with
 * persist, is announced through emitTask and is then handed to its Transfer. The list and the
 * transfer share the same task object, while live maps a task id to the transfer now working on
 * it. Resuming or retrying replaces a task by a copy with a new id, so callers must go on with the
 * id they get back.
 */
#include "features/download/engine/desktop_download_engine.h"

#include <algorithm>
#include <map>

#include "base/async/chain.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "features/download/engine/desktop_task.h"
#include "features/download/engine/transfer.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

constexpr std::int64_t kFileAwayMs = 15'000;
constexpr std::int64_t kFileAwayFirstPauseMs = 50;
// The pause doubles while it is at most this long, so it runs 50, 100, 200, 400, 800, 1600 ms and
// then stays at 1600.
constexpr std::int64_t kFileAwayLongestDoubledMs = 1'000;
constexpr std::size_t kPartSuffixBytes = 5;  // ".part"

bool isLive(TransferStatus s) { return s == TransferStatus::running || s == TransferStatus::enqueued; }

// The folder whose file system holds dir: dir itself or its nearest existing parent.
std::filesystem::path existingFolder(std::filesystem::path dir) {
  std::error_code ec;
  // A relative path shrinks to the empty path, which ends the loop. A root is its own parent, so
  // without the break a root not seen as a directory would loop forever.
  while (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return dir;
}

}  // namespace

// Held by shared_ptr so that a suspended coroutine can keep it alive after the engine has dropped
// it. Queued writes and posted events hold a weak_ptr and do nothing once it is gone.
struct DesktopDownloadEngine::Impl : TransferHost, std::enable_shared_from_this<Impl> {
  explicit Impl(base::Signal<const DesktopDownloadEvent&>& s) : signal(s) {}

  base::Signal<const DesktopDownloadEvent&>& signal;
  std::vector<std::shared_ptr<DesktopTask>> tasks;
  std::map<std::string, std::shared_ptr<Transfer>> live;
  bool loadStarted = false;
  base::Event loaded;
  bool intact = true;
  // Cleared by resetForTest, which turns writes and events queued earlier into no-ops even while a
  // coroutine still holds this object.
  bool alive = true;
  base::Chain writes;
  std::vector<std::string> interrupted;

  std::shared_ptr<DesktopTask> find(const std::string& id) const {
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const auto& t) { return t->id == id; });
    return it == tasks.end() ? nullptr : *it;
  }

  base::Task<void> load() {
    if (loadStarted) {
      co_await loaded.wait();
      co_return;
    }
    // Set before the first co_await, so a second caller waits for the event instead of reading the
    // list again and doubling its tasks.
    loadStarted = true;
    readStored();
    if (repairInterrupted()) {
      try {
        co_await persist();
      } catch (const std::exception& e) {
        // A failed write is logged and not passed on, so the event is still set and waiting
        // callers go on with the repaired list in memory.
        base::debugLog("download", std::string("task list not written: ") + e.what());
      }
    }
    loaded.set();
  }

  void readStored() {
    auto prefs = AppStorage::prefs();
    if (!prefs) {
      intact = false;
      return;
    }
    auto raw = prefs->get(DesktopDownloadEngine::kPrefsKey);
    // Having no stored value is a normal first start: the list is empty and intact stays true,
    // unlike the case without preferences above.
    if (!raw) return;
    StoredTaskList stored;
    if (raw->is_string()) {
      stored = readTaskList(raw->get<std::string>());
    } else {
      stored.intact = false;
      stored.problems.push_back("the stored list is not a text");
    }
    for (auto& t : stored.tasks) tasks.push_back(std::make_shared<DesktopTask>(std::move(t)));
    if (stored.intact) return;
    intact = false;
    for (const auto& p : stored.problems) base::debugLog("download", "stored task not read: " + p);
    // The next write drops what was not read; keep the value as it was found.
    if (!prefs->containsKey(DesktopDownloadEngine::kUnreadKey)) {
      // The first unread value wins, since a later one does not overwrite it. A value that is not
      // a text is kept as its JSON dump.
      prefs->setString(DesktopDownloadEngine::kUnreadKey, raw->is_string() ? raw->get<std::string>() : raw->dump());
    }
  }

  bool repairInterrupted() {
    bool changed = false;
    for (auto& t : tasks) {
      if (!isLive(t->status)) continue;
      std::error_code ec;
      // A task stored as running or enqueued has no transfer after a restart. With a ".part" on
      // disk it becomes paused, which resume accepts; without one it becomes failed, which retry
      // accepts. No event is emitted for this.
      t->status = std::filesystem::exists(t->partFile(), ec) ? TransferStatus::paused : TransferStatus::failed;
      interrupted.push_back(t->id);
      changed = true;
    }
    return changed;
  }

  base::Task<void> persist() override {
    std::weak_ptr<Impl> weak = weak_from_this();
    auto job = [weak]() -> base::Task<void> {
      auto self = weak.lock();
      if (!self || !self->alive) co_return;
      auto prefs = AppStorage::prefs();
      if (!prefs) co_return;
      // The list is copied when the job runs, not when persist is called, so a write that had to
      // wait stores the newest state.
      std::vector<DesktopTask> snapshot;
      for (const auto& t : self->tasks) snapshot.push_back(*t);
      prefs->setString(DesktopDownloadEngine::kPrefsKey, writeTaskList(snapshot));
      co_await prefs->flush();
    };
    auto step = writes.run(job);
    co_await step;
  }

  // The event copies the task's values now and is delivered from the loop later, so changes made
  // in between do not alter it and no listener runs inside the caller.
  void emitTask(const DesktopTask& t, std::optional<std::int64_t> retryAfterMs) override {
    DesktopDownloadEvent e{.taskId = t.id,
                           .status = t.status,
                           .progress = t.progress,
                           .refusedStatus = t.refused,
                           .retryAfterMs = retryAfterMs,
                           .reconnecting = t.reconnecting && t.status == TransferStatus::running};
    std::weak_ptr<Impl> weak = weak_from_this();
    base::postToLoop([weak, e] {
      if (auto self = weak.lock(); self && self->alive) self->signal.emit(e);
    });
  }

  void transferEnded(const std::string& taskId, const void* transfer) override {
    auto it = live.find(taskId);
    // The pointer is compared as well as the id, so a transfer that reports its end late cannot
    // remove the one that took its place.
    if (it != live.end() && it->second.get() == transfer) live.erase(it);
  }

  std::string newId() const {
    // With three tasks at wall time 1700 ms the first try is "dt_1700000_3"; the counter goes up
    // while the list already holds that id.
    const std::string stamp = "dt_" + std::to_string(base::clock().wallMs() * 1000) + "_";
    std::size_t n = tasks.size();
    while (find(stamp + std::to_string(n))) ++n;
    return stamp + std::to_string(n);
  }

  // Whether another task owns this target: its ".part" (a task that may still
  // write or resume it) or its finished file.
  bool owned(const std::filesystem::path& target, const std::string& exceptId) const {
    return std::any_of(tasks.begin(), tasks.end(), [&](const auto& t) {
      // A canceled task gives up its name, and a complete one does so once its file is gone.
      // Paused and failed tasks keep theirs, because their ".part" may still be resumed.
      if (t->id == exceptId || t->targetFile() != target || t->status == TransferStatus::canceled) return false;
      std::error_code ec;
      return t->status != TransferStatus::complete || std::filesystem::exists(target, ec);
    });
  }

  // The name a task gets in dir: short enough for the file system with
  // ".part" added, and no other task's.
  std::string freeName(const std::string& name, const std::string& dir, const std::string& exceptId) const {
    // With a limit of 255 bytes this leaves 250 for the name, so the longer ".part" name still
    // fits.
    const std::size_t limit = nameLimitOf(existingFolder(dir)) - kPartSuffixBytes;
    std::string fitted = fitFileName(name, limit);
    std::string candidate = fitted;
    // Each try numbers the fitted name afresh, giving "A (2).mkv" and then "A (3).mkv", not "A (2)
    // (3).mkv".
    for (int n = 2; owned(joinPath(dir, candidate), exceptId); ++n) candidate = numberedFileName(fitted, n, limit);
    return candidate;
  }

  void startTransfer(const std::shared_ptr<DesktopTask>& task) {
    auto transfer = std::make_shared<Transfer>(task, shared_from_this());
    if (auto it = live.find(task->id); it != live.end()) it->second->abort();
    // The entry is made before start(), so a transfer that ended at once would still be found by
    // transferEnded.
    live[task->id] = transfer;
    transfer->start();
  }

  void abortTransfer(const std::string& id) {
    auto it = live.find(id);
    if (it == live.end()) return;
    // This copy keeps the transfer alive through abort() after its map entry is gone.
    auto transfer = it->second;
    live.erase(it);
    transfer->abort();
  }

  // Swaps a task in one of the two given statuses for an enqueued copy at the end of the list, and
  // answers none for an unknown id or another status. The copy keeps the url, progress and
  // expected size.
  base::Task<std::optional<std::string>> reissue(std::string id, TransferStatus from, TransferStatus alsoFrom) {
    co_await load();
    auto old = find(id);
    if (!old || (old->status != from && old->status != alsoFrom)) co_return std::nullopt;
    auto task = std::make_shared<DesktopTask>(*old);
    task->id = newId();
    // The old task is left out of the ownership check, so its own name does not count as taken and
    // its ".part" can be picked up again.
    task->name = freeName(old->name, old->dir, old->id);
    task->status = TransferStatus::enqueued;
    task->createdAt = base::clock().wallMs();
    task->refused.reset();
    std::erase(tasks, old);
    tasks.push_back(task);
    // Stored as enqueued before the transfer starts, so if the process ends from here on the next
    // load finds the task and repairs it.
    co_await persist();
    emitTask(*task, std::nullopt);
    startTransfer(task);
    co_return task->id;
  }
};

DesktopDownloadEngine::DesktopDownloadEngine() : _impl(std::make_shared<Impl>(_events)) {}

DesktopDownloadEngine::~DesktopDownloadEngine() = default;

DesktopDownloadEngine& DesktopDownloadEngine::instance() {
  // Never deleted, so the engine is not torn down during static destruction at exit.
  static DesktopDownloadEngine* engine = new DesktopDownloadEngine();
  return *engine;
}

base::Signal<const DesktopDownloadEvent&>& DesktopDownloadEngine::events() { return _events; }

base::Task<void> DesktopDownloadEngine::load() {
  // The local copy keeps this Impl alive across the co_await even if resetForTest replaces _impl
  // meanwhile. The other coroutines here do the same.
  auto impl = _impl;
  co_await impl->load();
}

base::Task<std::vector<TransferTask>> DesktopDownloadEngine::loadTasks() {
  auto impl = _impl;
  co_await impl->load();
  std::vector<TransferTask> rows;
  for (const auto& t : impl->tasks) rows.push_back(t->row());
  co_return rows;
}

base::Task<std::string> DesktopDownloadEngine::enqueue(std::string fileName, std::string folder, std::string url,
                                                       EnqueueOptions options) {
  auto impl = _impl;
  co_await impl->load();
  auto task = std::make_shared<DesktopTask>();
  task->id = impl->newId();
  task->url = std::move(url);
  task->name = impl->freeName(fileName, folder, "");
  task->dir = std::move(folder);
  task->status = TransferStatus::enqueued;
  task->createdAt = base::clock().wallMs();
  if (options.expectedBytes && *options.expectedBytes > 0) task->expectedBytes = options.expectedBytes;
  // There is no co_await between choosing the id and name and this line, so two overlapping calls
  // cannot pick the same ones.
  impl->tasks.push_back(task);
  co_await impl->persist();
  impl->emitTask(*task, std::nullopt);
  impl->startTransfer(task);
  co_return task->id;
}

base::Task<std::optional<std::string>> DesktopDownloadEngine::retry(std::string taskId) {
  auto impl = _impl;
  co_return co_await impl->reissue(std::move(taskId), TransferStatus::failed, TransferStatus::canceled);
}

base::Task<std::optional<std::string>> DesktopDownloadEngine::resume(std::string taskId) {
  auto impl = _impl;
  // Paused is given twice because reissue takes two accepted statuses and resume has one.
  co_return co_await impl->reissue(std::move(taskId), TransferStatus::paused, TransferStatus::paused);
}

base::Task<void> DesktopDownloadEngine::pause(std::string taskId) {
  auto impl = _impl;
  co_await impl->load();
  auto task = impl->find(taskId);
  if (!task || task->status != TransferStatus::running) co_return;
  // The transfer shares this task object, so it is stopped before the status is changed.
  impl->abortTransfer(taskId);
  task->status = TransferStatus::paused;
  co_await impl->persist();
  impl->emitTask(*task, std::nullopt);
}

base::Task<void> DesktopDownloadEngine::cancel(std::string taskId) {
  auto impl = _impl;
  co_await impl->load();
  auto task = impl->find(taskId);
  if (!task || !isLive(task->status)) co_return;
  impl->abortTransfer(taskId);
  task->status = TransferStatus::canceled;
  // Deleted after the abort, so the file goes once its writer has been told to stop. The task
  // stays in the list, where retry can find it.
  deleteQuietly(task->partFile());
  co_await impl->persist();
  impl->emitTask(*task, std::nullopt);
}

// Works in any status and, unlike cancel, emits no event.
base::Task<void> DesktopDownloadEngine::remove(std::string taskId, bool deleteFile) {
  auto impl = _impl;
  co_await impl->load();
  auto task = impl->find(taskId);
  if (!task) co_return;
  impl->abortTransfer(taskId);
  task->status = TransferStatus::canceled;
  deleteQuietly(task->partFile());
  if (deleteFile) deleteQuietly(task->targetFile());
  std::erase(impl->tasks, task);
  co_await impl->persist();
}

// Filled during load, so a call before that gets an empty list.
std::vector<std::string> DesktopDownloadEngine::takeInterrupted() { return std::exchange(_impl->interrupted, {}); }

base::Task<void> DesktopDownloadEngine::updateSavedDir(std::string taskId, std::string folder) {
  auto impl = _impl;
  co_await impl->load();
  auto task = impl->find(taskId);
  if (!task) co_return;
  // Changes the record alone: no file is moved and no event is emitted.
  task->dir = std::move(folder);
  co_await impl->persist();
}

bool DesktopDownloadEngine::listIntact() const { return _impl->intact; }

base::Task<void> DesktopDownloadEngine::fileAway(std::filesystem::path partFile, std::filesystem::path targetFile) {
  const std::int64_t deadline = base::clock().nowMs() + kFileAwayMs;
  std::int64_t pause = kFileAwayFirstPauseMs;
  for (;;) {
    // rename replaces the target in one step: a refused rename leaves the old copy.
    std::error_code ec;
    std::filesystem::rename(partFile, targetFile, ec);
    if (!ec) co_return;
    // Checked after a refused rename, so there is at least one try and the last may come after the
    // deadline. If the renames take no time, tries fall at 0, 50, 150, 350, 750, 1550 ms and then
    // every 1600 ms; the one at 15950 throws.
    if (base::clock().nowMs() > deadline) {
      throw std::filesystem::filesystem_error("cannot move the download into place", partFile, targetFile, ec);
    }
    co_await base::delay(pause);
    if (pause <= kFileAwayLongestDoubledMs) pause *= 2;
  }
}

void DesktopDownloadEngine::resetForTest() {
  auto& engine = instance();
  auto old = engine._impl;
  // Cleared before the aborts, so whatever they queue is dropped too. The signal belongs to the
  // engine and stays, so its listeners remain connected to the new Impl.
  old->alive = false;
  for (auto& [id, transfer] : old->live) transfer->abort();
  old->live.clear();
  engine._impl = std::make_shared<Impl>(engine._events);
}

}  // namespace bl
