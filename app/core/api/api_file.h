#pragma once
// One release file of a title, as the files answer lists it under its
// resolution and language groups.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct ApiFile {
  std::int64_t id = 0;
  std::string fileName;
  std::string resolutionLabel;
  std::int64_t fileSizeBytes = 0;
  std::string language;
  std::optional<std::int64_t> channelId;
  std::optional<std::int64_t> messageId;
  std::optional<std::string> source;
  std::optional<std::string> encoderName;
  bool isHdr = false;
  bool engSubtitle = false;
  bool forTv = false;
  std::vector<std::string> languages;
  std::optional<std::string> downloadUrl;
  std::optional<std::int64_t> duration;  // seconds
  std::optional<std::string> customLabel;
  std::int64_t position = 0;

  // resolutionGroup and languageGroup are the keys the file was listed under.
  static ApiFile fromJson(const base::Json& j, const std::string& resolutionGroup, const std::string& languageGroup);
};

}  // namespace bl
