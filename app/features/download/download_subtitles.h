#pragma once
// Subtitles kept beside finished downloads: one WebVTT copy per video and
// language in "download-subtitles" of the application-support folder, named
// after the video's key (its cleaned file-name stem and its size, so another
// file under the same name gets copies of its own):
//
//   <key>.<lang>.vtt         fitted: the service matched its timing to this file
//   <key>.<lang>.loose.vtt   loose
//   <name>.<n>.part          a copy being written (renamed over the name when whole)
//   <key>.done               every wanted language has a fitted copy
//
// The languages are the service's library keys ("eng", "eng-2"); any other
// text is refused, so nothing is written outside the folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/player/data/catalogue_subtitles.h"

namespace bl {

struct SubtitleSaveRequest {
  std::optional<std::int64_t> channelId;
  std::int64_t contentId = 0;
  std::optional<std::string> episodeLabel;
  bool isSeries = false;
  std::vector<std::string> languages;
  std::optional<std::int64_t> messageId;
  std::string filePath;
  std::function<void()> onUnwell;  // the service answered unwell
};

struct SubtitleSaveResult {
  bool complete = false;
  int kept = 0;
};

// A parsed file of the folder.
struct KeptSubtitleEntry {
  bool done = false;
  std::string file;
  bool fitted = false;
  std::string key;
  std::string language;
  bool part = false;
};

class DownloadSubtitles {
 public:
  static constexpr const char* kFolder = "download-subtitles";
  static constexpr std::size_t kVideosPerPass = 6;
  static constexpr std::size_t kLanguagesPerVideo = 4;

  static bool keep(const std::string& videoPath, const std::string& language, const std::string& vtt, bool fitted);
  // Only for the file of a completed download.
  static base::Task<bool> keepForDownload(std::string videoPath, std::string language, std::string vtt, bool fitted);
  static std::optional<std::string> keyFor(const std::string& videoPath);
  static std::vector<CatalogueSubTrack> saved(const std::string& videoPath);
  static std::optional<std::int64_t> lastCueMs(std::string_view vtt);
  // The folder's files of the removed videos, sparing those another video still uses.
  static base::Task<std::vector<std::string>> filesForAll(std::vector<std::string> videoPaths,
                                                          std::vector<std::string> spare);
  // None when the service could not be asked (unreachable or unwell).
  static base::Task<std::optional<SubtitleSaveResult>> saveFor(SubtitleSaveRequest request);
  static std::vector<CatalogueSubTrack> wantedTracks(const std::vector<CatalogueSubTrack>& tracks,
                                                     const std::optional<std::string>& choice,
                                                     const std::vector<std::string>& languages);
  // Starts a background pass over every finished download (or folds into the running one).
  static void backfill();
  // The same, answering when the run ends.
  static base::Task<> backfillRun();

  static std::optional<KeptSubtitleEntry> _copyAt(const std::string& folder, const std::string& name);
  static std::optional<std::string> _folder();
  static void resetForTest();
};

}  // namespace bl
