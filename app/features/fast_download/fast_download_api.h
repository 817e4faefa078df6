#pragma once
// Fast download: the service's full-speed road to a title's files. Which
// titles have it (remembered per title: a yes for the process, a no for 120 s,
// a failed probe blocks asking for 60 s), the options a viewer picks from, the
// expiring addresses the service answers for a choice, and the copy of a
// release to take for one episode.
//
//   if (co_await fastDownloadAvailable(42)) {
//     FastOptions o = co_await FastDownloadApi::options(42, 1);
//     FastLinks links = co_await FastDownloadApi::links(42, choice);
//   }

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct FastQuality {
  std::int64_t height = 0;
  std::string label;
};

struct FastAudio {
  std::optional<std::string> key;  // sent back as the chosen audio; absent stays absent
  std::string language;
  std::string label;
  bool original = false;
  std::int64_t episodes = 0;
  std::string match;
};

struct FastSubtitle {
  std::string language;
  std::string label;
  std::int64_t episodes = 0;
};

// One encode of a release; `last` above `episode` holds several episodes in one file.
struct FastCopy {
  std::string id;
  std::int64_t episode = 0;
  std::int64_t last = 0;
  std::int64_t height = 0;
  std::int64_t bytes = 0;
  std::optional<std::string> codec;
  bool tenBit = false;
  std::vector<std::string> languages;
  std::int64_t order = 0;

  bool playsOnTv() const;
};

struct FastEpisode {
  std::optional<std::int64_t> episode;
  std::string label;
  std::optional<std::string> name;
  std::map<std::int64_t, std::int64_t> videoBytes;   // by quality height
  std::map<std::int64_t, std::int64_t> videoHeight;  // delivered height by quality height
  std::map<std::string, std::int64_t> audioBytes;    // by audio key
  bool fromRelease = false;
  std::vector<FastCopy> copies;
};

struct FastDefaults {
  std::int64_t quality = 0;
  std::string audio;
  std::vector<std::string> subtitles;
};

struct FastOptions {
  std::int64_t contentId = 0;
  bool series = false;
  std::string title;
  std::vector<std::int64_t> seasons;
  std::map<std::int64_t, std::int64_t> seasonTotals;
  bool releaseBusy = false;
  std::optional<std::int64_t> season;
  std::vector<FastEpisode> episodes;
  std::vector<FastQuality> qualities;
  std::vector<FastAudio> audios;
  std::vector<FastSubtitle> subtitles;
  FastDefaults defaults;
};

// The body of a links request.
struct FastChoice {
  std::optional<std::int64_t> season;
  std::optional<std::vector<std::int64_t>> episodes;
  std::int64_t quality = 0;
  std::string audio;
  std::vector<std::string> subtitles;
  bool blend = false;
  std::map<std::int64_t, std::string> copies;  // episode → copy id

  base::Json toJson() const;
};

struct FastFile {
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::string label;
  std::string name;
  std::string url;
  std::int64_t bytes = 0;
  std::optional<std::int64_t> channelId;  // where a release copy lives
  std::optional<std::int64_t> messageId;
  bool fromRelease = false;
};

struct FastSkipped {
  std::string label;
  std::string reason;
};

struct FastLinks {
  std::int64_t expiresAtMs = 0;  // since the epoch
  std::vector<FastFile> files;   // "https://" addresses only
  std::vector<FastSkipped> skipped;
};

// Whether the title has fast download. Never fails; shares one request per title.
base::Task<bool> fastDownloadAvailable(std::int64_t contentId);
// The remembered answer at once, or none when the title must be asked (again).
std::optional<bool> fastDownloadKnown(std::int64_t contentId);
// Whether the last answer said the files are the service's own copies.
bool fastDownloadNative(std::int64_t contentId);
void resetFastDownloadMemoryForTest();

class FastDownloadApi {
 public:
  // Asked afresh each time, so a busy answer is not repeated from the cache.
  static base::Task<FastOptions> options(std::int64_t contentId, std::optional<std::int64_t> season = std::nullopt);
  static base::Task<FastLinks> links(std::int64_t contentId, FastChoice choice);

  // Readers of the service's lenient numbers and lists.
  static std::int64_t _int(const base::Json* v);
  static std::optional<std::int64_t> _intOrNull(const base::Json* v);
  static std::map<std::int64_t, std::int64_t> _byHeight(const base::Json* v);
  static FastOptions readOptions(const base::Json& j);
  static FastLinks readLinks(const base::Json& j, std::int64_t nowWallMs);
};

// The copy to download for one episode: the wanted height, else the nearest
// lower, else the nearest higher, else one of no stated height; TV-playable
// copies first among equals, then the service's order. None for no copies.
std::optional<FastCopy> pickCopy(const std::vector<FastCopy>& copies, std::int64_t wantedHeight,
                                 const std::string& language);

}  // namespace bl
