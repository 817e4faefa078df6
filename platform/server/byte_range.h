#pragma once
// The "range" request header of HTTP (RFC 9110, section 14): one range of bytes
// against a representation of a known size.
//
//   auto r = platform::resolveRange("bytes=-500", 10'000);   // partial 9500..9999
//
// Only single ranges are served. Anything the RFC lets a server ignore (a header
// that does not parse, another unit, several ranges) answers `whole`, so the
// caller sends 200 with the full body; a range that cannot be met answers
// `unsatisfiable` (416 with "bytes */size").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RangeAnswer {
  enum class Kind { whole, partial, unsatisfiable };
  Kind kind = Kind::whole;
  std::int64_t first = 0;  // partial: first and last byte, both inside the size
  std::int64_t last = -1;

  std::int64_t length() const { return last - first + 1; }
  // "bytes first-last/size" for partial, "bytes */size" for unsatisfiable.
  std::string contentRange(std::int64_t size) const;
};

// The single range as written: "a-b", "a-" or "-n". None when the value does not
// parse as exactly one byte range.
struct ParsedRange {
  std::optional<std::int64_t> first;  // none: a suffix range
  std::optional<std::int64_t> last;   // for a suffix range, the suffix length
};
std::optional<ParsedRange> parseRange(std::string_view header);

RangeAnswer resolveRange(std::optional<std::string_view> header, std::int64_t size);

}  // namespace platform
