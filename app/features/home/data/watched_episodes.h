#pragma once
// The device's watched-episode marks, per title, under "bl:watched-episodes:v1".
// A mark names its episode by place (season key and index) and, when the label
// reads like "S01E03", by its numbers, so it also shows on another variant of
// the season. Reads answer from memory at once; changes write the whole map.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"

namespace bl {

struct EpisodeNumbers {
  int season = 0;
  int episode = 0;
  bool operator==(const EpisodeNumbers&) const = default;
};

// "S02E05", " s2 e5 " and "s02e005" read as season 2, episode 5.
std::optional<EpisodeNumbers> episodeNumbersOf(const std::optional<std::string>& label);

struct WatchedEpisode {
  std::string seasonKey;
  std::int64_t episodeIndex = 0;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;

  base::Json toJson() const;
  // None unless an object with a non-empty "seasonKey" and an "episodeIndex" of 0 or more.
  static std::optional<WatchedEpisode> fromJson(const base::Json& j);
  static WatchedEpisode finished(std::string seasonKey, std::int64_t episodeIndex,
                                 const std::optional<std::string>& label);
  bool sameRowAs(const WatchedEpisode& o) const { return seasonKey == o.seasonKey && episodeIndex == o.episodeIndex; }
  bool operator==(const WatchedEpisode&) const = default;
};

using WatchedRows = std::vector<WatchedEpisode>;

bool episodeIsWatched(const WatchedRows& rows, std::int64_t episodeIndex, const std::optional<std::string>& label,
                      const std::string& seasonKey);
// base, then each extra row not already there; the last 2000 stay.
WatchedRows mergeWatchedEpisodes(const WatchedRows& base, const WatchedRows& extra);

// One episode of a season as the guides list it.
struct GuideEpisode {
  std::int64_t index = 0;
  std::optional<std::string> label;
};

// What setSeason changed, for undoSeason.
struct SeasonChange {
  WatchedRows added;
  WatchedRows removed;
};

class WatchedEpisodes : public base::Notifier {
 public:
  static constexpr const char* kKey = "bl:watched-episodes:v1";
  static constexpr std::size_t kMaxTitles = 60;
  static constexpr std::size_t kMaxRows = 2000;

  static WatchedEpisodes& instance();
  static void resetForTest();

  // The first call starts the one read of the stored marks; every call awaits it.
  base::Task<void> load();
  // True when a row was added.
  base::Task<bool> mark(std::int64_t contentId, std::int64_t episodeIndex, std::optional<std::string> label,
                        std::string seasonKey);
  // True when a row was removed.
  base::Task<bool> unmark(std::int64_t contentId, std::int64_t episodeIndex, std::optional<std::string> label,
                          std::string seasonKey);
  bool isWatched(std::int64_t contentId, const std::string& seasonKey, std::int64_t episodeIndex,
                 const std::optional<std::string>& label) const;
  bool isSeasonWatched(std::int64_t contentId, const std::string& seasonKey,
                       const std::vector<GuideEpisode>& episodes) const;
  std::optional<double> progressOrWatched(std::optional<double> progress, std::int64_t contentId,
                                          const std::string& seasonKey, std::int64_t episodeIndex,
                                          const std::optional<std::string>& label) const;
  // None when nothing changed.
  base::Task<std::optional<SeasonChange>> setSeason(std::int64_t contentId, std::vector<GuideEpisode> episodes,
                                                    std::string seasonKey, bool watched);
  base::Task<void> undoSeason(std::int64_t contentId, SeasonChange change);
  base::Task<void> replaceRemote(std::int64_t contentId, WatchedRows rows);
  base::Task<void> mergeRemote(std::int64_t contentId, WatchedRows rows);
  // Empties the marks and the stored copy for the rest of the process. Never fails.
  static base::Task<void> clearLocal();

  // The title's rows (empty when none).
  const WatchedRows& rows(std::int64_t contentId) const;
  std::vector<std::int64_t> titles() const;

 private:
  WatchedEpisodes() = default;

  base::Task<void> _read();
  base::Task<void> _clear();
  // Sets the title's rows and moves it to the end; the oldest titles past 60 go.
  void _put(std::int64_t contentId, WatchedRows rows);
  void _write();

  std::vector<std::pair<std::int64_t, WatchedRows>> _byTitle;  // written longest ago first
  bool _readStarted = false;
  base::Event _readDone;
  // Raised by every clear, so a read that finishes afterwards is dropped.
  std::int64_t _generation = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
