#pragma once
// Opening a player for a chosen title, file or stream. The full player screen
// is not here yet: this opener plays the chosen address in a bare libmpv page
// (claiming the stream session for a premium file) that resumes from and
// records into continue watching, so a launch can be tried end to end. It
// takes the arguments the full screen will take.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/premium_stream_api.h"
#include "features/home/data/continue_watching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/stream_option.h"
#include "features/player/launch_services.h"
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

struct OpenPlayerArgs {
  std::optional<std::int64_t> contentId;
  std::optional<std::string> posterUrl;
  std::string title;
  std::vector<StreamOption> options;
  std::optional<SeriesPlayback> series;
  bool startOver = false;
  std::optional<std::string> localPath;
  std::optional<LocalEpisodeRun> localRun;
  bool localIsSeries = false;
  std::optional<std::int64_t> localExpectedBytes;
  bool recordProgress = true;
  // Called with nothing when the screen closed without a relaunch.
  std::function<bool()> handingOver;
  // The local file plays on the native-video engine first (a relaunch asks for it).
  bool otherEngine = false;
  bool softwareDecode = false;
};

// What the bare page plays: an address, or the error shown instead.
struct PlayerPage {
  std::string title;
  std::optional<std::string> address;
  std::optional<std::string> error;
  bool errorOffline = false;
  bool softwareDecode = false;
  std::optional<std::int64_t> startMs;
  // The title and episode whose place the page records; none records nothing.
  std::optional<RecordArgs> progress;
};

// Records where a page is into continue watching: every 10 s once started,
// and whenever asked (the page asks as it closes).
class ProgressRecorder {
 public:
  struct Reading {
    std::int64_t positionMs = 0;
    std::int64_t durationMs = 0;
    // The player played through to the end.
    bool ended = false;
  };
  static constexpr std::int64_t kEveryMs = 10'000;

  // `what` names the title, episode and file; resumeMs is where playback was
  // asked to start (nothing is recorded before the player got there).
  ProgressRecorder(RecordArgs what, std::optional<std::int64_t> resumeMs, std::function<Reading()> read);

  void start();
  void record();

 private:
  RecordArgs _what;
  std::int64_t _resumeAt = 0;  // seconds
  std::function<Reading()> _read;
  base::Timer _tick;
};

// Runs as a nested launch, asks the gate before showing the page and
// completes when the page has closed.
base::Task<> openPlayer(LaunchView view, OpenPlayerArgs args);

class PlayerPageHooks {
 public:
  // Shows the page and completes when it has closed. Empty: pushes the bare
  // libmpv page on the view's navigator.
  static base::Slot<base::Task<>(LaunchView, PlayerPage)> present;
};

// The bare page: the picture of a libmpv player, the "Opening video" text
// until it plays, or the error text.
ui::Ref BarePlayerPage(PlayerPage page);

}  // namespace bl
