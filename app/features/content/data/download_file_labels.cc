/*
 * Turns a release file's rank, tags, name and duration into badge texts, with nullopt where there
 * is nothing to show. The source and longer-cut answers reuse the ranking's own functions, so a
 * badge agrees with those ranks.
 */
#include "features/content/data/download_file_labels.h"

#include <algorithm>

#include "core/formats.h"
#include "core/utils/stream_names.h"

namespace bl {

std::optional<std::string> sourceLabel(const DownloadFile& f) {
  // The cases mirror the return values of releaseSourceRank and must change with them.
  switch (releaseSourceRank(f.fileName, f.source)) {
    case 0:
      return "BluRay";
    case 1:
      return "WEB-DL";
    case 2:
      return "WEBRip";
    case 3:
      return "HDRip";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> codecLabel(const DownloadFile& f) {
  auto tagged = [&](const char* tag) { return std::find(f.labels.begin(), f.labels.end(), tag) != f.labels.end(); };
  // A file tagged with both codecs shows x265.
  if (tagged("x265")) return "x265";
  if (tagged("x264")) return "x264";
  const auto codec = parseCodec(f.fileName);
  if (codec == "h264") return "H.264";
  if (codec == "hevc") return "HEVC";
  if (codec == "av1") return "AV1";
  return std::nullopt;
}

std::optional<std::string> runtimeLabel(const DownloadFile& f) {
  if (!f.duration || *f.duration <= 0) return std::nullopt;
  // Adding 30 rounds to the nearest minute: 6690 s gives 112, 6689 s gives 111.
  const std::int64_t minutes = (*f.duration + 30) / 60;
  std::string text = formatRuntime(minutes);
  if (text.empty()) return std::nullopt;
  return text;
}

bool isLongerCut(const DownloadFile& f, std::optional<std::int64_t> runtimeMinutes) {
  return runtimeFitRank(f.fileName, f.duration, runtimeMinutes) == 0;
}

}  // namespace bl
