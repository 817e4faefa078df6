#pragma once
// A title's downloadable release files as the download sheets hold them, and
// the rules that read a release file's name: its body after the year or
// resolution, and the rank terms that order releases of one title (lower is
// better). Stream selection and the release sheets share them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bl {

class Pattern;
struct ApiFile;

// One downloadable release file.
struct DownloadFile {
  std::optional<std::string> downloadUrl;  // the Telegram link
  std::int64_t id = 0;
  std::string fileName;
  std::string resolutionLabel;  // "720p", "4K"...; empty when unknown
  std::int64_t sizeBytes = 0;
  std::optional<std::string> language;
  std::vector<std::string> languages;
  std::optional<std::string> languageCode;  // first two characters of language, upper case
  bool engSubtitle = false;
  bool isHdr = false;
  bool forTv = false;
  bool lowTrust = false;
  std::optional<std::string> source;
  std::vector<std::string> labels;  // display tags: BluRay, For TV, x264, x265, HDR, Subtitle
  std::optional<std::int64_t> channelId;
  std::optional<std::int64_t> messageId;
  std::optional<std::int64_t> duration;  // seconds
  std::optional<std::string> customLabel;

  static DownloadFile fromApiFile(const ApiFile& file, std::optional<std::string> downloadUrl);
  // Reachable through its Telegram post, or else through its link.
  bool deliverable() const;
  std::string sizeLabel() const;
};

// A folder of the Premium file tree.
struct DownloadNode {
  std::string buttonId;
  std::string label;
  std::optional<std::int64_t> fileCount;
  std::optional<std::int64_t> totalBytes;
  bool isMenu = false;  // lists further folders rather than files

  std::optional<std::string> sizeLabel() const;
  // "12 files · 3.4 GB"
  std::optional<std::string> subtitle() const;
};

// A season row of the download sheets: a Telegram link, a tree folder, or both.
struct DownloadSeason {
  std::string label;
  std::string url;  // empty when the row comes from the tree alone
  std::optional<DownloadNode> node;
};

// The year-or-resolution marker after which a release name's body starts.
const Pattern& releaseMarkerPattern();

// The trimmed, lower-cased name without extension and trailing release group,
// cut after the first marker; second is whether a marker was found.
std::pair<std::string, bool> releaseBodyCut(std::string_view fileName);
std::string releaseBody(std::string_view fileName);

// 3 for low-trust copies (cam, telesync, screener...), 2 for remuxes, 1 for AV1, else 0.
int releaseGrade(std::string_view name, std::optional<std::string_view> source = std::nullopt, bool lowTrust = false);
bool isHdrRelease(std::string_view name);
int decodeBurdenRank(std::string_view name);
int editionNameRank(std::string_view name);
int releaseSourceRank(std::string_view name, std::optional<std::string_view> source);
// Element-wise over the common length; negative, 0 or positive.
int compareRankTerms(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);

// 0 for a longer cut, 2 for a shortened copy, 1 otherwise; without both running
// times the name decides through editionNameRank.
int runtimeFitRank(std::string_view fileName, std::optional<std::int64_t> durationSeconds,
                   std::optional<std::int64_t> runtimeMinutes);
// The 14 terms of a file at position index in its list.
std::vector<std::int64_t> downloadRankTerms(const DownloadFile& file, std::int64_t index,
                                            std::optional<std::int64_t> runtimeMinutes);
// Best first; files equal in every other term keep their order.
std::vector<DownloadFile> rankedForDownload(const std::vector<DownloadFile>& files,
                                            std::optional<std::int64_t> runtimeMinutes);

}  // namespace bl
