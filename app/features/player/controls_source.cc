/*
 * Connects the player controls to a libmpv player. One table holds an AudioBoost per player, so
 * sources made for the same player share its volume and boost state. The remaining methods read
 * the player's current state, hand out its own signals and pass seeks on, keeping no copies of
 * their own.
 */
#include "features/player/controls_source.h"

#include <map>
#include <vector>

#include "features/player/data/playback_monitors.h"
#include "features/player/launch/player_launch_gate.h"
#include "platform/video/player.h"

namespace bl {

namespace {

// Keyed by the player; an entry counts only while the player's libmpv core is
// the one it was made for, so a new player at the same address gets its own.
struct BoostEntry {
  // Weak, so the table does not keep a core alive; expiry marks the entry as stale.
  std::weak_ptr<platform::video::detail::Core> core;
  std::shared_ptr<AudioBoost> boost;
};

// Built at first use and not locked, so calls must come from one thread.
std::map<const platform::video::Player*, BoostEntry>& boosts() {
  static std::map<const platform::video::Player*, BoostEntry> m;
  return m;
}

}  // namespace

std::shared_ptr<AudioBoost> audioBoostFor(platform::video::Player& player) {
  auto& table = boosts();
  for (auto it = table.begin(); it != table.end();) {
    // erase() returns the next entry, so the loop steps forward itself only when it keeps one.
    it = it->second.core.expired() ? table.erase(it) : std::next(it);
  }
  auto it = table.find(&player);
  // The address alone is not enough: a match with another core falls through, and the assignment
  // below replaces that entry.
  if (it != table.end() && it->second.core.lock() == player.core()) return it->second.boost;
  // The sink holds a plain pointer while the boost is shared, so holders must send nothing through
  // the boost after the player is destroyed.
  platform::video::Player* p = &player;
  auto sink = mpvAudioBoostSink([p](MpvCommand c) { return p->command(std::move(c)); },
                                [p](std::string name) { return MpvRead::read(*p, std::move(name)); });
  auto boost = std::make_shared<AudioBoost>(std::move(sink));
  table[&player] = BoostEntry{player.core(), boost};
  return boost;
}

MpvControlsSource::MpvControlsSource(platform::video::Player& p) : player(p), _boost(audioBoostFor(p)) {}

std::int64_t MpvControlsSource::position() const { return player.state().position; }
std::int64_t MpvControlsSource::duration() const { return player.state().duration; }
std::int64_t MpvControlsSource::buffer() const { return player.state().buffer; }
bool MpvControlsSource::playing() const { return player.state().playing; }
bool MpvControlsSource::buffering() const { return player.state().buffering; }
base::Signal<std::int64_t>& MpvControlsSource::positionStream() { return player.stream.position; }
base::Signal<std::int64_t>& MpvControlsSource::durationStream() { return player.stream.duration; }
base::Signal<std::int64_t>& MpvControlsSource::bufferStream() { return player.stream.buffer; }
base::Signal<bool>& MpvControlsSource::playingStream() { return player.stream.playing; }
base::Signal<bool>& MpvControlsSource::bufferingStream() { return player.stream.buffering; }

base::Task<bool> MpvControlsSource::seekSafely(std::int64_t positionMs) {
  // The answer passes through unchanged; SeekRuns relies on false to hold back onSeeked.
  auto call = PlayerLifetime::seekSafely(player, positionMs);
  co_return co_await call;
}

}  // namespace bl
