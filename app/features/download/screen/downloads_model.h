#pragma once
// The pure rules that turn the engine's tasks and download records into what
// the Downloads screen lists: each download's merged record, groups of one
// title's downloads, the flat rows drawn for them, a readable title for a
// bare file name, and the run of a series' finished episodes the player steps
// through. The engine's offline shelf uses them too, so their results are
// exact.
//
//   auto records = mergedDownloadMeta(tasks, DownloadMetaStore::all(), DownloadManager::posters(), sizes);
//   auto rows = flattenDownloadGroups(groupDownloads(tasks, records), [&](const DownloadGroup& g) { ... });

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "features/download/data/download_meta.h"
#include "features/download/engine/transfer_task.h"
#include "features/player/data/episode_numbering.h"

namespace bl {

using DownloadRecords = std::map<std::string, DownloadMeta>;

struct DownloadGroup {
  std::optional<std::int64_t> contentId;  // none: a lone download without a record's content id
  std::string title;
  bool isSeries = false;
  std::optional<std::string> poster;
  std::vector<TransferTask> tasks;  // in display order
  std::int64_t bytes = 0;
  int unfinished = 0;
};

// The rows of the list: a group's header (two or more tasks), a task under
// it, or a group of one task drawn as a single row.
struct DownloadHeaderSpec {
  DownloadGroup group;
};
struct DownloadChildSpec {
  TransferTask task;
};
struct DownloadFlatSpec {
  DownloadGroup group;
  TransferTask task;
};
using DownloadRowSpec = std::variant<DownloadHeaderSpec, DownloadChildSpec, DownloadFlatSpec>;

// Groups in the order their first task comes in `tasks`.
std::vector<DownloadGroup> groupDownloads(const std::vector<TransferTask>& tasks, const DownloadRecords& records);
std::vector<DownloadRowSpec> flattenDownloadGroups(const std::vector<DownloadGroup>& groups,
                                                   const std::function<bool(const DownloadGroup&)>& isExpanded);
// Each task's record with a missing poster or size filled from the side stores;
// a task with neither record nor side values has no entry.
DownloadRecords mergedDownloadMeta(const std::vector<TransferTask>& tasks, const DownloadRecords& records,
                                   const std::map<std::string, std::string>& posters,
                                   const std::map<std::string, std::int64_t>& sizes);
// "The.Matrix.1999.1080p.BluRay.x264.mkv" -> "The Matrix (1999)".
std::string prettyDownloadTitle(const std::string& fileName);
// The finished episodes of the task's series in order, positioned at the task.
std::optional<LocalEpisodeRun> localEpisodeRun(const TransferTask& task, const std::vector<DownloadGroup>& groups,
                                               const DownloadRecords& records);
// (season, episode) of an exact "S01E02" label.
std::optional<std::pair<int, int>> episodeOrder(const std::optional<std::string>& label);

}  // namespace bl
