// Starting a download: the target name, the already-here rule and the queue entry.
#include <string>
#include <utility>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "core/utils/pattern.h"
#include "features/download/data/download_meta.h"
#include "features/download/download_count.h"
#include "features/download/download_feedback.h"
#include "features/download/download_guards.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/download_manager_internals.h"
#include "features/download/download_prefs.h"
#include "features/download/engine/desktop_download_engine.h"

namespace bl {

using In = DownloadManager::Internals;

namespace {

// The same file as the request: the task's record names the same stored file
// (the engine may have shortened or set apart the name it was given), or,
// without a record that says, the name on disk is the request's. Several
// service names clean to one name on disk, so a record of another file wins.
bool sameFile(const TransferTask& t, const std::string& folder, const std::string& name,
              const std::map<std::string, DownloadMeta>& records, const DownloadRequest* request) {
  if (folderKey(t.folder) != folderKey(folder) || !t.fileName) return false;
  // isOnDevice passes no request, so there the name alone decides. With a request, a record
  // holding both ids settles it either way; a record lacking one falls through to the name.
  if (request) {
    auto r = records.find(t.id);
    if (r != records.end() && r->second.channelId && r->second.messageId)
      return r->second.channelId == request->channelId && r->second.messageId == request->messageId;
  }
  return *t.fileName == name;
}

// The first finished task of this file that is whole on disk.
base::Task<std::optional<std::string>> wholeFinishedRow(const std::string& folder, const std::string& name,
                                                        std::optional<std::int64_t> expected,
                                                        const DownloadRequest* request) {
  auto tasks = co_await In::loadEngineTasks();
  // A task list that cannot be loaded counts as no copy found.
  if (!tasks) co_return std::nullopt;
  auto records = DownloadMetaStore::all();
  // The completed status is not enough: the file must also pass wholeOnDisk against the expected
  // size, so a finished task whose file is gone is passed over.
  for (const TransferTask& t : *tasks)
    if (t.status == TransferStatus::complete && sameFile(t, folder, name, records, request) &&
        wholeOnDisk(t.folder, *t.fileName, expected))
      co_return t.id;
  co_return std::nullopt;
}

// Drops the engine's earlier finished, failed and canceled records of the file
// (their files stay); answers the whole finished copy to keep, if any.
base::Task<std::optional<std::string>> settleEarlierCopies(const std::string& folder, const std::string& name,
                                                           std::optional<std::int64_t> expected,
                                                           const DownloadRequest& request) {
  auto tasks = co_await In::loadEngineTasks();
  if (!tasks) co_return std::nullopt;
  auto records = DownloadMetaStore::all();
  std::optional<std::string> kept;
  std::vector<std::string> drop;
  for (const TransferTask& t : *tasks) {
    if (!sameFile(t, folder, name, records, &request)) continue;
    if (t.status == TransferStatus::complete) {
      // The first whole finished copy wins and later ones are dropped even if whole. With finished
      // tasks a (file missing), b and c (both whole), b is kept while a and c lose their records.
      if (!kept && wholeOnDisk(t.folder, *t.fileName, expected))
        kept = t.id;
      else
        drop.push_back(t.id);
    } else if (t.status == TransferStatus::failed || t.status == TransferStatus::canceled) {
      // Tasks in other states, such as one still running, are left alone.
      drop.push_back(t.id);
    }
  }
  if (drop.empty()) co_return kept;
  for (const std::string& id : drop) {
    try {
      // A removal that throws is logged and the loop goes on, so one stubborn record does not
      // block the start. Its id is still forgotten below.
      co_await DownloadManager::removeRecord(id);
    } catch (const std::exception& e) {
      base::debugLog("download", std::string("earlier record not dropped: ") + QoeFault::scrub(e.what()));
    }
  }
  co_await DownloadManager::forget(drop);
  co_await DownloadMetaStore::forget(drop);
  co_return kept;
}

base::Task<std::optional<std::string>> spaceComplaintFor(const std::string& folder,
                                                         std::optional<std::int64_t> expected) {
  // An unknown size cannot be weighed against the free space, so it raises no objection; the same
  // goes for unknown free space below.
  if (!expected || *expected <= 0) co_return std::nullopt;
  std::optional<std::int64_t> freeBytes = co_await DownloadDevice::freeBytes(folder);
  if (!freeBytes) co_return std::nullopt;
  std::int64_t needed = *expected;
  int count = 0;
  // Pending downloads will want room too. A 2 GB request with pending items of 1 GB and of unknown
  // size needs 3 GB with a count of 1. Items in the active list are not added.
  for (const QueuedDownload& q : DownloadQueue::instance().pending())
    if (q.sizeBytes && *q.sizeBytes > 0) {
      needed += *q.sizeBytes;
      ++count;
    }
  co_return spaceComplaint(*freeBytes, needed, count);
}

// A size below 1 is stored as none, since repairMeta matches orphans by a positive size. The fast
// value is reduced to whether there was one.
DownloadMeta recordOf(const DownloadRequest& r) {
  return DownloadMeta{.contentId = r.contentId,
                      .title = r.title,
                      .isSeries = r.isSeries,
                      .seasonLabel = r.seasonLabel,
                      .episodeLabel = r.episodeLabel,
                      .posterUrl = r.posterUrl,
                      .sizeBytes = r.size && *r.size >= 1 ? r.size : std::nullopt,
                      .channelId = r.channelId,
                      .messageId = r.messageId,
                      .fast = r.fast.has_value(),
                      .subtitleLanguages = r.subtitles};
}

base::Task<DownloadResult> alreadyHere(const DownloadRequest& request, std::string kept) {
  auto records = DownloadMetaStore::all();
  // An existing record is left as it is; the request's details are written just when the kept task
  // has none.
  if (!records.contains(kept)) co_await DownloadMetaStore::remember(kept, recordOf(request));
  DownloadFeedback::alreadyHere(request.fileName);
  refreshCount();
  co_return DownloadResult{.id = kept};
}

base::Task<DownloadResult> enqueue(const DownloadRequest& request) {
  QueueAdd add{.channelId = request.channelId,
               .messageId = request.messageId,
               .fileName = request.fileName,
               .sizeBytes = request.size,
               .contentId = request.contentId,
               .posterUrl = request.posterUrl,
               .title = request.title,
               .isSeries = request.isSeries,
               .fast = request.fast};
  QueuedDownload item = co_await DownloadQueue::instance().add(std::move(add));
  // Once the item has an engine task, the task's id is the one to store under; until then the
  // queue's own id serves.
  std::string id = item.taskId.value_or(item.id);
  // The request asked for fast but the item came back without it, so it is reported as already
  // downloading. The return comes before any write, leaving the stored record, size and poster
  // untouched.
  if (request.fast && !item.fast) {
    DownloadFeedback::alreadyDownloading(request.fileName);
    co_return DownloadResult{.id = id};
  }
  co_await DownloadMetaStore::remember(id, recordOf(request));
  // Size and poster also go into side stores under the same id, which is why repairMeta has to
  // move those entries together with the record.
  if (request.size && *request.size > 0) In::rememberIn(DownloadManager::kSizesKey, id, *request.size);
  if (request.posterUrl && startsWith(*request.posterUrl, "http"))
    In::rememberIn(DownloadManager::kPostersKey, id, *request.posterUrl);
  refreshCount();
  bool wifiOnly = DownloadPrefs::instance().wifiOnly();
  // An unknown answer is not treated as metered, so the notice gets true just when the network is
  // known to be metered and downloads are set to Wi-Fi only.
  std::optional<bool> metered = co_await DownloadDevice::metered();
  DownloadFeedback::started(request.fileName, wifiOnly && metered == true);
  // Not awaited: the caller gets the id without waiting for the pump.
  base::spawn(DownloadManager::pump());
  co_return DownloadResult{.id = id};
}

}  // namespace

// start and isOnDevice both clean names here, so the name they compare with the disk follows the
// same rule. The second argument is the fallback handed to the cleaner.
std::string DownloadManager::safeName(std::string_view name) {
  return DownloadLocation::cleanFileName(name, "brisalune.mkv");
}

// Joins what is known of the file with what is known of the episode. The fast and subtitles fields
// are not set and keep their defaults.
DownloadRequest seriesEpisodeRequest(FileRef file, SeriesEpisode series) {
  return DownloadRequest{.channelId = file.channelId,
                         .messageId = file.messageId,
                         .contentId = series.contentId,
                         .fileName = std::move(file.fileName),
                         .isSeries = true,
                         .posterUrl = std::move(series.posterUrl),
                         .size = file.size,
                         .title = std::move(series.title),
                         .episodeLabel = std::move(series.episodeLabel),
                         .seasonLabel = std::move(series.seasonLabel)};
}

// Checks come first and changes later: folder, access and space can each refuse with a message
// while the earlier records are still intact. Then earlier copies are settled, and the request is
// queued if no whole copy was kept.
base::Task<DownloadResult> DownloadManager::start(DownloadRequest request) {
  co_await ensureReady();
  auto& s = In::get();
  // A new start clears an earlier stop along with its status.
  s.stopped = false;
  s.stopStatus.reset();
  std::string folder = co_await DownloadLocation::instance().resolveFor(request.isSeries, request.title);
  if (!DownloadLocation::ensureAccess())
    co_return DownloadResult{.message = tr("Storage permission is needed to save downloads.")};
  if (!DownloadLocation::folderReady(folder))
    co_return DownloadResult{.message =
                                 tr("Brisalune could not create the download folder. Pick another one in Settings.")};
  std::string name = safeName(request.fileName);
  // With a whole copy already here nothing will be fetched, so the space check is skipped and a
  // full disk does not hide the copy.
  if (!co_await wholeFinishedRow(folder, name, request.size, &request)) {
    if (auto complaint = co_await spaceComplaintFor(folder, request.size))
      co_return DownloadResult{.message = complaint};
  }
  // This looks at the tasks again after the waits above, and its own answer decides between
  // keeping and queueing.
  if (auto kept = co_await settleEarlierCopies(folder, name, request.size, request))
    co_return co_await alreadyHere(request, *kept);
  co_return co_await enqueue(request);
}

base::Task<bool> DownloadManager::isOnDevice(OnDeviceQuery query) {
  try {
    co_await ensureReady();
    std::string folder = co_await DownloadLocation::instance().resolveFor(query.isSeries, query.title);
    // No request goes in, so files are told apart by folder and cleaned name, not by their
    // message.
    auto found = co_await wholeFinishedRow(folder, safeName(query.fileName), query.size, nullptr);
    co_return found.has_value();
  } catch (const std::exception&) {
    // A failure while looking reads as not on the device.
    co_return false;
  }
}

// Finds the file name, without its extension, that a title or episode has locally. A completed
// task answers at once; otherwise the first match in any other state is used.
base::Task<std::optional<std::string>> DownloadManager::localNameStem(std::int64_t contentId,
                                                                      std::optional<std::string> episodeLabel) {
  auto records = DownloadMetaStore::all();
  std::vector<TransferTask> all = co_await tasks();
  std::optional<std::string> first;
  for (const TransferTask& t : all) {
    auto r = records.find(t.id);
    if (r == records.end() || r->second.contentId != contentId || !t.fileName || t.fileName->empty()) continue;
    // Without a label from the caller, any episode of the title matches.
    if (episodeLabel && r->second.episodeLabel != episodeLabel) continue;
    std::size_t dot = t.fileName->rfind('.');
    // Just the last extension goes: "Show.S01E02.mkv" gives "Show.S01E02", while ".mkv" is kept
    // whole because its only dot comes first.
    std::string stem = dot != std::string::npos && dot > 0 ? t.fileName->substr(0, dot) : *t.fileName;
    if (t.status == TransferStatus::complete) co_return stem;
    if (!first) first = stem;
  }
  co_return first;
}

}  // namespace bl
