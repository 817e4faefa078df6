/*
 * Parses a header once, then resolves it against a spread of sizes and checks that both results
 * agree. A header that parses must lead to a partial answer or a 416, and one that does not must
 * be answered whole. The first broken rule ends the check and is returned as text.
 */
#pragma once
// What must hold for any Range value against any size; the fuzzer and the
// corpus replay in the tests both check it. Answers the broken rule, or empty.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/server/byte_range.h"

namespace platform {

inline std::string rangeInvariantBroken(std::string_view header) {
  // 3LL << 30 is 3221225472, more than a signed 32-bit integer holds; at the maximum, any size + 1
  // would overflow.
  const std::int64_t sizes[] = {0, 1, 2, 1000, 3LL << 30, std::numeric_limits<std::int64_t>::max()};
  std::optional<ParsedRange> parsed = parseRange(header);
  if (parsed) {
    if (!parsed->first && !parsed->last) return "a parsed range with neither end";
    if (parsed->first && *parsed->first < 0) return "negative first";
    if (parsed->last && *parsed->last < 0) return "negative last";
    if (parsed->first && parsed->last && *parsed->last < *parsed->first) return "last before first";
  }
  for (std::int64_t size : sizes) {
    RangeAnswer a = resolveRange(header, size);
    switch (a.kind) {
      case RangeAnswer::Kind::whole:
        if (parsed) return "a parsed range answered whole";
        break;
      case RangeAnswer::Kind::unsatisfiable:
        if (!parsed) return "an unparsed range answered 416";
        if (a.contentRange(size) != "bytes */" + std::to_string(size)) return "bad unsatisfied content-range";
        break;
      case RangeAnswer::Kind::partial:
        if (!parsed) return "an unparsed range answered 206";
        if (a.first < 0 || a.first > a.last || a.last >= size) return "partial range outside the size";
        if (parsed->first && a.first != *parsed->first) return "first moved";
        // For size 1000 a suffix range must end at byte 999, wherever it starts.
        if (!parsed->first && a.last != size - 1) return "suffix does not end at the end";
        if (a.length() <= 0) return "empty partial range";
        break;
    }
  }
  return {};
}

}  // namespace platform
