#pragma once
// What both episode guides of a series' page know and do: the stream
// catalogue with its outcome, the opening season, each season's files and
// metadata (asked once each), the rows with coming-soon episodes, progress and
// watched marks, and the one-at-a-time start of an episode. The guides own one
// and draw it; every answer applies only while its guide is still shown.
//
//   EpisodeGuideModel model({.contentId = 42, .title = "Night Rails"}, [this](auto change) { setState(change); });
//   base::spawn(model.openGuide());

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/premium_stream_api.h"
#include "features/home/data/watched_episodes.h"
#include "features/player/data/episode_meta.h"
#include "features/player/data/episode_meta_matching.h"

namespace bl {

enum class GuideView { loading, failed, empty, locked, premium };

struct GuideTitle {
  std::int64_t contentId = 0;
  std::string title;
  int seasonCount = 0;
  int episodeCount = 0;
};

// "3 seasons · 24 episodes", built in English; none when both counts are below 1.
std::optional<std::string> guideCountLabel(int seasons, int episodes);
// The "<index>@<seasonKey>" of an episode being started.
std::string startingKeyOf(const std::string& seasonKey, std::int64_t index);

class EpisodeGuideModel {
 public:
  // Runs a change of the fields and rebuilds the guide.
  using Change = std::function<void(const std::function<void()>&)>;
  using Play = std::function<base::Task<>(std::string seasonKey, std::int64_t index)>;

  EpisodeGuideModel(GuideTitle title, Change change) : title(std::move(title)), _change(std::move(change)) {}

  // Reads the catalogue and opens a season; also the Retry of the failed view.
  base::Task<> openGuide();
  void loadEpisodes(const std::string& key);
  void loadMeta(std::optional<std::int64_t> season);
  // The premium season choice; unnumbered variants are taken as picked when bestOfUnnumbered is false.
  void pickSeason(const SeasonVariant& variant, bool bestOfUnnumbered = true);
  void pickLockedSeason(int season);
  void retrySeason();
  // Ignored while another episode starts; a failure of onPlay is passed on.
  base::Task<> play(std::string seasonKey, std::int64_t index, Play onPlay);
  // False when the service refused; the store puts its mark back.
  base::Task<bool> setWatched(std::string seasonKey, std::int64_t index, std::optional<std::string> label,
                              bool watched);
  // True without a request while another season save runs.
  base::Task<bool> setSeasonWatched(std::string seasonKey, std::vector<GuideEpisode> episodes, bool watched);

  std::optional<SeasonVariant> currentVariant() const;
  // The chosen season's files, none while they load.
  const std::vector<StreamEpisode>* currentEpisodes() const;
  // The chosen season's rows: files with the season's coming-soon episodes placed among them.
  std::vector<EpisodeGuideRow> rows() const;
  // The number a file row shows; none counts the row's index + 1.
  std::optional<std::int64_t> fileNumber(std::size_t index, bool hasSoonRows) const;
  std::optional<EpisodeMeta> metaFor(std::size_t index) const;
  std::optional<double> progressFor(const std::string& seasonKey, std::int64_t index,
                                    const std::optional<std::string>& label) const;
  bool isWatched(const std::string& seasonKey, std::int64_t index, const std::optional<std::string>& label) const;
  // Watched, or at least 95 % seen.
  bool isDone(const std::string& seasonKey, std::int64_t index, const std::optional<std::string>& label) const;
  std::vector<GuideEpisode> seasonEpisodes() const;
  // The locked view's season's metadata, by episode number.
  std::vector<EpisodeMeta> lockedEpisodes() const;
  // 1 to the season count and every season in the metadata, ascending.
  std::vector<int> lockedSeasons() const;
  std::optional<std::string> countLabel() const { return guideCountLabel(title.seasonCount, title.episodeCount); }

  const GuideTitle title;
  std::optional<GuideView> view;
  std::shared_ptr<SeriesCatalogue> catalogue;
  std::optional<std::string> seasonKey;
  int lockedSeason = 1;
  std::map<std::string, std::vector<StreamEpisode>> episodesBySeason;
  std::optional<std::string> failedSeasonKey;
  EpisodeMetaMap meta;
  std::set<std::int64_t> metaAsked, metaEmpty;
  std::optional<std::string> startingKey;
  bool savingSeason = false;

 private:
  std::optional<std::string> openingSeasonKey(const SeriesCatalogue& catalogue) const;
  base::Task<> fetchEpisodes(std::string key);
  base::Task<> fetchMeta(std::int64_t season);

  Change _change;
  base::AliveFlag _alive;
};

}  // namespace bl
