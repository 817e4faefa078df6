/*
 * Keeps one shown level from 0 to 1 in step with the system volume, the player's own level and its
 * boost. A new level goes to the system first and falls to the player's own level only when that
 * fails; any level below full also takes the boost back to 100 percent. start reads the current
 * level and then listens for changes made elsewhere. The work runs in detached tasks, which hold a
 * guard because the object may be gone after a wait.
 */
#include "features/player/controls/player_volume.h"

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "platform/volume/system_volume.h"
#include "ui/embed/plugin_registry.h"

namespace bl {

namespace {
// The system echoes our own writes; within this time they are not news.
constexpr std::int64_t kEchoMs = 400;
// Serves both as the limit for counting as muted and as the smallest system change worth showing.
constexpr double kMuted = 0.001;

// clamp would let NaN through, so anything not finite becomes 0 first; 1.4 becomes 1.
double bounded(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); }
}  // namespace

namespace {
using platform::volume::SystemVolume;

// The host's volume plug-in; without it every call fails, and the player's own
// level carries the volume.
SystemVolume& systemVolume() {
  auto found = ui::PluginRegistry::instance().find<SystemVolume>();
  // Thrown by the call itself, before there is a task to await, so callers need the call inside
  // their try block too.
  if (!found) throw platform::volume::VolumeUnavailable("no system volume plug-in");
  return *found;
}
}  // namespace

SystemVolumePort SystemVolumePort::desktop() {
  return {
      .get = [] { return systemVolume().getVolume(); },
      .set =
          [](double level) {
            SystemVolume& v = systemVolume();
            v.setShowSystemUi(false);
            return v.setVolume(level);
          },
      .listen = [](std::function<void(double)> fn) { return systemVolume().listen(std::move(fn)); },
  };
}

PlayerVolume::PlayerVolume(AudioBoost& boost, SystemVolumePort system) : _boost(boost), _system(std::move(system)) {}

PlayerVolume::~PlayerVolume() = default;

void PlayerVolume::start() { base::spawn(_readVolume()); }

// What is heard is the product of both levels: system 0.8 with own level 0.5 gives 0.4.
double PlayerVolume::_heard(double systemLevel) const { return bounded(systemLevel) * bounded(_boost.level); }

void PlayerVolume::setVolume(double level) {
  _volume = bounded(level);
  base::spawn(_applyVolume(_volume));
  if (_volume < 1) base::spawn(_boostTo(100));
  if (onShown) onShown(_volume);
  _changes.notify();
}

void PlayerVolume::volumeBy(double step) { setVolume(_volume + step); }

void PlayerVolume::toggleMute() {
  if (_volume > kMuted) {
    _volumeBeforeMute = _volume;
    setVolume(0);
  } else {
    // Falls back to half when no audible level was remembered.
    setVolume(_volumeBeforeMute > kMuted ? _volumeBeforeMute : 0.5);
  }
}

void PlayerVolume::fromBar(double boost, double volume) {
  // Moving only the boost leaves the volume equal, and the system level is then not written again.
  if (volume != _volume) {
    _volume = bounded(volume);
    base::spawn(_applyVolume(_volume));
  }
  base::spawn(_boostTo(boost));
  _changes.notify();
}

base::Task<> PlayerVolume::_applyVolume(double level) {
  auto alive = _alive.guard();
  // Stamped before the write, because the echo can arrive before the wait below ends.
  _lastVolumeWrite = base::clock().nowMs();
  bool systemTook = false;
  try {
    auto write = _system.set(level);
    co_await write;
    systemTook = true;
  } catch (...) {
  }
  if (!alive) co_return;
  // The player's own level carries the level only where the system cannot;
  // once the system does, a level lowered earlier (the small window's slider)
  // must not stay under the one shown.
  const double own = systemTook ? 1.0 : level;
  // After a failed system write the own level is written even if it already matches.
  if (_boost.level == own && systemTook) co_return;
  try {
    auto write = _boost.setLevel(own);
    co_await write;
  } catch (...) {
  }
}

base::Task<> PlayerVolume::_boostTo(double percent) {
  _boostTarget = percent;
  // Only one loop runs at a time. A later call just replaces the target: if 100 is asked for while
  // 150 is being set, the running loop carries on to 100.
  if (_boosting) co_return;
  auto alive = _alive.guard();
  _boosting = true;
  while (_boost.percent != _boostTarget) {
    if (_boost.busy) {
      // Another control set of this player is changing it: wait for that.
      auto idle = _boost.idle();
      co_await idle;
      if (!alive) co_return;
      continue;
    }
    bool failed = false;
    try {
      auto change = _boost.set(_boostTarget);
      co_await change;
    } catch (...) {
      failed = true;
    }
    if (!alive) co_return;
    if (failed) {
      // Taking the real value as the target gives up on the change, so the next call starts from a
      // settled state.
      _boostTarget = _boost.percent;
      break;
    }
  }
  _boosting = false;
  _changes.notify();
}

base::Task<> PlayerVolume::_readVolume() {
  auto alive = _alive.guard();
  bool read = false;
  try {
    auto reading = _system.get();
    const double level = co_await reading;
    if (!alive) co_return;
    _volume = _heard(level);
    read = true;
  } catch (...) {
  }
  if (!alive) co_return;
  // With no system level to read, a lowered own level is the best measure of what is heard.
  if (!read && _boost.level < 1) _volume = bounded(_boost.level);
  if (_volume < 0.999) base::spawn(_boostTo(100));
  _changes.notify();
  try {
    auto listening = _system.listen([this, alive](double level) {
      if (alive) _onSystemVolume(level);
    });
    _systemVolumeSub = co_await listening;
  } catch (...) {
  }
}

void PlayerVolume::_onSystemVolume(double level) {
  // A write at 1000 drops reports up to 1399; one at 1400 counts as news.
  if (base::clock().nowMs() - _lastVolumeWrite < kEchoMs) return;
  const double heard = _heard(level);
  if (std::fabs(heard - _volume) < kMuted) return;
  _volume = heard;
  if (_volume < 0.999) base::spawn(_boostTo(100));
  _changes.notify();
}

}  // namespace bl
