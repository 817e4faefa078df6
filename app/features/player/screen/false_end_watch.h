#pragma once
// libmpv's cache can land a seek in a long stream at its very end: the
// position jumps to the last seconds although the viewer aimed far earlier.
// The watch remembers the viewer's last seek and tells, once until it is
// reset, that a tick shows such a false end, with the seek's target to reopen at.
//
//   watch.seekedTo(targetMs);                       // a seek of the viewer's
//   if (auto at = watch.falseEnd(positionMs, durationMs)) reopenAt(*at);

#include <cstdint>
#include <optional>

namespace bl {

class FalseEndWatch {
 public:
  // Streams shorter than this never show a false end.
  static constexpr std::int64_t kLongStreamMs = 300'000;

  void seekedTo(std::int64_t targetMs);
  // A new item or a reopen: no seek is remembered and a false end may be told again.
  void reset();
  // The target of a seek of the last 8 s that aimed over 45 s before the end, when the tick is in the last 3 s.
  std::optional<std::int64_t> falseEnd(std::int64_t positionMs, std::int64_t durationMs);

 private:
  std::optional<std::int64_t> _seekAt;
  std::int64_t _seekTo = 0;
  bool _seen = false;
};

}  // namespace bl
