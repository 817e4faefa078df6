#pragma once
// The service's subtitle files for the download folder: one subtitle as WebVTT
// text, and a zip of a whole season's subtitles that the service builds on
// request and that is saved into the series folder. Failures come back as
// values, never as errors.
//
//   SeasonZipSaved saved = co_await saveSeasonSubtitleZip({.contentId = 42, .title = "Show",
//                                                         .season = 1, .languages = {"eng"}});

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/player/data/catalogue_subtitles.h"

namespace bl {

enum class SubtitleFetchFailure { unavailable, dailyLimit, signedOut, premiumRequired, extracting, extractLimit };

// The library's subtitle tracks of a title: its film's and each episode's.
struct SubtitleEpisode {
  std::int64_t season = 0;
  std::int64_t episode = 0;
  std::vector<CatalogueSubTrack> tracks;
};

struct SubtitleListing {
  std::vector<CatalogueSubTrack> movie;
  std::vector<SubtitleEpisode> episodes;
  static SubtitleListing fromJson(const base::Json& reply);
  // Each episode's tracks under its label ("S01E02"); of two episodes with one label, the later.
  std::map<std::string, std::vector<CatalogueSubTrack>> byEpisodeLabel() const;
};

// One of a film's further subtitles, from one of the service's releases or from OpenSubtitles.
struct CatalogSubtitle {
  std::string key;
  std::string source;  // "release" or "opensubtitles"
  std::string language;
  std::string label;
  std::optional<std::string> release;  // the release's file name
  bool hearingImpaired = false;
  bool machineTranslated = false;
  bool forced = false;
  std::optional<std::string> resolution;

  bool fromRelease() const { return source == "release"; }
  // The rows of a reply's "rows"; a row that breaks the rules of its kind empties the whole list.
  static std::vector<CatalogSubtitle> rowsOf(const base::Json& reply);
};

struct SubtitleFetch {
  std::optional<std::string> vtt;
  std::optional<SubtitleFetchFailure> failure;
};

struct SeasonZipFetch {
  std::optional<std::string> bytes;
  std::string name;
  std::optional<SubtitleFetchFailure> failure;
};

struct SeasonZipAsk {
  std::int64_t contentId = 0;
  std::string audio;
  std::optional<std::vector<int>> episodes;
  std::vector<std::string> languages;
  int quality = 0;
  int season = 0;
};

struct SeasonZipOptions {
  std::int64_t contentId = 0;
  std::optional<std::string> title;
  int season = 0;
  std::vector<std::string> languages;
  std::optional<int> quality;
  std::string audio;
  std::optional<std::vector<int>> episodes;
  std::vector<std::string> namedAfter;  // episode labels whose local file names tell the height
};

struct SeasonZipSaved {
  std::optional<SubtitleFetchFailure> failure;
  std::optional<std::string> path;
};

class SubtitleDownloadApi {
 public:
  // None on any failure.
  static base::Task<std::optional<SubtitleListing>> list(std::int64_t contentId);
  // The releases' rows, then OpenSubtitles' (both asked at once); a failed half gives no rows.
  static base::Task<std::vector<CatalogSubtitle>> more(std::int64_t contentId);
  static base::Task<SubtitleFetch> fetchVtt(std::int64_t contentId, std::string path,
                                            std::optional<std::string> language);
  // The archive itself comes from our own host only, without the session's cookies.
  static base::Task<SeasonZipFetch> seasonZip(SeasonZipAsk ask);
  // The height in a stem ending ".<3 or 4 digits>p.QELVO"; 0 otherwise.
  static int seasonZipHeightOf(std::string_view stem);

  // Limits of the archive's own download.
  static constexpr std::int64_t kConnectMs = 10'000;
  static constexpr std::int64_t kHeadMs = 60'000;
  static constexpr std::int64_t kBodyIdleMs = 60'000;
};

base::Task<SeasonZipSaved> saveSeasonSubtitleZip(SeasonZipOptions options);

}  // namespace bl
