#pragma once
// Regular expressions over UTF-8 text (PCRE2). Classes such as \d, \w and \b
// stay ASCII, as the service's name rules expect; \p{..} classes and caseless
// matching are Unicode-aware. "$" matches only at the very end of the text.
// Malformed UTF-8 never matches inside a bad byte and never fails: names come
// from outside.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

struct PatternMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  // Index 0 is the whole match; a group that did not take part is nullopt.
  std::vector<std::optional<std::string_view>> groups;

  std::string_view text() const { return *groups[0]; }
  std::optional<std::string_view> group(std::size_t i) const { return i < groups.size() ? groups[i] : std::nullopt; }
};

class Pattern {
 public:
  enum Flags : std::uint32_t { kNone = 0, kCaseless = 1 };
  explicit Pattern(std::string_view expression, std::uint32_t flags = kNone);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool test(std::string_view subject) const { return find(subject).has_value(); }
  std::optional<PatternMatch> find(std::string_view subject, std::size_t from = 0) const;
  std::vector<PatternMatch> findAll(std::string_view subject) const;
  // Replacements are literal texts.
  std::string replaceAll(std::string_view subject, std::string_view with) const;
  std::string replaceFirst(std::string_view subject, std::string_view with) const;

 private:
  void* _code = nullptr;
};

// Text helpers shared by the name rules.
std::string lowerText(std::string_view s);  // Unicode lower case
std::string upperText(std::string_view s);
std::string asciiLower(std::string_view s);
std::string_view trimView(std::string_view s);
std::string trimText(std::string_view s);
std::vector<std::string> splitText(std::string_view s, char sep);
std::string joinText(const std::vector<std::string>& parts, std::string_view sep);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view part);
std::string replaceAllText(std::string_view s, std::string_view from, std::string_view to);
// Whole-text integer read of ASCII digits (optionally signed); nullopt otherwise.
std::optional<std::int64_t> parseIntText(std::string_view s);
std::optional<double> parseDoubleText(std::string_view s);
// Real number with a fixed count of decimals (half away from zero).
std::string fixedText(double v, int decimals);

}  // namespace bl
