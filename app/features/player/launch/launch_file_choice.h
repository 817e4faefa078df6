/*
 * The functions share no state; results are handed on as plain values. The key from
 * seriesLaunchSeason is what seriesLaunchIndex compares with the saved one, so the season has to
 * be settled before the episode. For films, RankInput is the common form into which both ApiFile
 * and StreamCandidate are brought, so that one set of terms ranks them. Missing data is an empty
 * optional and leads to a neutral rank or a fallback.
 */
#pragma once
// How a launch chooses what to play: the season variant and the episode of a
// series, and the order in which a film's files are offered so that the first
// is the best one the viewer's link can carry. All pure rules except
// wantsAmharic and followMovedEpisode.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_file.h"
#include "core/api/premium_stream_api.h"
#include "features/home/data/continue_watching.h"

namespace bl {

std::string episodeFileKey(const StreamEpisode& e);

struct SeasonChoice {
  std::string key;
  bool rekeyed = false;  // found again from a saved episode label
};

// Tries the asked key, the saved key, the saved label and then the best variant. Empty only for a
// catalogue with neither a default season nor variants.
std::optional<SeasonChoice> seriesLaunchSeason(const SeriesCatalogue& catalogue,
                                               const std::optional<std::string>& asked,
                                               const std::optional<std::string>& saved,
                                               const std::optional<std::string>& savedLabel);
std::optional<std::string> seriesRekeyedSeasonKey(const SeriesCatalogue& catalogue,
                                                  const std::optional<std::string>& label);
// Compares only the siblings of the given season. With preferAmharic false the other variants come
// first, which is how englishSeasonKey uses it.
std::optional<std::string> bestVariantKey(const SeriesCatalogue& catalogue,
                                          const std::optional<std::string>& of = std::nullopt,
                                          bool preferAmharic = true);
// Empty when the given season is unknown, is not Amharic, or has no sibling in another language.
std::optional<std::string> englishSeasonKey(const SeriesCatalogue& catalogue, const std::string& key);
std::optional<std::string> amharicSeasonFor(const SeriesCatalogue& catalogue, const std::string& key);
bool isHlsSeasonKey(const std::string& key);
base::Task<bool> wantsAmharic(std::int64_t contentId);
bool resumeIsInExtras(const SeriesCatalogue& catalogue, const std::optional<std::string>& savedKey);
// The label is consulted only when there is no file key.
std::optional<std::size_t> seriesRekeyedEpisodeIndex(const std::vector<StreamEpisode>& episodes,
                                                     const std::optional<std::string>& fileKey,
                                                     const std::optional<std::string>& label);
std::size_t seriesLaunchIndex(std::size_t count, std::optional<std::int64_t> asked,
                              std::optional<std::int64_t> savedIndex, const std::optional<std::string>& savedKey,
                              const std::string& key);
// Brings the saved progress in line with an episode now found at another index or in another file.
// Does nothing when the file key is unchanged.
base::Task<> followMovedEpisode(std::int64_t contentId, ContinueEntry entry, StreamEpisode episode, std::size_t index,
                                std::string key);

// Height classes: 700-999 → 0, 1000-1439 → 1, 400-699 → 2, 1440+ → 3, else 4.
int heightClass(std::optional<int> height);
// "h264" 0, "hevc" 1, other 2, "av1" 3.
int codecClass(const std::optional<std::string>& codec);

// Only filled-in facts count: a missing time gives a neutral fit, and a missing bitrate is worked
// out from size and duration where possible.
struct RankInput {
  std::optional<std::int64_t> durationSeconds;
  bool hasSubtitles = false;
  // The last tie-break. It should differ between the items of one list, or equal items have no
  // order of their own.
  std::int64_t position = 0;
  bool hdr = false;
  std::string name;
  std::optional<std::string> resolution;
  std::optional<std::int64_t> runtimeMinutes;
  std::int64_t sizeBytes = 0;
  std::optional<std::int64_t> bitrateKbps;
  std::optional<std::string> source;
  bool lowTrust = false;
};
// 14 terms, lower first; the last is the position.
std::vector<std::int64_t> streamRankTerms(const RankInput& in);

std::vector<ApiFile> filmStreamOrder(const std::vector<ApiFile>& files, std::optional<std::int64_t> linkKbps,
                                     std::optional<std::int64_t> runtimeMinutes);
// Sorts by rank but takes no account of the link; budgetedCandidates is the step for that.
std::vector<StreamCandidate> rankedCandidates(const std::vector<StreamCandidate>& candidates,
                                              std::optional<std::int64_t> runtimeMinutes);
std::vector<StreamCandidate> budgetedCandidates(const std::vector<StreamCandidate>& ranked,
                                                std::optional<std::int64_t> linkKbps);
std::vector<ApiFile> budgetedFiles(const std::vector<ApiFile>& ranked, std::optional<std::int64_t> linkKbps,
                                   std::optional<std::int64_t> runtimeMinutes);
// Empty means unknown, and the budget step treats that as not fitting.
std::optional<std::int64_t> candidateDemandKbps(const StreamCandidate& c);
std::optional<std::int64_t> fileDemandKbps(std::int64_t sizeBytes, std::optional<std::int64_t> runtimeMinutes);

}  // namespace bl
