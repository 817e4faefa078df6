// Pausing, resuming, removing, playing and watching from the Downloads screen.
#include <algorithm>
#include <filesystem>

#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/download/data/download_queue.h"
#include "features/download/data/partial_download.h"
#include "features/download/download_prefs.h"
#include "features/download/engine/desktop_download_engine.h"
#include "features/download/screen/downloads_confirm.h"
#include "features/download/screen/downloads_screen.h"
#include "features/player/launch/open_player.h"

namespace bl {

namespace {

// Told from the id alone, whatever the status. Such a task is held, released and retried through
// the queue, while the others go through pause, resume and retry.
bool queued(const TransferTask& t) { return DownloadQueue::isQueuedId(t.id); }

std::vector<std::string> idsOf(const std::vector<TransferTask>& tasks) {
  std::vector<std::string> ids;
  for (const TransferTask& t : tasks) ids.push_back(t.id);
  return ids;
}

// Kept as plain English text and passed to tr() where it is shown.
const char* const kTwoAtATime =
    "Two files download at a time. The rest continue from where they stopped as each one finishes.";

}  // namespace

// Waiting for a lane and retrying count as pausable although the status may then say paused or
// failed. An enqueued task counts if it belongs to the queue; one enqueued in the engine does not.
bool DownloadsScreenState::pausable(const TransferTask& t) const {
  const TransferStatus s = statusOf(t);
  return s == TransferStatus::running || DownloadManager::isWaitingForLane(t.id) || DownloadManager::isRetrying(t.id) ||
         (queued(t) && s == TransferStatus::enqueued);
}

// Retrying is ruled out first, since a download about to be tried again can still have the status
// failed and would otherwise be started a second time.
bool DownloadsScreenState::resumable(const TransferTask& t) const {
  if (DownloadManager::isRetrying(t.id)) return false;
  const TransferStatus s = statusOf(t);
  return s == TransferStatus::paused || s == TransferStatus::failed || s == TransferStatus::canceled;
}

bool DownloadsScreenState::faulted(const TransferTask& t) const { return factsOf(t).faulted(); }

void DownloadsScreenState::snack(const std::string& title, const std::string& detail) {
  if (mounted()) showAppSnackBar(context(), title, {.detail = detail});
}

// One button pauses or resumes, depending on the state found now. The lane wait is tested first,
// because a waiting download still has its old paused or failed status and would otherwise be put
// in line again instead of taken out. The task is taken by value, as the row it came from can
// change during the awaits.
base::Task<> DownloadsScreenState::pauseResume(TransferTask t) {
  base::AliveGuard alive = _alive.guard();
  const TransferStatus s = statusOf(t);
  auto& queue = DownloadQueue::instance();
  std::vector<std::string> one{t.id};
  if (DownloadManager::isWaitingForLane(t.id)) {
    DownloadManager::cancelLaneWait(one);
  } else if (queued(t)) {
    if (queue.isHeld(t.id)) {
      // Releasing only lifts the hold; the pump that follows is what gives the download a chance
      // to start.
      co_await queue.setHeld(one, false);
      co_await DownloadManager::pump();
    } else if (s == TransferStatus::failed) {
      co_await DownloadManager::retryQueued(t.id);
    } else if (pausable(t)) {
      co_await queue.setHeld(one, true);
    }
  } else if (s == TransferStatus::enqueued) {
    // An enqueued engine task can't be hurried, so the tap just explains the wait. The preferences
    // must be loaded before wifiOnly() is read.
    co_await DownloadPrefs::instance().load();
    std::optional<bool> metered = co_await DownloadDevice::metered();
    if (!alive) co_return;
    // metered is optional, and comparing it with true keeps an unknown network from being reported
    // as a wait for Wi-Fi.
    if (DownloadPrefs::instance().wifiOnly() && metered == true)
      snack(tr("Waiting for Wi-Fi"), tr("This starts on its own when you are on Wi-Fi. To start it now, switch off "
                                        "Wi-Fi only downloads in Settings."));
    else
      snack(tr("Waiting its turn"), tr("This one starts as soon as a running download finishes."));
  } else if (s == TransferStatus::running) {
    co_await DownloadManager::pause(t.id);
    // Pausing frees a lane, so the pump may start another download. It is spawned and not awaited,
    // so that the list refreshes without waiting for it.
    base::spawn(DownloadManager::pump());
  } else if (s == TransferStatus::paused || s == TransferStatus::failed || s == TransferStatus::canceled) {
    // A canceled transfer restarts like a failed one: the engine retries both.
    if (co_await DownloadManager::hasFreeLane()) {
      co_await restart(t);
    } else {
      co_await DownloadManager::waitForLane(t.id);
      if (!alive) co_return;
      snack(tr("Next in line"), tr("Two files download at a time. This one continues from where it stopped as soon as "
                                   "one of them finishes."));
    }
  }
  // The screen may have closed during any of the awaits above, and refresh uses its members.
  if (!alive) co_return;
  co_await refresh();
}

// Resuming or retrying can give the download a new id. The record is then moved to that id before
// the old one is forgotten, or the title and poster would be lost. Without a new id nothing is
// moved and the record stays where it is.
base::Task<> DownloadsScreenState::restart(TransferTask t) {
  std::optional<DownloadMeta> record;
  // Copied now, because the pointer leads into data the screen may replace or destroy during the
  // await.
  if (const DownloadMeta* r = recordOf(t.id)) record = *r;
  std::optional<std::string> next;
  base::AliveGuard alive = _alive.guard();
  // Marks the old id as being reissued while the engine swaps it; the mark is taken off again
  // whether or not a new id comes back.
  _reissuing.insert(t.id);
  if (statusOf(t) == TransferStatus::paused)
    next = co_await DownloadManager::resume(t.id);
  else
    next = co_await DownloadManager::retry(t.id);
  if (alive) _reissuing.erase(t.id);
  if (!next) co_return;
  // From here on no member is touched, so the stores are brought up to date even if the screen has
  // closed.
  co_await DownloadMetaStore::rekey(t.id, *next, record);
  std::vector<std::string> old{t.id};
  co_await DownloadManager::forget(old);
}

// Clears what the screen keeps per id, so that no old status, size or speed lingers for a removed
// download.
void DownloadsScreenState::dropTasks(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    _live.erase(id);
    _measured.erase(id);
    _speeds.forget(id);
  }
}

