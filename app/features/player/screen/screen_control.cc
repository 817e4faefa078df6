// The screen's control face: what plays and where, and the commands a watch
// party or a TV remote steers it with, each as the viewer's own press.
#include <cstdlib>

#include "base/async/event.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

std::int64_t PlayerScreenState::position() const { return _player->state().position; }

std::int64_t PlayerScreenState::duration() const { return _player->state().duration; }

bool PlayerScreenState::playing() const { return _player->state().playing; }

double PlayerScreenState::rate() const { return _rate; }

std::optional<SleepTimerChoice> PlayerScreenState::sleepChoice() const {
  return _sleep ? std::optional(_sleep->choice) : std::nullopt;
}

PlayingItem PlayerScreenState::item() const {
  const EpisodeSteps& steps = _parts->episodes;
  PlayingItem item{.contentId = _contentId, .title = _title, .seasonKey = steps.seasonKey(), .localPath = localPath()};
  if (steps.localRun()) {
    item.episodeIndex = steps.localRun()->index;
  } else if (!steps.season().empty()) {
    item.episodeIndex = steps.index();
  }
  return item;
}

base::Task<bool> PlayerScreenState::seek(std::int64_t positionMs) {
  auto a = alive();
  _parts->noteReaderSeek(positionMs);
  bool landed = false;
  try {
    landed = co_await PlayerLifetime::seekSafely(*_player, positionMs);
  } catch (...) {
    // A player shut for closing seeks nowhere.
  }
  if (!a) co_return landed;
  // The state sent carries the new place: libmpv reports it just after the seek, sometimes after
  // one more report of the old place.
  if (landed) {
    auto moved = std::make_shared<base::Event>();
    base::Subscription listening = _player->stream.position.connect([moved, positionMs](std::int64_t at) {
      if (std::llabs(at - positionMs) < 2'000) moved->set();
    });
    base::Timer limit = base::Timer::once(3'000, [moved] { moved->set(); });
    co_await moved->wait();
    if (!a) co_return landed;
  }
  publishState();
  co_return landed;
}

base::Task<> PlayerScreenState::pause() {
  _userPaused = true;
  try {
    co_await _player->pause();
  } catch (...) {
    // A player shut for closing answers nothing.
  }
}

base::Task<> PlayerScreenState::play() {
  _userPaused = false;
  try {
    co_await _player->play();
  } catch (...) {
  }
}

void PlayerScreenState::_listenForFace() {
  platform::video::Player::Streams& s = _player->stream;
  auto a = alive();
  auto changed = [this, a](auto) {
    if (a) publishState();
  };
  _subs.push_back(s.playing.connect(changed));
  _subs.push_back(s.duration.connect(changed));
  _subs.push_back(s.rate.connect(changed));
}

}  // namespace bl
