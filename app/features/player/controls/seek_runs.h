#pragma once
// Relative seeks of the controls: the 10-second buttons, whose quick presses
// chain from the target still waiting and go out as one seek 480 ms after the
// last press, and touch tap seeks, which go out at once and count from the
// previous target. Each run's total shows in a flash until 700 ms after its
// last press.
//
//   SeekRuns runs(source, {.onSeeked = ..., .wake = ...});
//   runs.fromButton(+10);   runs.tapSeek(-10);   runs.flash()  -> "+30s"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"
#include "features/player/controls_source.h"

namespace bl {

// "1:05" under an hour, "1:02:05" from an hour (of the length; callers add a sign).
std::string formatClock(std::int64_t ms);
// "+0s", "+45s", "-1:30": the sign, then seconds under a minute or a clock.
std::string signedDelta(std::int64_t ms);

class SeekRuns {
 public:
  struct Hooks {
    std::function<void(std::int64_t targetMs)> onSeeked;
    std::function<void()> wake;
  };
  SeekRuns(ControlsSource& source, Hooks hooks);
  ~SeekRuns();

  void fromButton(int seconds);
  void tapSeek(int seconds);
  // Both runs end: a scrub drag or a slide seek took over.
  void endRuns();

  // The seconds of the run showing (the tap run first); 0 shows nothing.
  int flashSeconds() const { return _tapSeekRun != 0 ? _tapSeekRun : _buttonSeekRun; }
  // The flash text, and where it sits across (-0.6 left of centre, +0.6 right).
  std::string flashText() const;
  double flashAlignX() const { return flashSeconds() < 0 ? -0.6 : 0.6; }
  base::Notifier& changes() { return _changes; }

 private:
  base::Task<> _commitButtonSeek();
  void _buttonSeekReady();
  void _dropButtonSeek();
  void _stopButtonSeekWait();
  void _endButtonSeekRun();
  void _endTapSeekRun();
  void _armButtonRunTimer();
  void _setButtonRun(int v);
  base::Task<> _seekTo(std::int64_t target);

  ControlsSource& _source;
  Hooks _hooks;
  int _tapSeekRun = 0;
  base::Timer _tapSeekTimer;
  std::optional<std::int64_t> _tapSeekTarget;
  int _buttonSeekRun = 0;
  std::optional<std::int64_t> _buttonSeekTarget;
  base::Timer _buttonSeekCommit;
  base::Timer _buttonSeekRunTimer;
  base::Subscriptions _durationWait;
  bool _waiting = false;
  base::Timer _durationWaitDrop;
  base::Notifier _changes;
  base::AliveFlag _alive;
};

}  // namespace bl
