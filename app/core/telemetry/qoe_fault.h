#pragma once
// Quality-of-experience faults (a stalled stream, a hung decoder, a start
// without a picture, a refused download): severity 13, at most once per key
// in 120 s, with addresses and long tokens scrubbed out of the detail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bl {

class QoeFault {
 public:
  static constexpr std::int64_t kQuietMs = 120'000;

  // code: a short snake-case name; area: "player", "download" or "startup".
  // True when the fault went to the error box, or the same fault waits there
  // already (quieted); false when it could not be recorded.
  static bool record(std::string_view code, std::string_view area, std::optional<std::string> detail = std::nullopt);
  // The clock time (base::Clock::nowMs) of the last "decoder_hung" fault.
  static std::optional<std::int64_t> lastSeen();
  // "retry_after=none", "short" (at most 30 s), "medium", "long" (more than 300 s).
  static std::string retryAfterClass(std::optional<std::int64_t> seconds);

  // Addresses with a scheme become "[url]"; runs of 24 or more letters, digits,
  // "_" or "-" become "[redacted]" unless they are a snake-case error name.
  static std::string scrub(std::string_view text);

  static void resetForTest();
};

}  // namespace bl
