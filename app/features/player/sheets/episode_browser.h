#pragma once
// The full-window page in which the viewer picks another episode of the
// playing series: the seasons (a rail on the desktop layout, a chip that opens
// the season overlay otherwise), one season's episodes as cards with their
// progress and watched marks, marking an episode or a season watched, and the
// download of an episode. It plays nothing: the opener acts on the pick.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/file_ref.h"
#include "core/api/premium_stream_api.h"
#include "features/player/data/episode_meta.h"
#include "ui/view.h"

namespace bl {

struct EpisodeBrowserInput {
  std::string seriesTitle;
  SeriesCatalogue catalogue;
  std::int64_t contentId = 0;
  // Answers from the opener's loaded seasons, else asks the service.
  std::function<base::Task<std::vector<StreamEpisode>>(std::string seasonKey)> loadSeason;
  std::size_t playingIndex = 0;
  std::string playingSeasonKey;
  std::string firstSeasonKey;
};

struct EpisodePick {
  std::size_t index = 0;
  std::string seasonKey;
};

base::Task<std::optional<EpisodePick>> showEpisodeBrowser(ui::Context& cx, EpisodeBrowserInput input);

// What the download button asks of the download engine, which sits above the player.
struct EpisodeDownloadAsk {
  FileRef file;
  std::int64_t contentId = 0;
  std::optional<std::string> posterUrl;
  std::string seriesTitle;
  std::optional<std::string> episodeLabel;
};
struct EpisodeDownloadAnswer {
  std::optional<std::string> id;
  std::optional<std::string> message;
};
class EpisodeBrowserHooks {
 public:
  static inline base::Slot<base::Task<bool>(std::string fileName, std::int64_t sizeBytes, std::string seriesTitle)>
      isOnDevice{"EpisodeBrowserHooks.isOnDevice"};
  // True when the download may start (asks only on a metered network).
  static inline base::Slot<base::Task<bool>(ui::Context* cx, std::function<bool()> alive, std::int64_t bytes)>
      confirmMeteredStart{
          "EpisodeBrowserHooks.confirmMeteredStart",
          [](ui::Context*, std::function<bool()>, std::int64_t) -> base::Task<bool> { co_return true; }};
  static inline base::Slot<base::Task<EpisodeDownloadAnswer>(EpisodeDownloadAsk ask)> start{
      "EpisodeBrowserHooks.start"};
};

// The card's rules, plain.
inline constexpr double kEpisodeStep = 342;  // a card and its gap in the row, and a grid column
int episodeGridColumns(double width);
double episodeFrameHeight(bool synopsisFree);
// The heading: "3. Pilot", or the title alone when it is "Episode 3".
std::string episodeHeading(std::int64_t number, const std::string& title);
// Where the page opens: the playing episode's line, none when it does not scroll.
std::optional<double> playingEpisodeOffset(bool desktop, std::size_t playingIndex, std::size_t count, int columns,
                                           bool synopsisFree);

}  // namespace bl
