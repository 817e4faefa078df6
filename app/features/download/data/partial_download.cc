/*
 * Finds the file on disk that a transfer has filled so far, and decides whether a series episode
 * may start yet. Both parts treat enqueued and running transfers alike as moving.
 */
#include "partial_download.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace bl {

namespace {

// An empty file counts as absent; the error_code overload reports a missing file without throwing.
std::optional<std::string> onDisk(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0) return std::nullopt;
  return path;
}

bool moving(TransferStatus s) { return s == TransferStatus::running || s == TransferStatus::enqueued; }

}  // namespace

std::optional<PartialDownload> PartialDownload::of(const TransferTask& task, std::int64_t channelId,
                                                   std::int64_t messageId, std::int64_t expectedBytes) {
  if (expectedBytes <= 0 || !task.fileName || task.fileName->empty()) return std::nullopt;
  std::string finished = task.folder + "/" + *task.fileName;
  std::optional<std::string> part = onDisk(finished + ".part");
  // The ".part" file wins when both exist, and finalPath is set only then.
  std::optional<std::string> path = part ? part : onDisk(finished);
  if (!path) return std::nullopt;
  return PartialDownload{.path = *path,
                         .finalPath = part ? std::optional<std::string>(finished) : std::nullopt,
                         .expectedBytes = expectedBytes,
                         .transferring = moving(task.status),
                         .url = task.url,
                         .channelId = channelId,
                         .messageId = messageId};
}

bool PartialDownload::fromStore() const {
  if (url.empty()) return false;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  // The path belongs to uri, so it must be compared before the unref.
  bool store = std::string_view(g_uri_get_path(uri)).starts_with("/hlsmkv/");
  g_uri_unref(uri);
  return store;
}

bool SeasonOrder::mayStart(const QueuedDownload& item, const std::vector<QueuedDownload>& active,
                           const std::map<std::string, TransferTask>& tasks) {
  if (!item.isSeries || !item.contentId) return true;
  for (const QueuedDownload& other : active) {
    // An equal queue time still blocks; only later-queued items are ignored.
    if (other.id == item.id || other.contentId != item.contentId || other.queuedAt > item.queuedAt) continue;
    if (!other.taskId) continue;
    auto task = tasks.find(*other.taskId);
    // At 59 percent the earlier episode blocks, at 60 it no longer does. Paused or unknown tasks
    // never block.
    if (task != tasks.end() && moving(task->second.status) && task->second.progress < kNextAtPercent) return false;
  }
  return true;
}

}  // namespace bl
