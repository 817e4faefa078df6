#pragma once
// Where the full player stands in a series or a run of downloaded episodes,
// and the steps to another episode: next and previous, across a season's edge
// (the neighbouring season asked of the service once and kept), and along a
// local run. It owns that position; the screen lends it the series and does
// the leaving and opening of items through EpisodeHost.
//
//   EpisodeSteps episodes(host);
//   episodes.playSeries(series);            // or episodes.playLocalRun(run)
//   if (episodes.hasNext()) co_await episodes.next();
//   co_await episodes.play("s2", 0);        // a pick from the episode browser

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/screen/player_screen.h"

namespace bl {

// What the episode steps read and ask of their screen. Every call is made on the loop.
class EpisodeHost {
 public:
  virtual ~EpisodeHost() = default;

  // The screen lives and its player is not shut for the app's close.
  virtual bool mounted() const = 0;
  virtual bool isLocal() const = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  // The series that plays (its catalogue), none for a film or a local file.
  virtual const SeriesPlayback* seriesPlaying() const = 0;
  // Next means the queue's next title: the hand-off to it.
  virtual bool hasOnEnded() const = 0;
  virtual base::Task<> handOffToNext() = 0;
  // The screen's route is being left: a step only writes the place.
  virtual bool routeLeaving() const = 0;
  virtual void recordPlace() = 0;
  // A series episode was chosen to play next (before the old one is left).
  virtual void episodeChosen(const std::string& seasonKey, const std::vector<StreamEpisode>& season,
                             std::size_t index) = 0;
  // Leaves the playing item for the step's (its place written first); local: a file of the run.
  virtual void leaveForStep(bool local) = 0;
  // Opens the item the position now names.
  virtual base::Task<> openStep(bool local) = 0;
  // The state changed: rebuild.
  virtual void changed() = 0;
};

class EpisodeSteps {
 public:
  explicit EpisodeSteps(EpisodeHost& host) : _host(host) {}
  EpisodeSteps(const EpisodeSteps&) = delete;
  EpisodeSteps& operator=(const EpisodeSteps&) = delete;

  // ---- the position
  // A series starts (or another title's series after a hand-off): the kept seasons are forgotten.
  void playSeries(const std::optional<SeriesPlayback>& series);
  void playLocalRun(std::optional<LocalEpisodeRun> run) { _localRun = std::move(run); }
  const std::optional<std::string>& seasonKey() const { return _seasonKey; }
  const std::vector<StreamEpisode>& season() const { return _episodes; }
  std::size_t index() const { return _episodeIndex; }
  const StreamEpisode* episode() const;
  // A season's episodes as kept, none before they were asked for.
  const std::vector<StreamEpisode>* keptSeason(const std::string& key) const;
  void keepSeason(std::string key, std::vector<StreamEpisode> episodes);
  // The same episode in another variant of its season (a quality switch to it).
  void moveToVariant(const std::string& key, std::int64_t channelId, std::int64_t messageId);
  const std::optional<LocalEpisodeRun>& localRun() const { return _localRun; }
  // The playing file of the run, and its label and its place in a series when the label tells it.
  const LocalEpisode* localEpisode() const;
  std::optional<std::string> localLabel() const;
  std::optional<LocalEpisodeIdentity> localIdentity() const;
  std::optional<SeasonVariantView> seasonNeighbour(int step) const;

  // ---- the steps
  bool hasNext() const;
  bool hasPrev() const;
  base::Task<> next();
  base::Task<> prev();
  // The episode at index of the kept season (nothing when it is not kept or already plays).
  base::Task<> play(std::string seasonKey, std::size_t index);
  // The season's episodes, kept after the first ask; a failed ask reaches the caller.
  base::Task<std::vector<StreamEpisode>> loadSeason(std::string seasonKey);

  // ---- the end of an item
  // The next step comes from the next-episode pill or the end card.
  void noteSteppingNext() { _steppingNext = true; }
  // The playing item was reached by a step to the next one.
  bool arrivedByNext() const { return _arrivedByNext; }
  // The item ended with a next one to offer.
  bool endedWithNext() const { return _endedWithNext; }
  void setEndedWithNext(bool on);

 private:
  base::Task<> playAcrossSeason(int step);
  base::Task<> stepLocalRun(int step);
  // Starts a step: the end card goes, and the step remembers whether it was a next.
  void beginStep();

  EpisodeHost& _host;
  std::optional<std::string> _seasonKey;
  std::vector<StreamEpisode> _episodes;
  std::size_t _episodeIndex = 0;
  std::map<std::string, std::vector<StreamEpisode>> _seasonEpisodes;
  std::optional<LocalEpisodeRun> _localRun;
  bool _steppingNext = false;
  bool _arrivedByNext = false;
  bool _endedWithNext = false;
  base::AliveFlag _alive;
};

}  // namespace bl
