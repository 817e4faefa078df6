#pragma once
// The full player screen: one libmpv player that plays a premium stream, a
// download, a partly downloaded file or an outside file, and everything it is
// given and hands back. openPlayer (open_player.h) pushes it; a screen that
// must be reopened on a fresh player closes with a PlayerRelaunch.
//
//   auto route = playerRoute(config);            // 160 ms fade, always dark
//   auto relaunch = co_await nav.stack().pushFor<PlayerRelaunch>(route);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/premium_stream_api.h"
#include "features/download/data/partial_download.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/stream_option.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

// The series context a launch hands the player.
struct SeriesPlayback {
  std::shared_ptr<const SeriesCatalogue> catalogue;
  std::string seasonKey;
  std::vector<StreamEpisode> episodes;
  std::size_t index = 0;

  const StreamEpisode& episode() const { return episodes.at(index); }
};

// What another engine records progress with for a local file.
struct LocalProgress {
  std::int64_t contentId = 0;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> posterUrl;
  std::optional<std::string> seasonKey;
  std::string title;
};

// What a closing screen hands back so that the title reopens on a fresh player.
struct PlayerRelaunch {
  std::optional<std::int64_t> atMs;
  std::optional<SeriesPlayback> series;
  bool softwareDecode = false;
  bool otherEngine = false;
  bool otherApp = false;
  bool hung = false;
  std::optional<std::string> localPath;
  std::optional<LocalEpisodeRun> localRun;
  std::optional<std::string> localEpisodeId;
  std::optional<LocalProgress> localProgress;
};

// The next title an onEnded callback hands the screen.
struct HandoffItem {
  std::optional<std::int64_t> contentId;
  std::string title;
  std::optional<std::string> posterUrl;
  std::optional<SeriesPlayback> series;
  std::optional<std::string> marker;
};

// The screen's configuration, from openPlayer's arguments and a relaunch.
struct PlayerScreenConfig {
  std::optional<std::string> localPath;
  bool localIsSeries = false;
  std::optional<LocalEpisodeRun> localRun;
  std::optional<std::int64_t> localExpectedBytes;
  std::optional<PartialDownload> localPartial;
  std::vector<StreamOption> options;
  std::optional<SeriesPlayback> series;
  std::string title;
  std::optional<std::int64_t> contentId;
  std::optional<std::string> posterUrl;
  bool startOver = false;
  bool recordProgress = true;
  std::optional<std::string> handoffMarker;
  std::function<base::Task<std::optional<HandoffItem>>(std::optional<std::string> marker)> onEnded;
  std::function<void(const std::string& seasonKey, const std::vector<StreamEpisode>&, std::size_t index)> hlsEpisode;
  // Set only by a relaunch.
  std::optional<std::int64_t> atMs;
  bool softwareDecode = false;
};

class PlayerScreen : public ui::StatefulView {
 public:
  explicit PlayerScreen(PlayerScreenConfig c) : config(std::move(c)) {}
  const PlayerScreenConfig config;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The screen's route: fades in and out over 160 ms, drawn always dark, opaque.
std::shared_ptr<ui::PageRoute> playerRoute(PlayerScreenConfig config);

// The libmpv properties of the screen's tuning, in order (software decoding
// and the relay's network time-out change them).
struct TuneInputs {
  bool softwareDecode = false;
  bool dialogueOnly = false;
  std::string subCodepage = "auto";
  bool partial = false;
};
std::vector<std::pair<std::string, std::string>> tuningProperties(const TuneInputs& in);
// The watched rule of both player screens: near the end, with half the title seen.
bool shouldAutoWatch(std::int64_t positionMs, std::int64_t durationMs, std::int64_t seenSeconds);
// The episode is the last of the series' last season.
bool atSeriesEnd(const SeriesCatalogue* catalogue, const StreamEpisode* episode,
                 const std::optional<std::string>& seasonKey);
// Marks the title watched for a signed-in viewer (a series only at its end); failures are ignored.
void markWatchedQuietly(bool atSeriesEnd, std::int64_t contentId, bool isSeries);

// Advertising lines of subtitle files that libmpv drops.
const std::string& subtitleAdFilter();

}  // namespace bl
