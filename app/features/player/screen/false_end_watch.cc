/*
 * Compares a tick's position with the last remembered seek to spot a false end.
 */
#include "features/player/screen/false_end_watch.h"

#include "base/async/clock.h"

namespace bl {

void FalseEndWatch::seekedTo(std::int64_t targetMs) {
  _seekAt = base::Clock::instance().nowMs();
  _seekTo = targetMs;
}

void FalseEndWatch::reset() {
  _seekAt.reset();
  _seekTo = 0;
  _seen = false;
}

std::optional<std::int64_t> FalseEndWatch::falseEnd(std::int64_t positionMs, std::int64_t durationMs) {
  if (_seen || !_seekAt || durationMs <= kLongStreamMs) return std::nullopt;
  if (base::Clock::instance().nowMs() - *_seekAt >= 8'000) return std::nullopt;
  // In a 600'000 ms stream, a seek to 200'000 that ticks at 598'000 returns 200'000; a target from
  // 555'000 on never counts.
  if (_seekTo >= durationMs - 45'000 || positionMs < durationMs - 3'000) return std::nullopt;
  _seen = true;
  _seekAt.reset();
  return _seekTo;
}

}  // namespace bl
