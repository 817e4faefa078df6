#pragma once
// Video files the app did not download: one named on the command line, or one
// picked with the file picker. Their names give a title, a year, a season and
// an episode; the catalogue lends the title's id and poster; sibling episode
// files in the same folder make a run for next and previous.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/launch/launch_services.h"

namespace bl {

struct ExternalVideoName {
  std::string title;
  std::optional<std::int64_t> year;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;

  // "S01E02" when both season and episode are known.
  std::optional<std::string> label() const;
};

// The first argument that does not begin with "-", has a video extension and names an existing file.
std::optional<std::string> externalVideoFromArgs(const std::vector<std::string>& args);
std::string externalVideoFileName(std::string_view path);
ExternalVideoName parseExternalVideoName(std::string_view fileName);
std::optional<LocalEpisodeRun> siblingRun(const std::string& path, const ExternalVideoName& name);
std::optional<ApiContent> matchExternalVideo(const ExternalVideoName& name, const std::vector<ApiContent>& results);
// The comparison key of a title.
std::string externalTitleKey(std::string_view title);
bool hasVideoExtension(std::string_view name);

base::Task<> openExternalVideo(LaunchView view, std::string path, std::optional<std::string> fileName = std::nullopt);
base::Task<> pickAndOpenExternalVideo(LaunchView view);

// The video file named on the command line: noted at start, taken once by
// the app shell after its first frame.
class ExternalLaunch {
 public:
  static void note(const std::vector<std::string>& args) { _path = externalVideoFromArgs(args); }
  static std::optional<std::string> take() { return std::exchange(_path, std::nullopt); }

 private:
  static inline std::optional<std::string> _path;
};

}  // namespace bl
