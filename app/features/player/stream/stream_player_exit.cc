// The one way out of the stream player screen: the exit record, the leave
// that hands the last position on and pops the route once, the first-frame
// watchdog, and what a trip to the background changes.
#include "features/player/launch/hls_handoff.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

StreamPlayerExit StreamPlayerScreenState::exitWith(std::string reason, std::optional<std::string> error) {
  return StreamPlayerExit{.reason = std::move(reason),
                          .positionMs = _video ? _video->position() : 0,
                          .durationMs = _video ? _video->duration() : 0,
                          .error = std::move(error),
                          .firstFrame = _started,
                          .sleep = _sleep};
}

void StreamPlayerScreenState::flushProgress() {
  if (_video && _video->duration() > 0 && args().onProgress) args().onProgress(_video->position(), _video->duration());
}

void StreamPlayerScreenState::leave(StreamPlayerExit exit) {
  if (_leaving || !mounted()) return;
  _leaving = true;
  flushProgress();
  ui::ViewRoute* mine = ui::ViewRoute::of(context());
  ui::NavigatorState* nav = ui::Navigator::maybeOf(context());
  // Another navigation is already taking the screen away.
  if (!mine || !nav || !mine->isActive()) return;
  nav->popUntil([mine](const ui::Route& route) { return &route == mine; });
  nav->pop(std::any(std::move(exit)));
}

void StreamPlayerScreenState::watchFirstFrame() {
  _firstFrameTimer = base::Timer::once(args().firstFrameLimitMs, [this] {
    if (!_started) leave(exitWith("failed", "no_first_frame"));
  });
}

void StreamPlayerScreenState::onLifecycle(ui::AppLifecycle state) {
  if (state == ui::AppLifecycle::resumed && _beat) base::spawn(_beat->beat());
  if (!_video) return;
  if (state == ui::AppLifecycle::hidden) {
    engineCall(_video->pause());
    _firstFrameTimer.cancel();
    flushProgress();
  } else if (state == ui::AppLifecycle::resumed && !_started && !_leaving) {
    // A screen that already showed a picture stays paused on its return.
    engineCall(_video->play());
    watchFirstFrame();
  }
}

}  // namespace bl
