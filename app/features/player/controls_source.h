#pragma once
// What the player controls read from whichever engine plays: position,
// duration, buffer, playing and buffering with their change streams, the
// engine's volume-and-boost control and a seek that answers false instead of
// failing once the engine is gone. Times are milliseconds.

#include <cstdint>
#include <memory>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "features/player/data/audio_boost.h"

namespace platform::video {
class Player;
}

namespace bl {

class ControlsSource {
 public:
  virtual ~ControlsSource() = default;
  virtual std::int64_t position() const = 0;
  // Zero while unknown.
  virtual std::int64_t duration() const = 0;
  virtual std::int64_t buffer() const = 0;
  virtual bool playing() const = 0;
  virtual bool buffering() const = 0;
  virtual base::Signal<std::int64_t>& positionStream() = 0;
  virtual base::Signal<std::int64_t>& durationStream() = 0;
  virtual base::Signal<std::int64_t>& bufferStream() = 0;
  virtual base::Signal<bool>& playingStream() = 0;
  virtual base::Signal<bool>& bufferingStream() = 0;
  virtual AudioBoost& boost() = 0;
  virtual base::Task<bool> seekSafely(std::int64_t positionMs) = 0;
};

// The one AudioBoost of a libmpv player, made at the first call and shared by
// every caller while that player lives.
std::shared_ptr<AudioBoost> audioBoostFor(platform::video::Player& player);

class MpvControlsSource final : public ControlsSource {
 public:
  explicit MpvControlsSource(platform::video::Player& player);

  std::int64_t position() const override;
  std::int64_t duration() const override;
  std::int64_t buffer() const override;
  bool playing() const override;
  bool buffering() const override;
  base::Signal<std::int64_t>& positionStream() override;
  base::Signal<std::int64_t>& durationStream() override;
  base::Signal<std::int64_t>& bufferStream() override;
  base::Signal<bool>& playingStream() override;
  base::Signal<bool>& bufferingStream() override;
  AudioBoost& boost() override { return *_boost; }
  base::Task<bool> seekSafely(std::int64_t positionMs) override;

  platform::video::Player& player;

 private:
  std::shared_ptr<AudioBoost> _boost;
};

}  // namespace bl
