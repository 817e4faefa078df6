#pragma once
// What the service can stream of a title: a series' season variants or a
// film's candidate files, the episodes of one variant, and the heartbeat of
// the HLS path. Plain values; numbers are cut to integers (3.7 gives 3).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct SeasonArc {
  std::string name;
  std::int64_t from = 0;
  std::optional<std::int64_t> to;
  bool filler = false;

  // None unless an object with a non-empty text "name" and a number "from".
  static std::optional<SeasonArc> fromJson(const base::Json& j);
  // "1+", "3", or "1–12".
  std::string range() const;
};

struct SeasonVariant {
  std::string key;
  std::string label;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episodeCount;
  bool extras = false;
  std::optional<SeasonArc> arc;
  bool amharic = false;

  static SeasonVariant fromJson(const base::Json& j);
  std::string displayName() const;
};

struct StreamCandidate {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string name;
  std::int64_t sizeBytes = 0;
  std::optional<std::string> resolution;
  std::optional<std::int64_t> videoBitrateKbps;
  std::optional<std::int64_t> durationSeconds;
  std::vector<std::string> languages;
  bool hasSubtitles = false;
  bool isHdr = false;

  static StreamCandidate fromJson(const base::Json& j);
};

struct StreamEpisode {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string name;
  std::string label;
  std::int64_t sizeBytes = 0;
  bool isLastEpisode = false;
  std::optional<std::int64_t> durationMs;
  std::optional<std::int64_t> showEpisode;
  std::optional<std::string> title;
  std::optional<std::string> still;
  std::optional<std::string> stillBlurhash;
  std::optional<std::string> overview;
  std::vector<std::string> languages;

  static StreamEpisode fromJson(const base::Json& j);
  std::string displayLabel() const;
};

struct HlsPlayback {
  std::string master;
  std::string base;
  double timelineOffset = 0;
  std::optional<std::int64_t> channelId;
  std::optional<std::int64_t> messageId;
  bool subs = false;

  static HlsPlayback fromJson(const base::Json& j);
};

class StreamCatalogue {
 public:
  virtual ~StreamCatalogue() = default;
  bool adaptive = false;
};

class SeriesCatalogue : public StreamCatalogue {
 public:
  std::vector<SeasonVariant> variants;
  std::optional<std::string> defaultSeasonKey;
  std::optional<std::string> lastSeasonKey;

  static SeriesCatalogue fromJson(const base::Json& j);
  std::optional<SeasonVariant> variant(const std::string& key) const;
  // The arc's name before the last " / " of a label, when there is one.
  static std::optional<std::string> arcNameOf(const std::string& label);
  std::vector<SeasonVariant> siblingsOf(const std::string& key) const;
  std::vector<SeasonVariant> distinctSeasons() const;
};

class MovieCatalogue : public StreamCatalogue {
 public:
  std::vector<StreamCandidate> candidates;
  std::map<std::string, bool> warmth;  // by file key "channel:message"
  std::optional<double> warmCheckedAt;
};

// "Episode 5" for S00E05-style labels, else the label unchanged.
std::string displayEpisodeLabel(std::string_view label);

class PremiumStreamApi {
 public:
  // A SeriesCatalogue or a MovieCatalogue; call failures reach the caller.
  static base::Task<std::shared_ptr<StreamCatalogue>> catalogue(std::int64_t titleId);
  static MovieCatalogue movieFromJson(const base::Json& j);
  static base::Task<std::vector<StreamEpisode>> episodes(std::int64_t titleId, std::string seasonKey);

  struct BeatOptions {
    std::optional<std::int64_t> episode;
    std::optional<std::int64_t> season;
    std::optional<std::int64_t> linkExp;
  };
  // None on any failure and after 8 s.
  static base::Task<std::optional<HlsPlayback>> beat(std::int64_t titleId, BeatOptions options);

  static constexpr std::int64_t kBeatLimitMs = 8000;
};

}  // namespace bl
