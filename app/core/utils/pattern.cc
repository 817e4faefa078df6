/*
 * Wraps PCRE2 for matching and replacing, and adds plain text helpers for case, trimming,
 * splitting and numbers. A Pattern compiles its expression once and frees it in its destructor.
 * find does the matching; findAll repeats it over the text, and the two replace methods build
 * their results from the positions found. Positions are byte offsets into the UTF-8 text.
 */
#include "core/utils/pattern.h"

// Must come before pcre2.h, which uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <glib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bl {

Pattern::Pattern(std::string_view expression, std::uint32_t flags) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // "$" is the end of the text, never before a final newline: "S01E05\n" is no "^S\d+E\d+$".
  std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY;
  if (flags & kCaseless) options |= PCRE2_CASELESS;
  _code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options, &error, &offset,
                        nullptr);
  // A bad expression counts as a programming error and throws logic_error with PCRE2's message, so
  // a constructed Pattern has compiled code.
  if (!_code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::logic_error("bad pattern " + std::string(expression) + ": " + reinterpret_cast<char*>(message));
  }
  // The result is ignored because JIT only adds speed: where it is unavailable, pcre2_match
  // interprets the pattern.
  pcre2_jit_compile(static_cast<pcre2_code*>(_code), PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() { pcre2_code_free(static_cast<pcre2_code*>(_code)); }

std::optional<PatternMatch> Pattern::find(std::string_view subject, std::size_t from) const {
  if (from > subject.size()) return std::nullopt;
  auto* code = static_cast<pcre2_code*>(_code);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  // An empty view may have a null data pointer, which PCRE2 refuses.
  static const char kEmpty[] = "";
  const char* base = subject.data() ? subject.data() : kEmpty;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(base), subject.size(), from, 0, data, nullptr);
  // A negative result covers both no match and a matching error, so callers see the two alike.
  if (rc <= 0) {
    pcre2_match_data_free(data);
    return std::nullopt;
  }
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  std::uint32_t pairs = pcre2_get_ovector_count(data);
  PatternMatch m;
  m.start = ov[0];
  m.end = ov[1];
  m.groups.resize(pairs);
  for (std::uint32_t i = 0; i < pairs; ++i) {
    // rc is one more than the highest group that took part, and groups below it may still be
    // unset. For "(a)|(b)" on "a" rc is 2 and group 2 is past it; on "b" rc is 3 and group 1 is
    // PCRE2_UNSET. Both keep their default value.
    if (i < static_cast<std::uint32_t>(rc) && ov[2 * i] != PCRE2_UNSET) {
      m.groups[i] = subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]);
    }
  }
  pcre2_match_data_free(data);
  return m;
}

namespace {
// Steps one UTF-8 character forward (one byte for a malformed one).
std::size_t nextChar(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i + 1;
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length, 0xE2 for example giving 3. The loop below stops
  // early at a byte that is no continuation, so a cut-off character does not swallow the next one.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  std::size_t j = i + 1;
  while (j < i + len && j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j;
}
}  // namespace

std::vector<PatternMatch> Pattern::findAll(std::string_view subject) const {
  std::vector<PatternMatch> out;
  std::size_t from = 0;
  while (from <= subject.size()) {
    auto m = find(subject, from);
    if (!m) break;
    // An empty match must still move on, or the loop would find it forever. "a*" on "ba" matches
    // empty at 0, then 1 to 2, then empty at 2; the next start, 3, is past the end and stops the
    // loop.
    from = m->end == m->start ? nextChar(subject, m->end) : m->end;
    out.push_back(std::move(*m));
  }
  return out;
}

std::string Pattern::replaceAll(std::string_view subject, std::string_view with) const {
  std::string out;
  std::size_t last = 0;
  for (const auto& m : findAll(subject)) {
    if (m.start < last) continue;
    out.append(subject.substr(last, m.start - last));
    // The replacement goes in as it stands; group references in it are not expanded.
    out.append(with);
    last = m.end;
  }
  out.append(subject.substr(last));
  return out;
}

std::string Pattern::replaceFirst(std::string_view subject, std::string_view with) const {
  auto m = find(subject);
  if (!m) return std::string(subject);
  std::string out(subject.substr(0, m->start));
  out.append(with);
  out.append(subject.substr(m->end));
  return out;
}

namespace {
std::string caseMap(std::string_view s, gchar* (*fn)(const gchar*, gssize)) {
  // GLib's case functions need valid UTF-8, so malformed bytes become U+FFFD first. The result may
  // differ in length from the input.
  gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  gchar* mapped = fn(valid, -1);
  std::string out(mapped);
  g_free(mapped);
  g_free(valid);
  return out;
}
}  // namespace

std::string lowerText(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return caseMap(s, g_utf8_strdown);
  }
  return asciiLower(s);
}

std::string upperText(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return caseMap(s, g_utf8_strup);
  }
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimView(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  // No-break spaces trim too (U+00A0, U+FEFF), as the service's texts may hold them.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::string_view nb : {std::string_view("\xC2\xA0"), std::string_view("\xEF\xBB\xBF")}) {
      if (s.starts_with(nb)) s.remove_prefix(nb.size()), changed = true;
      if (s.ends_with(nb)) s.remove_suffix(nb.size()), changed = true;
    }
    while (!s.empty() && space(s.front())) s.remove_prefix(1), changed = true;
    while (!s.empty() && space(s.back())) s.remove_suffix(1), changed = true;
  }
  return s;
}

std::string trimText(std::string_view s) { return std::string(trimView(s)); }

std::vector<std::string> splitText(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // The end of the text closes the last part like a separator, so "a," gives "a" and an empty
    // part, and an empty text gives one empty part.
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string joinText(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string replaceAllText(std::string_view s, std::string_view from, std::string_view to) {
  // An empty search text would be found at every position without advancing, so the text is
  // returned unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t i = 0;
  while (true) {
    std::size_t j = s.find(from, i);
    if (j == std::string_view::npos) break;
    out.append(s.substr(i, j - i));
    out.append(to);
    i = j + from.size();
  }
  out.append(s.substr(i));
  return out;
}

std::optional<std::int64_t> parseIntText(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    // Checked before multiplying so that v cannot overflow. The limit leaves room for a 9 whatever
    // digit follows, so the largest value accepted is 9223372036854775799, slightly below
    // INT64_MAX.
    if (v > (INT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

std::optional<double> parseDoubleText(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    // Keeps out forms that strtod would take by itself, such as leading spaces, "0x10" or "inf".
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      // "Infinity" and "NaN" read as numbers too, as the service's peers write them.
      std::string t(s);
      if (t == "Infinity" || t == "+Infinity") return INFINITY;
      if (t == "-Infinity") return -INFINITY;
      if (t == "NaN") return NAN;
      return std::nullopt;
    }
  }
  std::string t(s);
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(t.c_str(), &end);
  // The whole text must be used up, so "1e" and "1-2" give none.
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

std::string fixedText(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  // Rounds halves away from zero before printing: 0.125 with two decimals becomes 13 / 100 and
  // prints "0.13".
  double r = std::round(v * scale) / scale;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string out(buf);
  // A small negative value can round to "-0.00"; the sign is dropped when the printed number is
  // zero.
  if (out.starts_with("-") && std::strtod(out.c_str(), nullptr) == 0) out.erase(0, 1);
  return out;
}

}  // namespace bl
