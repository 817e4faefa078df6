/*
 * Gathers a player's readings into one PlaybackState and emits it only when it differs from the
 * last one sent, so repeated notes stay silent.
 */
#include "features/player/player_control.h"

namespace bl {

PlaybackState PlayerControl::state() const {
  return {.positionMs = position(), .durationMs = duration(), .playing = playing(), .rate = rate(), .item = item()};
}

void PlayerControl::publishState() {
  PlaybackState now = state();
  if (_last == now) return;
  _last = now;
  _changed.emit(now);
}

base::Value<PlayerControl*>& PlayerControl::shown() {
  static base::Value<PlayerControl*> face{nullptr};
  return face;
}

}  // namespace bl
