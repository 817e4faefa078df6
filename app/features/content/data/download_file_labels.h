#pragma once
// The short labels a release file's row shows as badges: its source family,
// codec, running time, and whether it is a longer cut than the title.

#include <cstdint>
#include <optional>
#include <string>

#include "features/content/data/download_file.h"

namespace bl {

// "BluRay", "WEB-DL", "WEBRip", "HDRip"; none for other sources.
std::optional<std::string> sourceLabel(const DownloadFile& file);
// "x265" or "x264" from the tags, else "H.264", "HEVC" or "AV1" read from the name.
std::optional<std::string> codecLabel(const DownloadFile& file);
// The running time to the nearest minute ("1h 52m"); none without a duration.
std::optional<std::string> runtimeLabel(const DownloadFile& file);
bool isLongerCut(const DownloadFile& file, std::optional<std::int64_t> runtimeMinutes);

}  // namespace bl
