#pragma once
// The scene game's stage: the still behind the scene, the scene once it is open,
// the play button and the steps that play it up to an open second, and where
// playback pauses.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

struct ClipStageOptions {
  std::string clip;
  std::optional<std::string> still;
  // How much of the scene may be played now.
  std::int64_t openSeconds = 0;
  bool finished = false;
};

// A new key for each puzzle gives it a new stage and engine.
ui::Ref ClipStage(ClipStageOptions o, ui::Key key);

// Where playback stops: playing to a point marks the run once a position before it
// is seen, and the first position at or past it asks for one pause.
class ClipStop {
 public:
  void playTo(std::int64_t seconds) {
    _stopMs = seconds * 1000;
    _running = false;
  }
  // True when the player is to pause now.
  bool onPosition(std::int64_t ms) {
    if (ms < _stopMs) {
      _running = true;
      return false;
    }
    if (!_running) return false;
    _running = false;
    return true;
  }
  std::int64_t stopSeconds() const { return _stopMs / 1000; }

 private:
  std::int64_t _stopMs = 0;
  bool _running = false;
};

}  // namespace bl
