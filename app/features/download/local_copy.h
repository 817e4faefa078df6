#pragma once
// Offline copies: from the downloads on this device alone, without the
// service, which finished files can be played now (the offline shelf) and
// whether a title or a continue-watching episode has one (played in place of
// the stream). Each answer reads the list, the records and the disk afresh and
// never writes; a failure to read gives the empty shelf, or none.
//
//   auto asking = finishedLocalCopy(e.contentId, e.episodeIndex, e.episodeLabel, e.seasonKey);
//   if (std::optional<LocalCopy> copy = co_await asking) co_await openLocalCopy(view, *copy, e.poster);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/download/screen/downloads_model.h"
#include "features/home/data/continue_watching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/local_copy_record.h"
#include "features/player/launch/launch_services.h"

namespace bl {

// A continue-watching entry playable offline; not exact when the copy is
// another download of the same season and episode numbers.
struct OfflineResume {
  ContinueEntry entry;
  LocalCopy copy;
  bool exact = false;
};

// A downloaded title with finished files on disk; a copy only for exactly one
// file of a title with a content id.
struct OfflineTitle {
  DownloadGroup group;
  int fileCount = 0;
  std::int64_t bytes = 0;  // of those files, from their records
  std::optional<LocalCopy> copy;
};

struct OfflineShelf {
  std::vector<OfflineResume> resumes;  // in the order of the entries
  std::vector<OfflineTitle> titles;    // in the order of the groups
  bool isEmpty() const { return resumes.empty() && titles.empty(); }
};

// The engine's downloads, newest first, and their merged records.
struct DownloadListing {
  std::vector<TransferTask> tasks;
  DownloadRecords records;
};
// Throws when the engine or a store cannot be read.
base::Task<DownloadListing> readDownloadListing();

base::Task<OfflineShelf> readOfflineShelf(std::vector<ContinueEntry> entries);
OfflineShelf offlineShelfAmong(const std::vector<ContinueEntry>& entries, const DownloadRecords& records,
                               const std::vector<TransferTask>& tasks);

// A film (no season key, index or label) or an episode (season key and index).
base::Task<std::optional<LocalCopy>> finishedLocalCopy(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                                                       std::optional<std::string> episodeLabel,
                                                       std::optional<std::string> seasonKey);
std::optional<LocalCopy> localCopyAmong(std::int64_t contentId, const std::optional<std::int64_t>& episodeIndex,
                                        const std::optional<std::string>& episodeLabel,
                                        const std::optional<std::string>& seasonKey, const DownloadRecords& records,
                                        const std::vector<TransferTask>& tasks);

// Opens the player on the copy, its picture else fallbackArt; progress is recorded.
base::Task<> openLocalCopy(LaunchView view, LocalCopy copy, std::optional<std::string> fallbackArt);
// Plays the entry's finished download when there is one; false when there is none.
base::Task<bool> resumeFromDownload(LaunchView view, ContinueEntry entry);

}  // namespace bl
