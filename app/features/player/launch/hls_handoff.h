#pragma once
// The step between a launch and a player screen. It first offers the title to
// the HLS stream player; this build offers no HLS stream for a launch, so
// start() answers false and the launch opens the file player. Also here: the
// season and episode numbers of a stream episode, and the heartbeat that keeps
// a short-lived HLS link alive.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "features/player/launch/launch_services.h"
#include "features/player/launch/open_player.h"
#include "features/player/native_video.h"

namespace bl {

using EpisodePlace = std::pair<std::int64_t, std::int64_t>;  // season, episode

struct HlsTarget {
  LaunchView view;
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> posterUrl;
  std::optional<SeriesPlayback> series;
  std::vector<StreamOption> options;
  bool startOver = false;
  std::optional<std::int64_t> linkKbps;

  HlsTarget withContext(LaunchView v) const;
  HlsTarget withSeries(SeriesPlayback s) const;
  std::optional<EpisodePlace> place() const;
};

class HlsHandoff {
 public:
  // Always false here: no HLS stream is offered for a launch.
  static base::Task<bool> start(const HlsTarget& target);
  // Completes when the player screen has closed.
  static base::Task<> openFilePlayer(HlsTarget target, bool startOver);
};

std::optional<EpisodePlace> seasonEpisodeOfLabel(const std::string& label);
std::optional<EpisodePlace> streamPlaceOf(const StreamEpisode& episode);
EpisodePlace episodePlace(const SeriesCatalogue& catalogue, const std::string& seasonKey, const StreamEpisode& episode,
                          std::size_t index);
// (position − offset) × 1000, rounded, never below 0.
std::int64_t streamStartMs(std::int64_t positionSeconds, double offsetSeconds);
// ms ÷ 1000 + offset, rounded.
std::int64_t fileSeconds(std::int64_t ms, double offsetSeconds);

using EpisodeLoader = std::function<base::Task<std::vector<StreamEpisode>>(std::string seasonKey)>;
// Where a stream player's exit leads in the series: the next or previous
// episode (across seasons), a picked one, or none.
base::Task<std::optional<SeriesPlayback>> stepSeries(SeriesPlayback series, StreamPlayerExit exit,
                                                     EpisodeLoader loader);

// The heartbeat of a stream player screen on a short-lived HLS link: every
// 120 s one beat, at most one in flight; newer links it answers are noted.
class HlsBeat {
 public:
  static constexpr std::int64_t kDefaultIntervalMs = 120'000;

  HlsBeat(std::int64_t contentId, std::string base, std::optional<std::int64_t> season,
          std::optional<std::int64_t> episode);
  ~HlsBeat() { stop(); }
  void start();
  base::Task<> beat();
  void stop();

 private:
  struct Flight;
  base::Task<> send(std::shared_ptr<Flight> flight);

  std::int64_t _contentId;
  std::string _base;
  std::optional<std::int64_t> _season, _episode;
  base::Timer _timer;
  std::shared_ptr<Flight> _inFlight;
  std::shared_ptr<bool> _stopped = std::make_shared<bool>(false);
};

}  // namespace bl
