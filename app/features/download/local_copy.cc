/*
 * Works out which finished downloads can be played by matching the engine's task list with the
 * stored records and the disk. readDownloadListing takes one snapshot; offlineShelfAmong and
 * localCopyAmong group it and choose from it, both through copyIn, and the asynchronous readers
 * wrap them and turn an exception into an empty answer. A task counts only when its status is
 * complete and its file is still there, so a file deleted outside the app drops out at the next
 * reading. The last two functions pass a chosen copy to the player.
 */
#include "features/download/local_copy.h"

#include <algorithm>
#include <filesystem>

#include "base/log/log.h"
#include "features/download/data/download_meta.h"
#include "features/download/download_manager.h"
#include "features/player/launch/open_player.h"

namespace bl {

namespace {

const DownloadMeta* recordOf(const DownloadRecords& records, const std::string& id) {
  auto it = records.find(id);
  return it == records.end() ? nullptr : &it->second;
}

bool exists(const std::string& path) {
  // The overload with an error code does not throw: an unreadable path counts as absent, and so
  // does a directory.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The path of a complete download whose file is on disk now.
std::optional<std::string> finishedFile(const TransferTask& t) {
  if (t.status != TransferStatus::complete || !t.fileName) return std::nullopt;
  std::string path = t.folder + "/" + *t.fileName;
  if (!exists(path)) return std::nullopt;
  return path;
}

// Expects a task that finishedFile has accepted, since a missing file name would leave a path
// ending in a slash. The record may be missing; the title then comes from the file name, and size
// and poster are left unset.
LocalCopy copyOf(std::int64_t contentId, const TransferTask& t, const std::vector<DownloadGroup>& groups,
                 const DownloadRecords& records) {
  const DownloadMeta* r = recordOf(records, t.id);
  LocalCopy copy{.path = t.folder + "/" + t.fileName.value_or(""), .contentId = contentId};
  copy.run = localEpisodeRun(t, groups, records);
  if (copy.run) {
    copy.title = r && r->title ? *r->title : prettyDownloadTitle(t.fileName.value_or(""));
    copy.isSeries = true;
  } else {
    // Outside an episode run the label becomes part of the title, the episode's before the
    // season's: a record titled "Show" with the label "S1 E2" gives "Show · S1 E2". Within a run
    // the title stands alone.
    const std::optional<std::string> part = r ? (r->episodeLabel ? r->episodeLabel : r->seasonLabel) : std::nullopt;
    copy.title = !r || !r->title ? t.fileName.value_or("") : part ? *r->title + " · " + *part : *r->title;
    copy.isSeries = r && r->isSeries;
  }
  if (r) {
    copy.expectedBytes = r->sizeBytes;
    copy.posterUrl = r->posterUrl;
  }
  return copy;
}

const DownloadGroup* groupOf(const std::vector<DownloadGroup>& groups, std::int64_t contentId) {
  auto it =
      std::find_if(groups.begin(), groups.end(), [&](const DownloadGroup& g) { return g.contentId == contentId; });
  return it == groups.end() ? nullptr : &*it;
}

std::optional<LocalCopy> copyIn(const std::vector<DownloadGroup>& groups, std::int64_t contentId,
                                const std::optional<std::int64_t>& episodeIndex,
                                const std::optional<std::string>& episodeLabel,
                                const std::optional<std::string>& seasonKey, const DownloadRecords& records) {
  const DownloadGroup* g = groupOf(groups, contentId);
  if (!g) return std::nullopt;
  // With no episode detail at all the request is for a film, and a series group is refused so that
  // some arbitrary episode is not played in its place. The first task with a file on disk wins.
  if (!seasonKey && !episodeIndex && !episodeLabel) {
    if (g->isSeries) return std::nullopt;
    for (const TransferTask& t : g->tasks)
      if (finishedFile(t)) return copyOf(contentId, t, groups, records);
    return std::nullopt;
  }
  // An episode needs both season key and index. The label is never compared: given alone it only
  // shows that this is not a film, and the answer is none.
  if (!seasonKey || !episodeIndex) return std::nullopt;
  for (const TransferTask& t : g->tasks) {
    const DownloadMeta* r = recordOf(records, t.id);
    auto identity =
        localEpisodeIdentity(r && r->episodeLabel ? std::optional<std::string_view>(*r->episodeLabel) : std::nullopt);
    if (!identity) continue;
    if (identity->seasonKey != *seasonKey || identity->episode != *episodeIndex) continue;
    // The first download of that episode decides, finished or not.
    if (!finishedFile(t)) return std::nullopt;
    return copyOf(contentId, t, groups, records);
  }
  return std::nullopt;
}

// Another finished download of the entry's season and episode numbers.
std::optional<LocalCopy> sameEpisodeOnDisk(const ContinueEntry& e, const std::vector<DownloadGroup>& groups,
                                           const DownloadRecords& records) {
  // Compares season and episode numbers parsed from the labels, not the season key and index used
  // by copyIn. Unlike there, an unfinished download is passed over and the search goes on, so a
  // second download of the same episode can still be found.
  auto wanted = parseEpisodeLabel(e.episodeLabel ? std::optional<std::string_view>(*e.episodeLabel) : std::nullopt);
  if (!wanted) return std::nullopt;
  const DownloadGroup* g = groupOf(groups, e.contentId);
  if (!g) return std::nullopt;
  for (const TransferTask& t : g->tasks) {
    const DownloadMeta* r = recordOf(records, t.id);
    if (!r || !r->episodeLabel || parseEpisodeLabel(*r->episodeLabel) != wanted || !finishedFile(t)) continue;
    return copyOf(e.contentId, t, groups, records);
  }
  return std::nullopt;
}

}  // namespace


base::Task<DownloadListing> readDownloadListing() {
  // Awaited first, so the list is not read from an engine that is still starting.
  co_await DownloadManager::ensureReady();
  DownloadListing out;
  out.tasks = co_await DownloadManager::tasks();
  // Stable, so tasks created in the same millisecond keep the engine's order.
  std::stable_sort(out.tasks.begin(), out.tasks.end(),
                   [](const TransferTask& a, const TransferTask& b) { return a.createdAt > b.createdAt; });
  out.records =
      mergedDownloadMeta(out.tasks, DownloadMetaStore::all(), DownloadManager::posters(), DownloadManager::sizes());
  co_return out;
}

OfflineShelf offlineShelfAmong(const std::vector<ContinueEntry>& entries, const DownloadRecords& records,
                               const std::vector<TransferTask>& tasks) {
  const std::vector<DownloadGroup> groups = groupDownloads(tasks, records);
  OfflineShelf shelf;
  for (const ContinueEntry& e : entries) {
    // The exact match is tried first and the same-numbers match only when it gives nothing, so an
    // entry yields at most one resume; an entry with neither is left out.
    if (auto copy = copyIn(groups, e.contentId, e.episodeIndex, e.episodeLabel, e.seasonKey, records))
      shelf.resumes.push_back({e, std::move(*copy), true});
    else if (auto other = sameEpisodeOnDisk(e, groups, records))
      shelf.resumes.push_back({e, std::move(*other), false});
  }
  for (const DownloadGroup& g : groups) {
    // These pointers refer to the tasks inside groups, not to the copy of the group placed in
    // title, and groups stays unchanged until the function returns.
    std::vector<const TransferTask*> onDisk;
    for (const TransferTask& t : g.tasks)
      if (finishedFile(t)) onDisk.push_back(&t);
    if (onDisk.empty()) continue;
    OfflineTitle title{.group = g, .fileCount = static_cast<int>(onDisk.size())};
    // A file whose record or size is missing adds nothing, so the total can be lower than what the
    // disk holds.
    for (const TransferTask* t : onDisk)
      if (const DownloadMeta* r = recordOf(records, t->id)) title.bytes += r->sizeBytes.value_or(0);
    // With two finished files there is no single one to play, so fileCount is 2 and copy stays
    // empty.
    if (onDisk.size() == 1 && g.contentId) title.copy = copyOf(*g.contentId, *onDisk[0], groups, records);
    shelf.titles.push_back(std::move(title));
  }
  return shelf;
}

std::optional<LocalCopy> localCopyAmong(std::int64_t contentId, const std::optional<std::int64_t>& episodeIndex,
                                        const std::optional<std::string>& episodeLabel,
                                        const std::optional<std::string>& seasonKey, const DownloadRecords& records,
                                        const std::vector<TransferTask>& tasks) {
  // The temporary groups live until copyIn has returned, and the result is a value that holds no
  // pointer into them.
  return copyIn(groupDownloads(tasks, records), contentId, episodeIndex, episodeLabel, seasonKey, records);
}

// The entries are taken by value because they are used after the co_await, when a caller's own
// list might be gone.
base::Task<OfflineShelf> readOfflineShelf(std::vector<ContinueEntry> entries) {
  try {
    DownloadListing listing = co_await readDownloadListing();
    co_return offlineShelfAmong(entries, listing.records, listing.tasks);
  } catch (const std::exception& e) {
    // A failed reading is only logged, so the caller cannot tell it from a device with no
    // downloads.
    base::debugLog("downloads", std::string("offline shelf not read: ") + e.what());
  }
  co_return OfflineShelf{};
}

base::Task<std::optional<LocalCopy>> finishedLocalCopy(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                                                       std::optional<std::string> episodeLabel,
                                                       std::optional<std::string> seasonKey) {
  try {
    DownloadListing listing = co_await readDownloadListing();
    co_return localCopyAmong(contentId, episodeIndex, episodeLabel, seasonKey, listing.records, listing.tasks);
  } catch (const std::exception& e) {
    base::debugLog("downloads", std::string("local copy not read: ") + e.what());
  }
  co_return std::nullopt;
}

base::Task<> openLocalCopy(LaunchView view, LocalCopy copy, std::optional<std::string> fallbackArt) {
  auto opening = openPlayer(std::move(view), localCopyArgs(copy, std::move(fallbackArt)));
  co_await opening;
}

base::Task<bool> resumeFromDownload(LaunchView view, ContinueEntry entry) {
  auto asking = finishedLocalCopy(entry.contentId, entry.episodeIndex, entry.episodeLabel, entry.seasonKey);
  std::optional<LocalCopy> copy = co_await asking;
  if (!copy) co_return false;
  // The view may have gone away during the reading. Nothing is opened then, but the answer is
  // still true because a copy was found.
  if (!view.mounted()) co_return true;
  // The poster is preferred and the backdrop stands in for it; with neither, no fallback picture
  // is passed on.
  std::optional<std::string> art = entry.poster ? entry.poster : entry.backdrop;
  auto opening = openLocalCopy(std::move(view), std::move(*copy), std::move(art));
  co_await opening;
  co_return true;
}

}  // namespace bl