// Once begun, the removal runs to its end even if the screen closes; alive guards just the steps
// that touch the screen's own members.
base::Task<> DownloadsScreenState::remove(TransferTask t) {
  base::AliveGuard alive = _alive.guard();
  co_await DownloadManager::remove(t.id);
  std::vector<std::string> ids{t.id};
  if (alive) dropTasks(ids);
  co_await DownloadManager::forget(ids);
  co_await DownloadMetaStore::forget(ids);
  if (alive) co_await refresh();
}

// Asks first, then looks at the list afresh, because downloads can finish, vanish or change id
// while the question is open.
base::Task<> DownloadsScreenState::removeTasks(std::vector<TransferTask> tasks) {
  if (tasks.empty() || !mounted()) co_return;
  base::AliveGuard alive = _alive.guard();
  const auto n = static_cast<std::int64_t>(tasks.size());
  // Counted before the question is asked, so d is what the user was told. It decides below whether
  // newly finished files may go.
  const auto d = std::count_if(tasks.begin(), tasks.end(), [&](const TransferTask& t) { return isDone(t); });
  bool confirmed = co_await confirmRemoval(context(), n, d);
  if (!confirmed || !alive || !mounted()) co_return;
  setState([&] {
    for (const TransferTask& t : tasks) _selection.erase(t.id);
  });
  // The tasks passed in are as old as the question. Refreshing brings _tasks up to date before the
  // ids are matched against it.
  co_await refresh();
  if (!alive || !mounted()) co_return;
  std::vector<std::string> doomed;
  for (const TransferTask& t : tasks) {
    // A download restarted in the meantime is listed under its new id, so that one is looked up
    // first and the original id second.
    const std::string live = liveIdOf(t.id);
    auto listed = std::find_if(_tasks.begin(), _tasks.end(), [&](const TransferTask& x) { return x.id == live; });
    if (listed == _tasks.end())
      listed = std::find_if(_tasks.begin(), _tasks.end(), [&](const TransferTask& x) { return x.id == t.id; });
    if (listed == _tasks.end()) {
      // A queued entry is removed even when the list does not show it; any other unlisted id is
      // taken as already gone.
      if (DownloadQueue::isQueuedId(live)) doomed.push_back(live);
      continue;
    }
    // With nothing finished chosen, a download that finished while the question was open stays.
    if (d > 0 || statusOf(*listed) != TransferStatus::complete) doomed.push_back(listed->id);
  }
  if (doomed.empty()) co_return;
  co_await DownloadManager::removeAll(doomed);
  if (alive) dropTasks(doomed);
  co_await DownloadManager::forget(doomed);
  co_await DownloadMetaStore::forget(doomed);
  if (alive) co_await refresh();
}

