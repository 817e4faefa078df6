#pragma once
// The one way into the full player screen: openPlayer runs inside the launch
// gate, enters native full screen, pushes the screen on the root navigator
// and reopens it for as long as it closes asking to be relaunched (software
// decoding, the other engine, another app). It completes when the last
// screen has closed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/player/data/local_copy_record.h"
#include "features/player/launch/launch_services.h"
#include "features/player/screen/player_screen.h"

namespace ui {
class NavigatorState;
}

namespace bl {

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
  std::optional<PartialDownload> localPartial;
  bool recordProgress = true;
  std::optional<std::string> handoffMarker;
  std::function<base::Task<std::optional<HandoffItem>>(std::optional<std::string> marker)> onEnded;
  std::function<void(const std::string& seasonKey, const std::vector<StreamEpisode>&, std::size_t index)> hlsEpisode;
  // Run with the root navigator when the screen closed without a relaunch.
  std::function<void(ui::NavigatorState&)> handingOver;
};

// Runs as a nested launch, asks the gate before showing the screen and
// completes when the screen has closed, after any relaunches.
base::Task<> openPlayer(LaunchView view, OpenPlayerArgs args);

// A finished download played from the device, its picture else fallbackArt; progress is recorded.
OpenPlayerArgs localCopyArgs(const LocalCopy& copy, std::optional<std::string> fallbackArt);

// The configuration of the first screen of a launch, or of the screen that a relaunch reopens.
PlayerScreenConfig playerConfigFor(const OpenPlayerArgs& args, const std::optional<PlayerRelaunch>& relaunch);

class PlayerPageHooks {
 public:
  // Shows the screen and completes with its relaunch request (none when it
  // simply closed). Empty: pushes the player screen on the root navigator.
  static base::Slot<base::Task<std::optional<PlayerRelaunch>>(LaunchView, PlayerScreenConfig)> present;
  // The cannot-play sheet for a local file (a later feature); empty: logged.
  static base::Slot<base::Task<>(LaunchView, std::string path, std::string title)> showCannotPlay;
};

}  // namespace bl
