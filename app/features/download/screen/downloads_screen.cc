/*
 * Keeps the state behind the Downloads screen: it reads the list, joins it with live progress
 * events and file sizes on disk, and turns the result into groups and rows. refresh() reads and
 * compares, and apply() swaps in the new list only when something differs. Events, a timer and
 * dependency changes all lead to refresh(), while measure() looks at files between reads and
 * notifies without a rebuild of the list. Static counters record which screens are shown, so
 * callers can ask without holding one. Coroutines check the alive guard after waiting, because the
 * screen may be gone by then.
 */
#include "features/download/screen/downloads_screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "features/auth/auth_service.h"
#include "features/download/data/download_queue.h"
#include "features/download/download_prefs.h"
#include "features/download/download_subtitles.h"
#include "features/download/local_copy.h"
#include "ui/animation/ticker_mode.h"
#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace bl {

namespace {

// Counts screens whose ticker is on. didChangeDependencies and dispose keep it in step with
// onStage(), both guarded by _countedShown.
int& shown() {
  static int count = 0;
  return count;
}

// Every Downloads screen on stage: whether one is in front is asked of its route when read.
std::vector<DownloadsScreenState*>& onStage() {
  // Allocated once and never freed, so it stays valid while other statics are destroyed at exit.
  // The pointers are not owned; each screen removes itself before it goes.
  static auto* all = new std::vector<DownloadsScreenState*>();
  return *all;
}

// Returns -1 with `ec` clear when the file does not exist, and sets `ec` when the file system
// gives an error. measure() needs the difference: the first sends it to the ".part" file, the
// second makes it skip the task.
std::int64_t fileLength(const std::filesystem::path& p, std::error_code& ec) {
  if (std::filesystem::exists(p, ec)) return static_cast<std::int64_t>(std::filesystem::file_size(p, ec));
  return -1;
}

using Signature = std::vector<std::tuple<std::string, TransferStatus, int>>;
// What refresh() compares to see whether the list changed. Order counts too, since the vectors are
// compared element by element.
Signature signatureOf(const std::vector<TransferTask>& tasks) {
  Signature s;
  s.reserve(tasks.size());
  for (const TransferTask& t : tasks) s.emplace_back(t.id, t.status, t.progress);
  return s;
}

}  // namespace

std::unique_ptr<ui::StateBase> DownloadsScreen::createState() const { return std::make_unique<DownloadsScreenState>(); }

int DownloadsScreen::shownCount() { return shown(); }

void DownloadsScreen::openOnRoot(ui::NavigatorState& root) {
  // Does nothing while a Downloads screen is already shown, so repeated calls do not stack copies.
  if (shownCount() >= 1) return;
  base::spawn(root.push(ui::pageRoute({.builder = [](ui::Context&) { return ui::make<DownloadsScreen>(); }})));
}

int DownloadsScreen::frontCount() {
  return static_cast<int>(
      std::count_if(onStage().begin(), onStage().end(), [](DownloadsScreenState* s) { return s->frontNow(); }));
}

bool DownloadsScreenState::frontNow() const {
  // A screen with its ticker off or not mounted is never in front, and its context is not touched.
  // One without a route counts as in front, as no route can cover it.
  if (!_ticking || !mounted()) return false;
  ui::ViewRoute* route = ui::ViewRoute::of(context());
  return !route || route->isCurrent();
}

// ---- Lifecycle

void DownloadsScreenState::initState() {
  listen();
  _accountChanges = AuthService::instance().listen([this] {
    // Notices that leave the account unchanged do not cause a load.
    if (mounted() && historyAccount() != _telegram.account) base::spawn(loadTelegram());
  });
  // The backfill waits for the first read. The guard is taken before the wait, so a screen closed
  // meanwhile does not start it.
  base::spawn(base::launch([this, alive = _alive.guard()]() -> base::Task<> {
    co_await refresh();
    if (alive) DownloadSubtitles::backfill();
  }));
  startPolling();
}

