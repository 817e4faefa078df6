// What reaches the stream player screen from the keyboard and the host
// window: chained key seeks, play and pause, the audio cycle, closing; and
// the sleep timer carried over from the player before, which pauses it.
#include <cmath>

#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "core/widgets/app_snack_bar.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/language_codes.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

// A command that matches none of the names does nothing, and once the screen is leaving all are
// dropped. Seeks are in seconds, volume steps in fractions.
void StreamPlayerScreenState::onWindowCommand(const std::string& command) {
  if (_leaving) return;
  if (command == "close") closeFromKey();
  if (command == "playPause") playPauseFromKey();
  if (command == "seekBack") seekFromKey(-10);
  if (command == "seekForward") seekFromKey(10);
  if (command == "jumpBack") seekFromKey(-60);
  if (command == "jumpForward") seekFromKey(60);
  if (command == "volumeUp") _controlsLink.volumeBy(0.05);
  if (command == "volumeDown") _controlsLink.volumeBy(-0.05);
  if (command == "mute") _controlsLink.toggleMute();
  if (command == "cycleSubtitle") cycleSubtitle();
  if (command == "cycleAudio") base::spawn(cycleAudio());
  if (command == "shortcuts") base::spawn(showShortcuts());
}

void StreamPlayerScreenState::closeFromKey() { leave(exitWith("back")); }

void StreamPlayerScreenState::playPauseFromKey() {
  _controlsLink.wake();
  viewerPlayPause();
}

// Only moves the pending target; the engine is not asked until the timer fires. Three presses of
// 10 s, 200 ms apart, end in one seek 30 s ahead.
void StreamPlayerScreenState::seekFromKey(int seconds) {
  _controlsLink.wake();
  if (!_video || _video->duration() <= 0) return;
  _keySeekTarget = chainedSeekTarget(_keySeekTarget, _video->position(), seconds, _video->duration());
  armKeySeek();
}

// Replaces a pending target instead of adding to it: 0.25 of 7,200,000 ms gives 1,800,000.
void StreamPlayerScreenState::seekToFraction(double fraction) {
  _controlsLink.wake();
  if (!_video || _video->duration() <= 0) return;
  _keySeekTarget = std::llround(double(_video->duration()) * fraction);
  armKeySeek();
}

void StreamPlayerScreenState::armKeySeek() {
  // Presses within 480 ms of each other add up to one seek.
  _keySeekTimer = base::Timer::once(480, [this] {
    // Emptying the target ends the chain, so the next press starts a new one.
    const std::optional<std::int64_t> target = std::exchange(_keySeekTarget, std::nullopt);
    // The video or the screen may have gone during the wait.
    if (!_video || !target || !mounted()) return;
    engineCall(_video->seekSafely(*target));
    readerSeeked(*target);
  });
}

// Brings the screen's own state to the new position without waiting for the engine to get there.
void StreamPlayerScreenState::readerSeeked(std::int64_t positionMs) {
  if (_party.viewerSeeked) _party.viewerSeeked(positionMs, "bar");
  _seekTarget.reset();
  _reach.seekedTo(positionMs);
  _position = positionMs;
  _positionAtMs = base::clock().nowMs();
  paintCues();
  if (args().onSeek) args().onSeek(positionMs);
}

void StreamPlayerScreenState::onPipMode(bool on) {
  if (mounted() && on != _inPip) setState([&] { _inPip = on; });
}

base::Task<> StreamPlayerScreenState::exitPip() {
  try {
    auto leaving = MacWindow::exitPip();
    co_await leaving;
  } catch (...) {
  }
}

base::Task<> StreamPlayerScreenState::cycleAudio() {
  _controlsLink.wake();
  if (!_video || _video->tracks.audios.size() < 2) co_return;
  const std::vector<NativeTrack>& audios = _video->tracks.audios;
  std::size_t next = 0;
  // Wraps after the last track: with three, index 2 leads to 0. With none selected, next stays 0.
  for (std::size_t i = 0; i < audios.size(); ++i) {
    if (audios[i].selected) next = (i + 1) % audios.size();
  }
  auto choosing = chooseAudio(audios[next]);
  co_await choosing;
}

base::Task<> StreamPlayerScreenState::chooseAudio(NativeTrack track) {
  if (!_video) co_return;
  // Keeps this engine alive across the await, even if the screen drops or replaces _video
  // meanwhile.
  std::shared_ptr<NativeVideo> engine = _video;
  try {
    auto selecting = engine->selectAudio(track.index);
    co_await selecting;
  } catch (...) {
    // A track that could not be selected is not remembered for the title.
    co_return;
  }
  const std::optional<std::string> language = canonicalLanguage(track.language);
  if (language && args().contentId) {
    auto saving = AudioTitleMemory::save(*args().contentId, *language);
    co_await saving;
  }
}

void StreamPlayerScreenState::resumeSleep() {
  const std::optional<ArmedSleepTimer>& carried = args().sleep;
  if (!carried) return;
  _sleep = carried;
  // A timer without a deadline stays armed, but there is no moment to schedule.
  if (!carried->deadlineMs) return;
  // A deadline that passed between the two players gives 0, not a negative wait, so the timer
  // fires at once.
  const std::int64_t left = std::max<std::int64_t>(0, *carried->deadlineMs - base::clock().nowMs());
  _sleepTimer = base::Timer::once(left, [this] { sleepFired(); });
}

void StreamPlayerScreenState::sleepFired() {
  if (!mounted() || _leaving || !_sleep) return;
  // Before any picture the timer waits for the first frame.
  if (!_started) {
    // _sleep is left set, so the choice is still there when the timer is taken up again.
    _sleepPending = true;
    return;
  }
  _sleepPending = false;
  _sleepTimer.cancel();
  // Copied before the reset below, because the message still needs it.
  const SleepTimerChoice choice = _sleep->choice;
  setState([&] { _sleep.reset(); });
  // Read before pausing; afterwards it could no longer tell whether there was progress to flush.
  const bool wasPlaying = _video && _video->playing();
  if (_video) engineCall(_video->pause());
  if (wasPlaying) flushProgress();
  showAppSnackBar(context(), tr("Sleep timer"),
                  {.detail = sleepTimerDetail(choice, args().series.has_value(), wasPlaying)});
}

}  // namespace bl
