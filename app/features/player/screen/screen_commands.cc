// The screen's commands: the window host's player messages, key seeks that
// chain and go out once 480 ms after the last press, the audio and subtitle
// cycles, full screen and picture-in-picture.
#include <algorithm>
#include <cmath>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

namespace {

constexpr std::int64_t kKeySeekCommitMs = 480;

// Matches by substring in lower case, so a longer codec name such as "hdmv_pgs_subtitle" is caught
// by "pgs".
bool pictureSubtitle(const std::string& codec) {
  std::string c = codec;
  // The character goes through unsigned char because tolower is undefined for negative values
  // other than EOF.
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::tolower(ch); });
  for (const char* picture : {"pgs", "dvd_subtitle", "dvdsub", "vobsub", "dvb_subtitle", "dvbsub", "xsub"}) {
    if (c.find(picture) != std::string::npos) return true;
  }
  return false;
}

// Picks the entry following currentId and wraps at the end: in a list of three, index 2 gives (2 +
// 1) % 3 = 0. An id that is not in the list gives the first entry, and an empty list gives none.
template <typename T>
std::optional<T> after(const std::vector<T>& list, const std::string& currentId) {
  if (list.empty()) return std::nullopt;
  auto it = std::find_if(list.begin(), list.end(), [&](const T& t) { return t.id == currentId; });
  const std::size_t next = it == list.end() ? 0 : (static_cast<std::size_t>(it - list.begin()) + 1) % list.size();
  return list[next];
}

// A track change the player refuses leaves the track it had.
base::Task<> quietly(base::Task<bool> change) {
  try {
    co_await change;
  } catch (...) {
  }
}

}  // namespace

// "no" stays in the cycle, so off is one of its stops, while "auto" and picture subtitles are
// skipped. With rows no, 1 (subrip), 2 (hdmv_pgs_subtitle) and 3 (subrip), the order is no, 1, 3,
// no. If row 2 is the current one, it is missing from the kept list and the cycle restarts at its
// first row.
std::optional<platform::video::SubtitleTrack> nextSubtitleInCycle(
    const std::vector<platform::video::SubtitleTrack>& tracks, const std::string& currentId) {
  std::vector<platform::video::SubtitleTrack> kept;
  for (const auto& t : tracks) {
    if (t.id != "auto" && !pictureSubtitle(t.codec)) kept.push_back(t);
  }
  // With nothing but "no" left, or nothing at all, there is no track to cycle to.
  if (std::none_of(kept.begin(), kept.end(), [](const auto& t) { return t.id != "no"; })) return std::nullopt;
  return after(kept, currentId);
}

// Seek steps are in seconds, 10 for seek and 60 for jump. A command that matches no branch is
// ignored.
void PlayerScreenState::onWindowCommand(const std::string& command) {
  if (command == "close") {
    closePlayer();
  } else if (command == "playPause") {
    _link.wake();
    base::spawn(togglePlayPause());
  } else if (command == "seekBack" || command == "seekForward") {
    seekFromKey(command == "seekBack" ? -10 : 10);
  } else if (command == "jumpBack" || command == "jumpForward") {
    seekFromKey(command == "jumpBack" ? -60 : 60);
  } else if (command == "volumeUp" || command == "volumeDown") {
    _link.volumeBy(command == "volumeUp" ? 0.05 : -0.05);
  } else if (command == "mute") {
    _link.toggleMute();
  } else if (command == "cycleSubtitle") {
    cycleSubtitle();
  } else if (command == "cycleAudio") {
    cycleAudio();
  } else if (command == "shortcuts") {
    base::spawn(showShortcuts());
  }
}

// Does not seek yet: it moves the pending target and restarts the timer, so a burst of presses
// becomes one seek. A file with no known duration takes no key seek.
void PlayerScreenState::seekFromKey(int seconds) {
  const platform::video::PlayerState& s = _player->state();
  if (s.duration <= 0) return;
  _link.wake();
  _pendingKeySeek = chainedSeekTarget(_pendingKeySeek, s.position, seconds, s.duration);
  _keySeekTimer = base::Timer::once(kKeySeekCommitMs, [this] { base::spawn(commitKeySeek()); });
}

void PlayerScreenState::seekToFraction(double fraction) {
  const std::int64_t duration = _player->state().duration;
  if (duration <= 0) return;
  _link.wake();
  _pendingKeySeek = std::llround(double(duration) * std::clamp(fraction, 0.0, 1.0));
  _keySeekTimer = base::Timer::once(kKeySeekCommitMs, [this] { base::spawn(commitKeySeek()); });
}

base::Task<> PlayerScreenState::commitKeySeek() {
  if (!_pendingKeySeek) co_return;
  auto a = alive();
  // Copied because another press may change the pending target while the seek below is awaited.
  const std::int64_t target = *_pendingKeySeek;
  _parts->noteReaderSeek(target);
  try {
    co_await PlayerLifetime::seekSafely(*_player, target);
  } catch (...) {
  }
  // Cleared only if no press moved the target during the seek; a newer target stays for its own
  // timer to commit. The alive flag is tested first, as the member must not be read once the
  // screen is gone.
  if (a && _pendingKeySeek == target) _pendingKeySeek.reset();
}

