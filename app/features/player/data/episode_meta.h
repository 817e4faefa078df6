#pragma once
// Episode titles, synopses, stills and running times: from the service's
// episode guide, else from the public TVmaze API by the show's title.
// Lookups are shared per title and season for the run; only answered
// lookups are remembered, so a network blip is retried on the next ask.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct EpisodeMeta {
  std::int64_t season = 0;
  std::int64_t episode = 0;
  std::optional<std::string> title;
  std::optional<std::string> overview;
  std::optional<std::string> still;
  std::optional<std::string> stillThumb;
  std::optional<std::string> stillBlurhash;
  std::optional<std::int64_t> durationSeconds;
  bool comingSoon = false;

  bool hasStill() const;
  std::optional<std::string> runtimeLabel() const;
  bool operator==(const EpisodeMeta&) const = default;
};

// "season:episode" (decimal, no leading zeros) to the episode's metadata.
using EpisodeMetaMap = std::map<std::string, EpisodeMeta>;
std::string episodeMetaKey(std::int64_t season, std::int64_t episode);

// A lookup's map and whether every source asked gave an answer.
struct EpisodeMetaAnswer {
  EpisodeMetaMap map;
  bool answered = true;
};

class EpisodeMetaResolver {
 public:
  static base::Task<EpisodeMetaMap> resolve(std::optional<std::int64_t> contentId, std::optional<int> season,
                                            std::string title);
  static void prefetch(std::optional<std::int64_t> contentId, std::optional<int> season, std::string title);
  static std::string _resolutionKey(std::optional<std::int64_t> contentId, std::optional<int> season,
                                    std::string_view title);
  static void _reset();  // tests
};

class BrisaluneEpisodeApi {
 public:
  static base::Task<EpisodeMetaMap> episodeMeta(std::int64_t contentId, std::optional<int> season);
  static base::Task<EpisodeMetaAnswer> _lookup(std::int64_t contentId, std::optional<int> season);
  static EpisodeMetaMap _read(const base::Json& answer);  // throws on a wrong type
  static void _reset();
};

class TvMazeApi {
 public:
  static constexpr std::string_view userAgent = "brisalune-app/1.0";
  static base::Task<EpisodeMetaMap> episodeMeta(std::string title);
  static base::Task<EpisodeMetaAnswer> _lookup(std::string title);
  // The chosen show's object, or none when nothing fits or the title is ambiguous.
  static std::optional<base::Json> _choose(const base::Json& searchAnswer, std::string_view title);
  static std::string _normalise(std::optional<std::string_view> text);
  static std::optional<std::string> _stripHtml(std::optional<std::string_view> html);
  static void _reset();
};

std::optional<std::string> meaningfulEpisodeTitle(std::optional<std::string_view> title);
std::string episodeHeading(std::string_view showTitle, std::string_view label, std::optional<std::string_view> title);

}  // namespace bl
