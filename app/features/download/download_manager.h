#pragma once
// DownloadManager: the coordinator of all downloading. `start` queues a file,
// the pump claims its address while one of two lanes is free and hands it to
// the desktop transfer engine, and the engine's outcomes come back here to be
// settled (finished, retried with back-off, or given up).
//
//   DownloadResult r = co_await DownloadManager::start({.channelId = 7, .messageId = 9,
//                                                       .fileName = "Film.mkv", .size = bytes});
//   if (r.message) showError(*r.message);
//
// - A download is known by its queue id ("q_...") until its transfer starts,
//   then by its task id ("dt_..."); resume and retry give a new task id
//   (`currentIdOf` follows them). Records and side stores move with the id.
// - The side stores "download_sizes" and "download_posters" read as empty
//   when damaged, and the next write replaces the damaged value.
// - A file already whole in its folder answers that download; it is never fetched twice.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/signal.h"
#include "base/observe/slot.h"
#include "core/api/file_ref.h"
#include "features/download/data/queued_download.h"
#include "features/download/engine/transfer_task.h"

namespace bl {

struct DownloadResult {
  std::optional<std::string> id;
  std::optional<std::string> message;
};

struct DownloadProgress {
  std::string id;
  TransferStatus status = TransferStatus::undefined;
  int progress = 0;
};

struct DownloadRequest {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::optional<std::int64_t> contentId;
  std::string fileName;
  bool isSeries = false;
  std::optional<std::string> posterUrl;
  std::optional<std::int64_t> size;
  std::optional<std::string> title;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> seasonLabel;
  std::optional<base::Json> fast;  // a fast-download link instead of a claim
  std::optional<std::vector<std::string>> subtitles;
};

// What a series episode's download carries beside its file, the same from every
// sheet that starts one.
struct SeriesEpisode {
  std::optional<std::int64_t> contentId;
  std::optional<std::string> posterUrl;
  std::optional<std::string> title;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> seasonLabel;
};
DownloadRequest seriesEpisodeRequest(FileRef file, SeriesEpisode series);

struct OnDeviceQuery {
  std::string fileName;
  bool isSeries = false;
  std::optional<std::int64_t> size;
  std::optional<std::string> title;
};

class DownloadHooks {
 public:
  // The address of a fast-download link now; `force` when the stored one is no
  // longer trusted. Until fast downloads land: the link's stored "url".
  static base::Slot<base::Task<std::string>(base::Json link, bool force)> fastLinkCurrent;
};

class DownloadManager {
 public:
  static constexpr int kLanes = 2;
  static constexpr const char* kSizesKey = "download_sizes";
  static constexpr const char* kPostersKey = "download_posters";
  static constexpr std::int64_t kWholeSlackBytes = 1'048'576;

  // Starting and listing.
  static base::Task<> ensureReady();
  static base::Task<DownloadResult> start(DownloadRequest request);
  static base::Task<bool> isOnDevice(OnDeviceQuery query);
  static base::Task<std::optional<std::string>> localNameStem(std::int64_t contentId,
                                                              std::optional<std::string> episodeLabel = std::nullopt);
  static base::Task<std::vector<TransferTask>> tasks();
  static base::Task<std::optional<std::vector<TransferTask>>> engineTasks();
  static base::Task<std::set<std::string>> downloadedEpisodeLabels(std::int64_t contentId);
  static std::map<std::string, std::string> posters();
  static std::map<std::string, std::int64_t> sizes();
  static base::Signal<const DownloadProgress&>& progress();
  static base::Task<> applyNetworkPreference();

  // The pump and its lanes.
  static base::Task<> pump();
  static base::Task<bool> hasFreeLane();
  static base::Task<> waitForLane(std::string taskId);
  static void cancelLaneWait(const std::vector<std::string>& taskIds);
  static bool isWaitingForLane(const std::string& taskId);

  // Outcomes and controls.
  static bool isRetrying(const std::string& taskId);
  // Running, but its connection was lost and the engine is about to connect again.
  static bool isReconnecting(const std::string& taskId);
  static void holdWhenBack(const std::vector<std::string>& taskIds, bool hold = true);
  static base::Task<> pause(std::string taskId);
  static base::Task<std::optional<std::string>> resume(std::string taskId);
  static base::Task<std::optional<std::string>> retry(std::string taskId);
  static std::string currentIdOf(std::string taskId);
  static base::Task<> retryQueued(std::string queueId);
  static base::Task<> retryQueuedAll(std::vector<std::string> queueIds);
  static base::Task<> removeRecord(std::string taskId);
  static base::Task<> remove(std::string id);
  static base::Task<> removeAll(std::vector<std::string> ids);
  static base::Task<> forget(std::vector<std::string> ids);
  static std::pair<std::string, std::string> retryFault(std::optional<int> refusedStatus,
                                                        std::optional<std::int64_t> retryAfterMs);
  static std::string permanentDetail(int progress, std::optional<int> refusedStatus,
                                     std::optional<std::int64_t> retryAfterMs);

  // The background runner's view.
  static base::Task<bool> isIdle();
  static base::Task<> handOff();
  static void setInBackground(bool on);
  static void setOnSettled(std::function<void()> fn);
  static bool stopped();
  static std::optional<int> stopStatus();

  // The back-off before the next claim of an item (with the server's Retry-After when given).
  static std::int64_t backoffFor(const QueuedDownload& item, std::optional<std::int64_t> retryAfterMs = std::nullopt);
  // The name a service file gets on disk.
  static std::string safeName(std::string_view name);

  // How many of its tasks are under way (pump passes, outcomes, upkeep), counting those begun
  // before a reset: a test lets them end before it resets the manager.
  static int tasksUnderWay();
  static void resetForTest();

  struct Internals;
};

}  // namespace bl