void DownloadsScreenState::didChangeDependencies() {
  base::spawn(refresh());
  _ticking = ui::tickerModeOf(context());
  // Acts on a change only, as this method can run many times with the same value. _countedShown
  // remembers whether this screen is in the count, so it is added once and removed once.
  if (_ticking != _countedShown) {
    shown() += _ticking ? 1 : -1;
    _countedShown = _ticking;
    auto& all = onStage();
    if (_ticking)
      all.push_back(this);
    else
      all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  // Loads on the step from covered to front, not on each call while in front.
  if (const bool front = frontNow(); front != _countedFront) {
    _countedFront = front;
    if (front) base::spawn(loadTelegram());
  }
  if (_ticking)
    startPolling();
  else
    _poll.cancel();
}

void DownloadsScreenState::dispose() {
  // A screen whose ticker went off earlier has already left the count and must not be subtracted
  // again.
  if (_countedShown) {
    shown() -= 1;
    auto& all = onStage();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    _countedShown = false;
  }
  _poll.cancel();
  _progress = {};
  _accountChanges = {};
}

void DownloadsScreenState::listen() {
  _progress = DownloadManager::progress().connect([this](const DownloadProgress& e) {
    if (!mounted()) return;
    setState([&] { _live[e.id] = e; });
    // These three states can change what the list holds or how it is grouped, so it is read again.
    // Other events just update _live.
    if (e.status == TransferStatus::complete || e.status == TransferStatus::failed ||
        e.status == TransferStatus::enqueued)
      base::spawn(refresh());
  });
}

void DownloadsScreenState::startPolling() {
  _poll = base::Timer::periodic(DownloadsScreen::kPollMs, [this] {
    if (!mounted() || !_ticking) return;
    // The read is only started here and may finish later, so the check below and measure() work on
    // the tasks already shown.
    base::spawn(refresh());
    const bool moving = std::any_of(_tasks.begin(), _tasks.end(), [&](const TransferTask& t) {
      TransferStatus s = statusOf(t);
      return s == TransferStatus::running || s == TransferStatus::paused;
    });
    if (moving) measure();
  });
}

// ---- Live state

TransferStatus DownloadsScreenState::statusOf(const TransferTask& t) const {
  // The order matters: a task waiting for a lane counts as enqueued whatever was last reported,
  // then the latest event wins, then the status from the last read.
  if (DownloadManager::isWaitingForLane(t.id)) return TransferStatus::enqueued;
  if (auto it = _live.find(t.id); it != _live.end()) return it->second.status;
  return t.status;
}

int DownloadsScreenState::engineProgress(const TransferTask& t) const {
  auto it = _live.find(t.id);
  // Takes the higher of the two sources, so the bar does not step back when one lags: 40 from the
  // list and 37 from an event give 40.
  return std::max(t.progress, it == _live.end() ? 0 : it->second.progress);
}

// The pointer leads into _records and must not be kept past the next apply(), which replaces the
// map.
const DownloadMeta* DownloadsScreenState::recordOf(const std::string& id) const {
  auto it = _records.find(id);
  return it == _records.end() ? nullptr : &it->second;
}

int DownloadsScreenState::progressOf(const TransferTask& t) const {
  const int engine = engineProgress(t);
  auto m = _measured.find(t.id);
  const DownloadMeta* r = recordOf(t.id);
  if (m == _measured.end() || !r || !r->sizeBytes || *r->sizeBytes <= 0) return engine;
  // The file can be ahead of the engine: with 40 reported and 450 of 1000 bytes on disk the result
  // is 45. The clamp matters when the recorded size is too small: 1200 of 1000 gives 100, not 120.
  const double share = static_cast<double>(m->second) / static_cast<double>(*r->sizeBytes) * 100;
  return static_cast<int>(std::lround(std::clamp(std::max<double>(engine, share), 0.0, 100.0)));
}

std::optional<std::int64_t> DownloadsScreenState::bytesOf(const TransferTask& t) const {
  auto m = _measured.find(t.id);
  std::optional<std::int64_t> measured = m == _measured.end() ? std::nullopt : std::optional(m->second);
  const DownloadMeta* r = recordOf(t.id);
  if (!r || !r->sizeBytes) return measured;
  const int engine = engineProgress(t);
  if (*r->sizeBytes <= 0 || engine == 0) return measured;
  // An estimate from the engine's percent, 40 of 1000 bytes giving 400; a larger measured size
  // replaces it. At 0 percent the method has already returned the measured size, or nothing,
  // instead of a made-up zero.
  const std::int64_t estimate = engine * *r->sizeBytes / 100;
  return measured && *measured > estimate ? *measured : estimate;
}

std::optional<std::string> DownloadsScreenState::stageOf(const TransferTask& t) const {
  // Queue entries are answered from the queue alone, as the engine checks below are for tasks it
  // has been given. A failed entry has no stage, so its status speaks for it.
  if (DownloadQueue::isQueuedId(t.id)) {
    auto stage = DownloadQueue::instance().stageOf(t.id);
    if (!stage) return std::nullopt;
    switch (stage->wait) {
      case QueueWait::preparing:
        return tr("Preparing link…");
      case QueueWait::retry:
        return retryLabel(stage->due.value_or(0), base::clock().wallMs());
      case QueueWait::turn:
        return tr("Waiting its turn");
      case QueueWait::failed:
        return std::nullopt;
    }
  }
  // Retrying is tested before waiting and status, so a task that is also enqueued reads
  // "Retrying…" and not "Starting…".
  if (DownloadManager::isRetrying(t.id) || DownloadManager::isReconnecting(t.id)) return tr("Retrying…");
  if (DownloadManager::isWaitingForLane(t.id)) return tr("Waiting its turn");
  const TransferStatus s = statusOf(t);
  if (s == TransferStatus::enqueued) return _waitingForWifi ? tr("Waiting for Wi-Fi") : tr("Starting…");
  if (s == TransferStatus::running && bytesOf(t).value_or(0) < 1 && progressOf(t) < 1) return tr("Connecting…");
  return std::nullopt;
}

RowFacts DownloadsScreenState::factsOf(const TransferTask& t) const {
  const DownloadMeta* r = recordOf(t.id);
  return RowFacts{.status = statusOf(t),
                  .progress = progressOf(t),
                  .stage = stageOf(t),
                  .retrying = DownloadManager::isRetrying(t.id) || DownloadManager::isReconnecting(t.id),
                  .expectedBytes = r ? r->sizeBytes : std::nullopt,
                  .bytesDone = bytesOf(t),
                  .speed = _speeds.speedOf(t.id)};
}

bool DownloadsScreenState::isExpanded(const DownloadGroup& g) const {
  // A recorded fold wins. Without one the group is open while something in it is unfinished.
  if (g.contentId)
    if (auto it = _folds.find(*g.contentId); it != _folds.end()) return it->second;
  return g.unfinished > 0;
}

std::string DownloadsScreenState::liveIdOf(const std::string& id) const {
  // Up to two steps: a queue id becomes the id of the task started for it, then the manager maps
  // that to its current id. A queue id without a task yet goes through the first step unchanged.
  std::string live = id;
  if (DownloadQueue::isQueuedId(id))
    for (const QueuedDownload& a : DownloadQueue::instance().active())
      if (a.id == id && a.taskId) live = *a.taskId;
  return DownloadManager::currentIdOf(live);
}

// ---- Refresh

struct DownloadsScreenState::Read {
  std::vector<TransferTask> tasks;
  DownloadRecords records;
  std::string stages;
};

base::Task<> DownloadsScreenState::refresh() {
  base::AliveGuard alive = _alive.guard();
  Read read;
  bool readFailed = false;
  try {
    DownloadListing listing = co_await readDownloadListing();
    read.tasks = std::move(listing.tasks);
    read.records = std::move(listing.records);
  } catch (const std::exception& e) {
    base::debugLog("downloads", std::string("list not read: ") + e.what());
    readFailed = true;
  }
  // The guard is tested first, because mounted() reads this object, which may no longer exist.
  if (!alive || !mounted()) co_return;
  if (readFailed) {
    // A failed read leaves a list already on screen as it is. The error is shown only during the
    // first load or when there is nothing to keep.
    if (!_loading && !_tasks.empty()) co_return;
    setState([&] {
      _loading = false;
      _failed = true;
    });
    co_return;
  }
  const bool waiting = std::any_of(read.tasks.begin(), read.tasks.end(), [](const TransferTask& t) {
    return !DownloadQueue::isQueuedId(t.id) && t.status == TransferStatus::enqueued;
  });
  bool wifi = false;
  if (waiting) {
    co_await DownloadPrefs::instance().load();
    std::optional<bool> metered = co_await DownloadDevice::metered();
    // Asked only when an engine task is enqueued. An unknown connection is not taken as metered,
    // so it does not show "Waiting for Wi-Fi".
    wifi = DownloadPrefs::instance().wifiOnly() && metered == true;
    if (!alive || !mounted()) co_return;
  }
  // Must be set before the loop below, since stageOf() reads it.
  _waitingForWifi = wifi;
  for (std::size_t i = 0; i < read.tasks.size(); ++i) {
    if (i > 0) read.stages += "|";
    read.stages += stageOf(read.tasks[i]).value_or("");
  }
  // Stage texts are compared as well, because a countdown or a new wait can change them while id,
  // status and progress stay equal. Loading or failed always applies, so those states are cleared.
  const bool same = read.stages == _lastStages && !_loading && !_failed && read.tasks.size() == _tasks.size() &&
                    read.records.size() == _records.size() && signatureOf(read.tasks) == signatureOf(_tasks);
  if (same) co_return;
  apply(std::move(read));
}

void DownloadsScreenState::apply(Read read) {
  // Built while _tasks still holds the shown list, which is what tells a reissued download from a
  // new one. The same mapping then serves both order and focus.
  const LiveIdOf live =
      followingReissues(read.tasks, _tasks, _reissuing, [this](const std::string& id) { return liveIdOf(id); });
  read.tasks = keepShownOrder(std::move(read.tasks), _tasks, live);
  _places.restoreFocus(context().stage().input().focus(), context().stage().scheduler(), live);
  std::vector<DownloadGroup> groups = groupDownloads(read.tasks, read.records);
  for (const DownloadGroup& g : groups)
    if (g.contentId && g.tasks.size() >= 2 && !_folds.contains(*g.contentId)) _folds[*g.contentId] = g.unfinished > 0;
  std::set<std::string> ids;
  for (const TransferTask& t : read.tasks) ids.insert(t.id);
  std::set<std::string> selection;
  for (const std::string& id : _selection)
    if (std::string live = liveIdOf(id); ids.contains(live)) selection.insert(live);
  setState([&] {
    _selection = std::move(selection);
    _lastStages = std::move(read.stages);
    _tasks = std::move(read.tasks);
    _records = std::move(read.records);
    _groups = std::move(groups);
    _rowMemo.clear();
    // Runs after _groups is replaced, as the rows are flattened from it.
    rebuildRows();
    _loading = false;
    _failed = false;
  });
}

void DownloadsScreenState::keepPlaceAcrossLayout() {
  _startRow = static_cast<int>(_places.startIndex(_rows));
  _places.restoreFocus(context().stage().input().focus(), context().stage().scheduler(),
                       [](const std::string& id) { return id; });
}

void DownloadsScreenState::listMoved() {
  _places.scrolled(context().stage().scheduler(), [this] {
    const std::optional<ui::Rect> box = _listKey.rect();
    return box ? box->y : 0.0;
  });
}

void DownloadsScreenState::rebuildRows() {
  _rows = flattenDownloadGroups(_groups, [this](const DownloadGroup& g) { return isExpanded(g); });
}

void DownloadsScreenState::measure() {
  bool changed = false;
  const std::int64_t now = base::clock().nowMs();
  for (const TransferTask& t : _tasks) {
    const TransferStatus s = statusOf(t);
    // A task without a file name has nothing to look up yet.
    if ((s != TransferStatus::running && s != TransferStatus::paused) || !t.fileName) continue;
    const std::filesystem::path path = t.folder + "/" + *t.fileName;
    std::error_code ec;
    std::int64_t bytes = fileLength(path, ec);
    if (!ec && bytes < 0) bytes = fileLength(path.string() + ".part", ec);
    if (ec) continue;
    if (bytes < 1) continue;
    // An unchanged size is neither sampled nor announced, so a stalled file causes no redraw.
    if (auto m = _measured.find(t.id); m != _measured.end() && m->second == bytes) continue;
    _measured[t.id] = bytes;
    // Paused files get no speed sample, though their size is still recorded.
    if (s == TransferStatus::running) _speeds.sample(t.id, bytes, now);
    changed = true;
  }
  if (changed && mounted()) _liveChanges.notify();
}

}  // namespace bl
