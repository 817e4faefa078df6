/*
 * Turns a range header into byte positions in two steps: parseRange reads the text without knowing
 * the size, and resolveRange then holds the result against the size and cuts or refuses it. A
 * header that does not parse is no error; it leaves the answer at its default, whole. Nothing here
 * keeps state between calls.
 */
#include "platform/server/byte_range.h"

#include <cctype>
#include <limits>
#include <vector>

namespace platform {

namespace {

std::string_view trimOws(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// 1*DIGIT; values past the int64 range saturate (they can only mean "past the end").
std::optional<std::int64_t> digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tested before multiplying, since signed overflow is undefined. Once v is kMax, further
    // digits keep it there.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return v;
}

}  // namespace

std::string RangeAnswer::contentRange(std::int64_t size) const {
  if (kind == Kind::partial)
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
  return "bytes */" + std::to_string(size);
}

std::optional<ParsedRange> parseRange(std::string_view header) {
  std::string_view v = trimOws(header);
  constexpr std::string_view kUnit = "bytes=";
  // The loop below indexes v by the unit's length, so a shorter value has to leave first.
  if (v.size() < kUnit.size()) return std::nullopt;
  for (std::size_t i = 0; i < kUnit.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(v[i])) != kUnit[i]) return std::nullopt;
  v.remove_prefix(kUnit.size());

  // A list: empty elements are allowed and skipped; exactly one range must remain.
  std::optional<std::string_view> only;
  while (true) {
    std::size_t comma = v.find(',');
    std::string_view element = trimOws(v.substr(0, comma));
    if (!element.empty()) {
      // A second non-empty element means several ranges: "0-1,5-9" ends here, while "0-1," passes.
      if (only) return std::nullopt;
      only = element;
    }
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  if (!only) return std::nullopt;

  // Splits at the first dash. "-500" gives an empty a; "1--2" gives b = "-2", which digits
  // refuses.
  std::size_t dash = only->find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view a = only->substr(0, dash);
  std::string_view b = only->substr(dash + 1);
  ParsedRange parsed;
  if (a.empty()) {
    // A lone "-" ends here as well, because digits takes no empty text.
    parsed.last = digits(b);
    if (!parsed.last) return std::nullopt;
    return parsed;
  }
  parsed.first = digits(a);
  if (!parsed.first) return std::nullopt;
  if (!b.empty()) {
    parsed.last = digits(b);
    if (!parsed.last || *parsed.last < *parsed.first) return std::nullopt;
  }
  return parsed;
}

RangeAnswer resolveRange(std::optional<std::string_view> header, std::int64_t size) {
  RangeAnswer out;
  if (!header) return out;
  std::optional<ParsedRange> parsed = parseRange(*header);
  if (!parsed) return out;
  if (size < 0) size = 0;
  if (!parsed->first) {
    // Suffix: the last n bytes; n = 0 or an empty representation cannot be met.
    std::int64_t n = *parsed->last;
    if (n == 0 || size == 0) {
      out.kind = RangeAnswer::Kind::unsatisfiable;
      return out;
    }
    out.kind = RangeAnswer::Kind::partial;
    // For size 1000, n = 500 starts at 500 and n = 5000 starts at 0.
    out.first = n >= size ? 0 : size - n;
    out.last = size - 1;
    return out;
  }
  // An empty representation always lands here, as first is at least 0.
  if (*parsed->first >= size) {
    out.kind = RangeAnswer::Kind::unsatisfiable;
    return out;
  }
  out.kind = RangeAnswer::Kind::partial;
  out.first = *parsed->first;
  // "900-5000" of 1000 bytes ends at 999.
  out.last = parsed->last && *parsed->last < size ? *parsed->last : size - 1;
  return out;
}

}  // namespace platform