// Fewer than two real tracks leave nothing to switch to, so the key does nothing. If the selected
// id is not among the real tracks, the cycle starts at the first of them.
void PlayerScreenState::cycleAudio() {
  std::vector<platform::video::AudioTrack> real;
  for (const auto& t : _player->state().tracks.audio) {
    if (t.isReal()) real.push_back(t);
  }
  if (real.size() < 2) return;
  _link.wake();
  std::optional<platform::video::AudioTrack> next = after(real, _player->state().track.audio.id);
  _parts->tracks.noteAudioCycled(next->language);
  // The track is captured by value because the spawned task can outlive this function's locals.
  base::spawn(
      quietly(PlayerLifetime::runSafely([p = _player.get(), track = *next] { return p->setAudioTrack(track); })));
}

// Choosing "no" counts as turning captions off, and that choice is passed on before the player is
// asked to change the track.
void PlayerScreenState::cycleSubtitle() {
  const platform::video::PlayerState& s = _player->state();
  std::optional<platform::video::SubtitleTrack> next = nextSubtitleInCycle(s.tracks.subtitle, s.track.subtitle.id);
  if (!next) return;
  _link.wake();
  const bool off = next->id == "no";
  _parts->tracks.captionsChosen(off);
  base::spawn(
      quietly(PlayerLifetime::runSafely([p = _player.get(), track = *next] { return p->setSubtitleTrack(track); })));
}

base::Task<> PlayerScreenState::setFullscreen(bool on) {
  if (on == _fullscreen) co_return;
  // Set before the window call is awaited, so a second toggle during the change already sees the
  // new value. The check above makes a repeated request do nothing.
  setState([&] { _fullscreen = on; });
  _nativeFullscreen = on;
  try {
    co_await MacWindow::setFullscreen(on);
  } catch (const std::exception& e) {
    base::debugLog("player", std::string("full screen change failed: ") + e.what());
  }
}

void PlayerScreenState::toggleFullscreen() { base::spawn(setFullscreen(!_fullscreen)); }

base::Task<> PlayerScreenState::enterPip() {
  _fullscreen = false;
  co_await MacWindow::enterPip();
}

base::Task<> PlayerScreenState::exitPip() { co_await MacWindow::exitPip(); }

// Replaces whatever was armed; no choice simply disarms. A choice without a duration is stored
// with neither deadline nor timer, so nothing here will fire it.
void PlayerScreenState::armSleep(std::optional<SleepTimerChoice> choice) {
  _sleepTimer.cancel();
  std::optional<ArmedSleepTimer> armed;
  if (choice) {
    armed = ArmedSleepTimer{.choice = *choice};
    if (std::optional<std::int64_t> ms = sleepTimerDurationMs(*choice)) {
      armed->deadlineMs = base::clock().nowMs() + *ms;
      _sleepTimer = base::Timer::once(*ms, [this] { sleepFired(); });
    }
  }
  setState([&] { _sleep = armed; });
}

void PlayerScreenState::sleepFired() {
  if (!mounted()) return;
  _sleepTimer.cancel();
  // This and the playing state are read before the reset and the pause below, which would change
  // both answers.
  const bool atEnd = _sleep && _sleep->choice == SleepTimerChoice::endOfItem;
  const bool wasPlaying = _player->state().playing;
  setState([&] { _sleep.reset(); });
  if (wasPlaying) base::spawn(quietly(PlayerLifetime::runSafely([p = _player.get()] { return p->pause(); })));
  const bool episode = _parts->episodes.localRun().has_value() || _series.has_value();
  // The finished text needs both an end-of-item choice and a player that had already stopped; in
  // every other case the text says playback is paused.
  const std::string detail = atEnd && !wasPlaying ? (episode ? tr("The episode finished.") : tr("The film finished."))
                                                  : tr("Paused. Press play to carry on.");
  _parts->snack(AppSnackKind::info, tr("Sleep timer"), detail);
}

// The chrome may report the same value again; only a real change causes a rebuild.
void PlayerScreenState::onChromeChanged(bool shown) {
  if (mounted() && shown != _chromeShown) setState([&] { _chromeShown = shown; });
}

// Every callback holds a bare this, so the returned set must not be called after the screen is
// destroyed. Coroutines are spawned, so those callbacks return without waiting for the work to
// finish.
DesktopPlayerCallbacks PlayerScreenState::desktopCallbacks() {
  return {
      .isFullscreen = [this] { return _fullscreen; },
      .close = [this] { closePlayer(); },
      .cycleAudio = [this] { cycleAudio(); },
      .cycleSubtitle = [this] { cycleSubtitle(); },
      .exitFullscreen = [this] { base::spawn(setFullscreen(false)); },
      .toggleFullscreen = [this] { toggleFullscreen(); },
      .toggleMute = [this] { _link.toggleMute(); },
      .playPause =
          [this] {
            _link.wake();
            base::spawn(togglePlayPause());
          },
      .seekBy = [this](int s) { seekFromKey(s); },
      .seekToFraction = [this](double f) { seekToFraction(f); },
      .showHelp = [this] { base::spawn(showShortcuts()); },
      .volumeBy = [this](double step) { _link.volumeBy(step); },
  };
}

}  // namespace bl
