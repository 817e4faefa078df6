#pragma once
// Subtitles kept beside finished downloads. Stand-in until kept subtitles
// land: nothing is saved, and no download has subtitle files of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

struct SubtitleSaveRequest {
  std::optional<std::int64_t> channelId;
  std::int64_t contentId = 0;
  std::optional<std::string> episodeLabel;
  bool isSeries = false;
  std::vector<std::string> languages;
  std::optional<std::int64_t> messageId;
  std::string filePath;
};

class DownloadSubtitles {
 public:
  // Answers whether anything was saved.
  static base::Task<bool> saveFor(SubtitleSaveRequest) { co_return false; }
  static void backfill() {}
  // The subtitle files that only the removed downloads use.
  static base::Task<std::vector<std::string>> filesForAll(std::vector<std::string>, std::vector<std::string>) {
    co_return std::vector<std::string>{};
  }
};

}  // namespace bl