// Sorts the tasks into four groups before the first await, so all are judged at the same moment.
// The tests run from queued to waiting to retrying, and what is left is running.
base::Task<> DownloadsScreenState::pauseTasks(std::vector<TransferTask> tasks) {
  base::AliveGuard alive = _alive.guard();
  std::vector<std::string> hold, waiting, settling, running;
  for (const TransferTask& t : tasks) {
    if (!pausable(t)) continue;
    if (queued(t))
      hold.push_back(t.id);
    else if (DownloadManager::isWaitingForLane(t.id))
      waiting.push_back(t.id);
    else if (DownloadManager::isRetrying(t.id))
      settling.push_back(t.id);
    else
      running.push_back(t.id);
  }
  DownloadManager::cancelLaneWait(waiting);
  // A retrying download has no transfer to pause at this moment, so it is marked to be held when
  // it comes back.
  DownloadManager::holdWhenBack(settling);
  // Queued entries are held before the running ones stop, and the pump comes last. Otherwise a
  // lane freed by a pause could go to an entry the user has just paused.
  if (!hold.empty()) co_await DownloadQueue::instance().setHeld(hold, true);
  for (const std::string& id : running) co_await DownloadManager::pause(id);
  base::spawn(DownloadManager::pump());
  if (alive) co_await refresh();
}

// Oldest first, so that free lanes go to the downloads that have been there longest; equal times
// keep their order.
base::Task<> DownloadsScreenState::resumeTasks(std::vector<TransferTask> tasks) {
  base::AliveGuard alive = _alive.guard();
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const TransferTask& a, const TransferTask& b) { return a.createdAt < b.createdAt; });
  // Undoes the mark that pauseTasks leaves on retrying downloads. It covers all the tasks, because
  // a retrying one fails the resumable test below and would keep its hold.
  DownloadManager::holdWhenBack(idsOf(tasks), false);
  std::vector<std::string> release, retryQueued;
  int waited = 0;
  for (const TransferTask& t : tasks) {
    // alive is tested in every round and before resumable, which reads members that may be gone
    // after the await of the round before.
    if (!alive || !resumable(t)) continue;
    if (queued(t)) {
      (DownloadQueue::instance().isHeld(t.id) ? release : retryQueued).push_back(t.id);
    } else if (co_await DownloadManager::hasFreeLane()) {
      co_await restart(t);
    } else {
      co_await DownloadManager::waitForLane(t.id);
      ++waited;
    }
  }
  // Held entries are released and failed ones retried as groups, and a single pump then starts
  // what fits.
  if (!release.empty()) co_await DownloadQueue::instance().setHeld(release, false);
  co_await DownloadManager::retryQueuedAll(retryQueued);
  co_await DownloadManager::pump();
  if (!alive) co_return;
  co_await refresh();
  if (waited > 0 && alive && mounted())
    snack(waited == 1 ? tr("Next in line") : trf("{0} in line", {waited}), tr(kTwoAtATime));
}

base::Task<> DownloadsScreenState::clearFinished() {
  base::AliveGuard alive = _alive.guard();
  // Works on a copy, because _tasks may be replaced during the awaits in the loop.
  std::vector<TransferTask> listed = _tasks;
  std::vector<std::string> cleared;
  for (const TransferTask& t : listed) {
    // A download waiting for a lane is about to run again, so it is left alone. alive comes before
    // statusOf, which needs the screen.
    if (DownloadManager::isWaitingForLane(t.id) || !alive || statusOf(t) != TransferStatus::complete) continue;
    co_await DesktopDownloadEngine::instance().remove(t.id, false);
    cleared.push_back(t.id);
  }
  co_await DownloadManager::forget(cleared);
  co_await DownloadMetaStore::forget(cleared);
  if (alive) co_await refresh();
}

