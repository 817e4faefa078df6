#pragma once
// The compact controls of the picture-in-picture window, shown only while the
// mouse is over it: close and back to full size, the player's own volume,
// back 10 s / play / forward 10 s, episode steps when there is room, and a
// scrub row. Beneath them the window's surface moves the window and its edges
// and corners resize it, through the host's window channel.
//
//   PipControls({.player = &player, .onClose = close, .onExpand = expand, .label = "S01E05"})

#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace platform::video {
class Player;
}

namespace bl {

class ControlsSource;

struct PipControlsOptions {
  platform::video::Player* player = nullptr;
  // Absent: the controls toggle the player themselves.
  std::function<void()> onPlayPause;
  std::function<void()> onClose;
  std::function<void()> onExpand;
  std::function<void()> onPrevEpisode;
  std::function<void()> onNextEpisode;
  std::optional<std::string> label;
  // The stream player screen's engine: when given, the source instead of player.
  ControlsSource* native = nullptr;
};

class PipControls : public ui::StatefulView {
 public:
  explicit PipControls(PipControlsOptions o) : options(std::move(o)) {}
  const PipControlsOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref PipControlsView(PipControlsOptions o);

// The window's move handle and resize edges around the controls.
ui::Ref PipWindowGrips(ui::Ref controls);

}  // namespace bl
