#pragma once
// For tests: a ControlsSource whose position, duration and streams the test sets, and that
// records the seeks it is asked for.
#include <cstdint>
#include <vector>

#include "features/player/controls_source.h"

namespace bl {

// A source whose position lags behind the seeks, as a player's does.
class FakeControlsSource final : public ControlsSource {
 public:
  std::int64_t pos = 20'000, dur = 100'000, buf = 0;
  std::vector<std::int64_t> seeks;
  bool released = false;
  bool waiting = false;  // buffering
  AudioBoost _boost{[](MpvCommand) -> base::Task<> { co_return; }};
  base::Signal<std::int64_t> posS, durS, bufS;
  base::Signal<bool> playS, bufferingS;

  std::int64_t position() const override { return pos; }
  std::int64_t duration() const override { return dur; }
  std::int64_t buffer() const override { return buf; }
  bool playing() const override { return true; }
  bool buffering() const override { return waiting; }
  base::Signal<std::int64_t>& positionStream() override { return posS; }
  base::Signal<std::int64_t>& durationStream() override { return durS; }
  base::Signal<std::int64_t>& bufferStream() override { return bufS; }
  base::Signal<bool>& playingStream() override { return playS; }
  base::Signal<bool>& bufferingStream() override { return bufferingS; }
  AudioBoost& boost() override { return _boost; }
  base::Task<bool> seekSafely(std::int64_t ms) override {
    if (released) co_return false;
    seeks.push_back(ms);
    co_return true;
  }
};

}  // namespace bl
