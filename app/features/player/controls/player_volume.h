#pragma once
// The controls' volume: one level 0..1 that every gesture, key, wheel step,
// window command and the volume bar go through, applied to the system output
// (or, where that cannot be set, to the player's own output level), with the
// player's boost brought to its target one change at a time.
//
// The level shown is the level heard: it is the system level times the
// player's own level, and a change made here puts the player's own level back
// to full once the system takes the level.

#include <cstdint>
#include <functional>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"
#include "features/player/data/audio_boost.h"

namespace bl {

// The system output volume as the controls use it.
struct SystemVolumePort {
  std::function<base::Task<double>()> get;
  std::function<base::Task<>(double)> set;
  std::function<base::Task<base::Subscription>(std::function<void(double)>)> listen;

  // The default output of the sound server, without the desktop's overlay.
  static SystemVolumePort desktop();
};

class PlayerVolume {
 public:
  PlayerVolume(AudioBoost& boost, SystemVolumePort system);
  ~PlayerVolume();
  PlayerVolume(const PlayerVolume&) = delete;
  PlayerVolume& operator=(const PlayerVolume&) = delete;

  // Reads the system level once, then follows its changes.
  void start();

  double volume() const { return _volume; }
  double boostPercent() const { return _boost.percent; }
  bool limited() const { return !_boost.softOnly; }

  // Gestures, wheel, keys and window commands.
  void setVolume(double level);
  void volumeBy(double step);
  void toggleMute();
  // The volume bar: a level and a boost together.
  void fromBar(double boost, double volume);

  // Fires on every change the controls should show.
  base::Notifier& changes() { return _changes; }
  // A change made here (not one heard from outside), for the level readout.
  std::function<void(double)> onShown;

 private:
  base::Task<> _applyVolume(double level);
  base::Task<> _boostTo(double percent);
  base::Task<> _readVolume();
  void _onSystemVolume(double level);
  double _heard(double systemLevel) const;

  AudioBoost& _boost;
  SystemVolumePort _system;
  double _volume = 0.5;
  double _volumeBeforeMute = 0;
  double _boostTarget = 100;
  bool _boosting = false;
  std::int64_t _lastVolumeWrite = -1'000'000;
  base::Subscription _systemVolumeSub;
  base::Notifier _changes;
  base::AliveFlag _alive;
};

}  // namespace bl
