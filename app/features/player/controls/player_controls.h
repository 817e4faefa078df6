#pragma once
// The controls both player screens lay over the picture: top bar, transport,
// scrub bar with its clocks, action row with the volume bar, the lock, and the
// auto-hide. They read playback from a ControlsSource over the given player
// and call back into the screen; a control whose callback is absent is left out.
//
//   PlayerControls({.player = &player, .title = heading, .onBack = close,
//                   .onPlayPause = toggle, .link = &link, ...})

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/observe/value.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/stream_markers.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace platform::video {
class Player;
}

namespace bl {

class ControlsSource;
class DesktopControlsLink;

struct PlayerControlsOptions {
  platform::video::Player* player = nullptr;
  // The screen shows its own hand-over picture: no buffering ring, no busy play button.
  bool switching = false;
  std::optional<StreamMarkers> markers;
  std::string title;
  std::function<void()> onBack;
  std::function<void()> onDetails;
  std::function<void()> onPlayPause;
  std::optional<std::string> qualityLabel;
  std::function<void()> onQuality;
  std::function<void()> onSubtitles;
  std::function<void()> onAudio;
  std::function<void()> onSpeed;
  std::string fitLabel;
  std::function<void()> onFit;
  std::optional<std::string> fitDetail;
  std::function<void()> onEpisodes;
  std::function<void()> onNextEpisode;
  std::function<void()> onPrevEpisode;
  std::function<void(std::int64_t targetMs)> onSeeked;
  std::function<void()> onPip;
  std::function<void(bool shown)> onChromeChanged;
  double rate = 1;
  std::function<void()> onToggleFullscreen;
  std::function<bool()> isFullscreen;
  std::function<void()> onShortcuts;
  DesktopControlsLink* link = nullptr;
  bool hideWhenSmall = true;
  std::function<void()> onSleepTimer;
  std::optional<ArmedSleepTimer> sleepTimer;
  std::function<void(bool held)> onHoldSpeed;
  // The stream player screen's engine: when given, the source instead of player.
  ControlsSource* video = nullptr;
  // A frame preview for a time, shown over the scrub bar; absent: none.
  std::function<ui::Ref(std::int64_t atMs)> thumbnailFor;
  std::function<void()> onPlayOnTv;
  // The screen's own lock; absent: the controls keep theirs.
  base::Value<bool>* lock = nullptr;
};

class PlayerControls : public ui::StatefulView {
 public:
  explicit PlayerControls(PlayerControlsOptions o) : options(std::move(o)) {}
  const PlayerControlsOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref PlayerControlsView(PlayerControlsOptions o);

// Layout metrics of the player area that the screens share.
struct PlayerControlMetrics {
  static constexpr double kTopBarHeight = 58;
  // A player area under 300 high.
  static bool strip(ui::Size size) { return size.height < 300; }
  // Where the centred transport row sits.
  static ui::Insets transportBand(ui::Size size) { return strip(size) ? ui::Insets{0, 58, 0, 78} : ui::Insets{}; }
  // What keeps the controls clear of the system's edge gestures beyond the
  // safe area; a desktop window has none.
  static ui::Insets gestureClearance(ui::Context&) { return ui::Insets{}; }
};

// "2x", "1.5x", "1.25x", "0.75x": two decimals without trailing zeros.
std::string rateLabel(double rate);
bool isNormalRate(double rate);

// The wall-clock minute (ms since the epoch, seconds dropped) at which playback
// ends at this rate; none with less than a minute left or no duration or rate.
std::optional<std::int64_t> playbackEndsAt(std::int64_t nowWallMs, std::int64_t positionMs, std::int64_t durationMs,
                                           double rate);

}  // namespace bl
