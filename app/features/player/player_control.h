#pragma once
// The one control face of a player screen, for whoever steers playback from
// outside the player (a watch party's sync, TV control): what plays, where,
// how fast, and the commands that move it. Both player screens give one while
// they live; the face of the screen on show is PlayerControl::shown().
//
//   PlayerControl* face = PlayerControl::shown().get();
//   auto sub = face->stateChanged().connect([](const PlaybackState& s) { ... });
//   co_await face->seek(60'000);

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "base/observe/value.h"

namespace bl {

// The item a screen plays: a title of the catalogue (with its episode) or a file.
struct PlayingItem {
  std::optional<std::int64_t> contentId;
  std::string title;
  std::optional<std::string> seasonKey;
  std::optional<std::size_t> episodeIndex;
  std::optional<std::string> localPath;

  bool operator==(const PlayingItem&) const = default;
};

struct PlaybackState {
  std::int64_t positionMs = 0;
  // Zero while unknown.
  std::int64_t durationMs = 0;
  bool playing = false;
  double rate = 1;
  PlayingItem item;

  bool operator==(const PlaybackState&) const = default;
};

class PlayerControl {
 public:
  virtual ~PlayerControl() = default;

  virtual std::int64_t position() const = 0;
  virtual std::int64_t duration() const = 0;
  virtual bool playing() const = 0;
  virtual double rate() const = 0;
  virtual PlayingItem item() const = 0;

  // Each acts as the viewer's own press would. A seek answers false once the engine is gone.
  virtual base::Task<bool> seek(std::int64_t positionMs) = 0;
  virtual base::Task<> pause() = 0;
  virtual base::Task<> play() = 0;
  virtual base::Task<> setRate(double rate) = 0;

  PlaybackState state() const;
  // Fires when playing, the rate, the duration or the item changed, or a seek
  // landed; not with every position tick.
  base::Signal<const PlaybackState&>& stateChanged() { return _changed; }

  // The face of the player screen on show; none while no player shows.
  static base::Value<PlayerControl*>& shown();

 protected:
  // The screen's note that its state may have changed: sent when it differs from the last.
  void publishState();
  // From the screen's start and its end.
  void showFace() { shown().set(this); }
  void hideFace() {
    if (shown().get() == this) shown().set(nullptr);
  }

 private:
  base::Signal<const PlaybackState&> _changed;
  std::optional<PlaybackState> _last;
};

}  // namespace bl
