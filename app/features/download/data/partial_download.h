#pragma once
// PartialDownload: a download that can be watched before it has finished:
// the file to read now (its ".part" while there is one), the name it will
// have, its size and whether it still grows. SeasonOrder keeps one series'
// episodes downloading one after another.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/download/data/queued_download.h"
#include "features/download/engine/transfer_task.h"

namespace bl {

struct PartialDownload {
  std::string path;
  std::optional<std::string> finalPath;
  std::int64_t expectedBytes = 0;
  bool transferring = false;
  std::string url;
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;

  // None without a known size or a file name, or when neither file is on disk with bytes in it.
  static std::optional<PartialDownload> of(const TransferTask& task, std::int64_t channelId, std::int64_t messageId,
                                           std::int64_t expectedBytes);
  // The address is one of the service's store ("/hlsmkv/...").
  bool fromStore() const;
};

class SeasonOrder {
 public:
  static constexpr int kNextAtPercent = 60;
  // An episode waits while an earlier-queued one of the same title transfers below 60 %.
  static bool mayStart(const QueuedDownload& item, const std::vector<QueuedDownload>& active,
                       const std::map<std::string, TransferTask>& tasks);
};

}  // namespace bl
