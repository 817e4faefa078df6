/*
 * Turns relative button presses and taps into absolute seeks on a ControlsSource. A button press
 * moves a pending target and restarts the commit timer; with no duration yet, the run total is
 * kept until a stream event shows one, or the wait is dropped. A tap computes its target and seeks
 * at once. Starting either kind ends the other, so at most one run total is nonzero. Seeks are
 * coroutines that may outlive the object, hence the alive guards.
 */
#include "features/player/controls/seek_runs.h"

#include <cstdlib>

#include "features/player/controls/desktop_input.h"

namespace bl {

namespace {
// kCommitMs must stay below kRunMs: the run timer clears the pending target, and a commit after
// that would find nothing to send.
constexpr std::int64_t kCommitMs = 480;
constexpr std::int64_t kRunMs = 700;
constexpr std::int64_t kDurationWaitMs = 8000;

std::string twoDigits(std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

std::string formatClock(std::int64_t ms) {
  const std::int64_t total = std::llabs(ms) / 1000;
  // For 3,725,000 ms the total is 3725 s: h = 1, m = 62 - 60 = 2, s = 3725 - 3720 = 5, giving
  // "1:02:05". Part seconds are cut off, not rounded.
  const std::int64_t h = total / 3600, m = total / 60 - 60 * h, s = total - 60 * (total / 60);
  if (h == 0) return std::to_string(m) + ":" + twoDigits(s);
  return std::to_string(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

std::string signedDelta(std::int64_t ms) {
  const std::string sign = ms < 0 ? "-" : "+";
  const std::int64_t s = std::llabs(ms) / 1000;
  if (s > 59) return sign + formatClock(std::llabs(ms));
  return sign + std::to_string(s) + "s";
}

SeekRuns::SeekRuns(ControlsSource& source, Hooks hooks) : _source(source), _hooks(std::move(hooks)) {}

SeekRuns::~SeekRuns() = default;

std::string SeekRuns::flashText() const {
  const int v = flashSeconds();
  return (v > 0 ? "+" : "") + std::to_string(v) + "s";
}

void SeekRuns::_setButtonRun(int v) {
  if (_buttonSeekRun == v) return;
  _buttonSeekRun = v;
  _changes.notify();
}

void SeekRuns::_armButtonRunTimer() {
  _buttonSeekRunTimer = base::Timer::once(kRunMs, [this] {
    // During the wait for a duration the total has to survive, since it is all that remembers the
    // presses.
    if (_waiting) return;
    _buttonSeekTarget.reset();
    _setButtonRun(0);
  });
}

void SeekRuns::fromButton(int seconds) {
  if (_hooks.wake) _hooks.wake();
  _endTapSeekRun();
  // Read before the timer is armed again below, which would make every press look like a
  // continuation.
  const bool continues = _buttonSeekRunTimer.active() || _waiting;
  _buttonSeekRun = continues ? _buttonSeekRun + seconds : seconds;
  _changes.notify();
  _armButtonRunTimer();
  if (_source.duration() > 0) {
    const auto pending = _buttonSeekTarget;
    // Read before _stopButtonSeekWait() clears the flag. After two +10 presses in the wait, a
    // third that finds the duration known uses the whole run, 30, and not just its own 10.
    const bool wasWaiting = _waiting;
    _stopButtonSeekWait();
    // Presses made while the duration was unknown all count.
    const int step = wasWaiting && !pending ? _buttonSeekRun : seconds;
    _buttonSeekTarget = chainedSeekTarget(pending, _source.position(), step, _source.duration());
    _buttonSeekCommit = base::Timer::once(kCommitMs, [this] { base::spawn(_commitButtonSeek()); });
    return;
  }
  _buttonSeekTarget.reset();
  _buttonSeekCommit.cancel();
  if (!_waiting) {
    _waiting = true;
    // Either stream may be the first to fire once the duration reads as known. Connected once per
    // wait, however many presses follow.
    _durationWait += _source.durationStream().connect([this](std::int64_t) { _buttonSeekReady(); });
    _durationWait += _source.positionStream().connect([this](std::int64_t) { _buttonSeekReady(); });
  }
  // Not extended by later presses: the limit runs from the first press of the wait.
  if (!_durationWaitDrop.active())
    _durationWaitDrop = base::Timer::once(kDurationWaitMs, [this] { _dropButtonSeek(); });
}

base::Task<> SeekRuns::_commitButtonSeek() {
  _buttonSeekCommit.cancel();
  // Copied because presses during the seek may change the member. Until the seek succeeds or the
  // run timer fires, the member stays set, so such a press chains from it and not from the old
  // position.
  const auto target = _buttonSeekTarget;
  if (!target) co_return;
  auto alive = _alive.guard();
  auto seek = _source.seekSafely(*target);
  const bool ok = co_await seek;
  if (!alive || !ok) co_return;
  if (_hooks.onSeeked) _hooks.onSeeked(*target);
  // A press during the seek set a newer target, which stays.
  if (_buttonSeekTarget == target) _buttonSeekTarget.reset();
}

void SeekRuns::_buttonSeekReady() {
  if (_source.duration() <= 0) return;
  _stopButtonSeekWait();
  // Presses that cancelled out, such as +10 and -10, send no seek here.
  if (_buttonSeekRun == 0) return;
  _buttonSeekTarget = chainedSeekTarget(std::nullopt, _source.position(), _buttonSeekRun, _source.duration());
  _armButtonRunTimer();
  base::spawn(_commitButtonSeek());
}

void SeekRuns::_dropButtonSeek() {
  _stopButtonSeekWait();
  _buttonSeekTarget.reset();
  _setButtonRun(0);
}

void SeekRuns::_stopButtonSeekWait() {
  _durationWait.clear();
  _waiting = false;
  // A timer left active would impose its old deadline on the next wait.
  _durationWaitDrop.cancel();
}

// Discards a target not yet committed, so a button seek cannot go out after the tap or scrub that
// replaced it. A seek already in flight is not stopped.
void SeekRuns::_endButtonSeekRun() {
  _buttonSeekCommit.cancel();
  _buttonSeekRunTimer.cancel();
  _stopButtonSeekWait();
  _buttonSeekTarget.reset();
  _setButtonRun(0);
}

void SeekRuns::_endTapSeekRun() {
  _tapSeekTimer.cancel();
  _tapSeekTarget.reset();
  if (_tapSeekRun != 0) {
    _tapSeekRun = 0;
    _changes.notify();
  }
}

void SeekRuns::endRuns() {
  _endTapSeekRun();
  _endButtonSeekRun();
}

void SeekRuns::tapSeek(int seconds) {
  _endButtonSeekRun();
  const bool active = _tapSeekTimer.active();
  const bool continues = active && ((seconds < 0) == (_tapSeekRun < 0));
  // A change of direction restarts the total but still counts from the last target, which the
  // position may not have reached yet.
  const std::int64_t base = active && _tapSeekTarget ? *_tapSeekTarget : _source.position();
  _tapSeekRun = continues ? _tapSeekRun + seconds : seconds;
  _changes.notify();
  _tapSeekTimer = base::Timer::once(kRunMs, [this] {
    _tapSeekTarget.reset();
    _tapSeekRun = 0;
    _changes.notify();
  });
  std::int64_t target = base + std::int64_t(seconds) * 1000;
  if (target < 0) target = 0;
  const std::int64_t duration = _source.duration();
  if (duration > 0 && target > duration) target = duration;
  // Stored after clamping: a tap of -30 at 20 s gives 0, and +10 next gives 10 s. The flash total
  // is not clamped. With no known duration there is no upper limit.
  _tapSeekTarget = target;
  base::spawn(_seekTo(target));
}

base::Task<> SeekRuns::_seekTo(std::int64_t target) {
  auto alive = _alive.guard();
  auto seek = _source.seekSafely(target);
  const bool ok = co_await seek;
  // alive is tested first, because _hooks is gone once the object is.
  if (alive && ok && _hooks.onSeeked) _hooks.onSeeked(target);
}

}  // namespace bl