// ---- Play and watch

namespace {

// The record's title with its episode (else season) label.
std::string labelledTitle(const DownloadMeta& r) {
  std::string title = *r.title;
  if (auto label = r.episodeLabel ? r.episodeLabel : r.seasonLabel) title += " · " + *label;
  return title;
}

}  // namespace

base::Task<> DownloadsScreenState::play(TransferTask t) {
  if (!t.fileName || !mounted()) co_return;
  const DownloadMeta* found = recordOf(t.id);
  // Copied so that the arguments don't depend on a pointer into the screen's records.
  std::optional<DownloadMeta> r = found ? std::optional(*found) : std::nullopt;
  OpenPlayerArgs args;
  args.localPath = t.folder + "/" + *t.fileName;
  if (r) {
    args.contentId = r->contentId;
    args.posterUrl = r->posterUrl;
    args.localExpectedBytes = r->sizeBytes;
  }
  // With an episode run the player gets the bare title, since the run itself names the episode.
  // Without one the label goes into the title, and a task with no title shows its file name.
  if (auto run = localEpisodeRun(t, _groups, _records)) {
    args.title = r && r->title ? *r->title : prettyDownloadTitle(*t.fileName);
    args.localRun = std::move(run);
    args.localIsSeries = true;
  } else {
    args.title = r && r->title ? labelledTitle(*r) : *t.fileName;
    args.localIsSeries = r && r->isSeries;
  }
  // The view carries the alive guard with the context, so the launch can tell whether this screen
  // still exists.
  LaunchView view(&context(), _alive.guard());
  auto opening = openPlayer(view, std::move(args));
  co_await opening;
}

namespace {

// Size of the download on disk, with the unfinished ".part" file looked for before the final name.
// A missing file, a missing name or a file error gives 0, and the error codes keep the calls from
// throwing.
std::int64_t statOnDisk(const TransferTask& t) {
  if (!t.fileName) return 0;
  const std::string path = t.folder + "/" + *t.fileName;
  for (const std::string& p : {path + ".part", path}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) {
      auto size = std::filesystem::file_size(p, ec);
      return ec ? 0 : static_cast<std::int64_t>(size);
    }
    if (ec) return 0;
  }
  return 0;
}

}  // namespace

// Finished files have play instead, and queued entries have not begun. The record must hold the
// channel, message and size that watch needs to fetch the rest of the film.
bool DownloadsScreenState::watchable(const TransferTask& t) const {
  if (t.status == TransferStatus::complete || queued(t)) return false;
  const DownloadMeta* r = recordOf(t.id);
  if (!r || !r->channelId || !r->messageId || !r->sizeBytes || *r->sizeBytes <= 0) return false;
  std::optional<std::int64_t> bytes = bytesOf(t);
  // The known byte count is preferred; the disk is asked when there is none.
  return (bytes ? *bytes : statOnDisk(t)) >= DownloadsScreen::kWatchableBytes;
}

// Plays a film that is still downloading: from the partial file if one can be opened, else as a
// stream built from the same channel and message.
base::Task<> DownloadsScreenState::watch(TransferTask t) {
  const DownloadMeta* found = recordOf(t.id);
  if (!found || !found->channelId || !found->messageId || !found->sizeBytes || !t.fileName || !mounted()) co_return;
  const DownloadMeta r = *found;
  OpenPlayerArgs args;
  args.contentId = r.contentId;
  args.posterUrl = r.posterUrl;
  args.title = r.title ? labelledTitle(r) : prettyDownloadTitle(*t.fileName);
  args.localIsSeries = r.isSeries;
  if (auto partial = PartialDownload::of(t, *r.channelId, *r.messageId, *r.sizeBytes)) {
    // The path is copied out before partial is moved into the arguments.
    args.localPath = partial->path;
    args.localPartial = std::move(partial);
  } else {
    StreamOption option;
    option.channelId = *r.channelId;
    option.messageId = *r.messageId;
    option.name = *t.fileName;
    option.sizeBytes = *r.sizeBytes;
    args.options.push_back(std::move(option));
    // In this streamed case progress is recorded for films but not for series.
    args.recordProgress = !r.isSeries;
  }
  LaunchView view(&context(), _alive.guard());
  auto opening = openPlayer(view, std::move(args));
  co_await opening;
}

}  // namespace bl
