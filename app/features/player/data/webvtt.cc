/*
 * Turns WebVTT text into cues sorted by start time, finds the cues to show at a position, and
 * reduces their text to spoken dialogue. parseVttCues reads the timings through _vttMs and cleans
 * each body with cuePlainText. cuesAt relies on the sorted order the parser leaves, and
 * dialogueOnlyLines can then filter the texts it returns.
 */
#include "features/player/data/webvtt.h"

#include <algorithm>
#include <cmath>

#include "core/utils/pattern.h"

namespace bl {

// Reads the fields from the right, because hours are optional: "01:02:03,5" gives 3723500 and
// "02:03.5" gives 123500. A field that does not parse counts as zero.
std::int64_t _vttMs(std::string_view time) {
  auto parts = splitText(replaceAllText(time, ",", "."), ':');
  double seconds = parseDoubleText(parts.back()).value_or(0);
  double minutes = parts.size() >= 2 ? static_cast<double>(parseIntText(parts[parts.size() - 2]).value_or(0)) : 0;
  double hours = parts.size() == 3 ? static_cast<double>(parseIntText(parts[0]).value_or(0)) : 0;
  // Absurd hour counts in a broken file saturate instead of overflowing.
  double ms = (hours * 3600 + minutes * 60) * 1000 + std::round(seconds * 1000);
  constexpr double kMax = 9.0e15;  // far beyond any stream, well inside int64
  return static_cast<std::int64_t>(std::min(ms, kMax));
}

std::string cuePlainText(std::string_view joined) {
  // Markup is removed before entities are decoded, so an escaped "&lt;i&gt;" ends up as the
  // visible text <i> instead of vanishing as a tag.
  static const Pattern tags(R"(<[^>]+>)");
  static const Pattern overrides(R"(\{\\[^}]*\})");
  std::string t = tags.replaceAll(joined, "");
  t = overrides.replaceAll(t, "");
  // One pass, so an escaped entity ("&amp;lt;") stays as written once decoded.
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&quot;", "\""}, {"&apos;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    bool replaced = false;
    if (t[i] == '&') {
      for (auto [from, to] : kEntities) {
        if (std::string_view(t).substr(i).starts_with(from)) {
          out += to;
          i += from.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += t[i++];
  }
  return trimText(out);
}

std::vector<StreamCue> parseVttCues(std::string_view text) {
  static const Pattern timing(R"(^\s*((?:\d+:)?\d{1,2}:\d{2}[.,]\d{1,3})\s*-->\s*((?:\d+:)?\d{1,2}:\d{2}[.,]\d{1,3}))");
  std::string normal = replaceAllText(replaceAllText(text, "\r\n", "\n"), "\r", "\n");
  auto lines = splitText(normal, '\n');
  std::vector<StreamCue> cues;
  for (std::size_t i = 0; i < lines.size();) {
    auto m = timing.find(lines[i]);
    // Lines without a timing, such as the header, cue identifiers and notes, are passed over, so a
    // malformed block costs only itself.
    if (!m) {
      ++i;
      continue;
    }
    std::int64_t start = _vttMs(*m->group(1));
    std::int64_t end = _vttMs(*m->group(2));
    ++i;
    std::vector<std::string> body;
    while (i < lines.size() && !trimView(lines[i]).empty()) body.push_back(lines[i++]);
    std::string plain = cuePlainText(joinText(body, "\n"));
    // Drops cues that are blank once cleaned or that do not end after they start.
    if (!plain.empty() && start < end) cues.push_back({start, end, std::move(plain)});
  }
  // cuesAt searches by halves and needs this order. Being stable, the sort keeps cues with equal
  // starts in file order.
  std::stable_sort(cues.begin(), cues.end(), [](const auto& a, const auto& b) { return a.startMs < b.startMs; });
  return cues;
}

std::vector<std::string> cuesAt(const std::vector<StreamCue>& cues, std::int64_t position) {
  if (cues.empty()) return {};
  std::int64_t low = -1;
  std::int64_t high = static_cast<std::int64_t>(cues.size()) - 1;
  while (high >= low + 1) {
    // Rounds up so that low = mid always advances. With low 0 and high 1, mid is 1; rounding down
    // would give 0 and loop forever.
    std::int64_t mid = (low + high + 1) / 2;
    if (position < cues[static_cast<std::size_t>(mid)].startMs) {
      high = mid - 1;
    } else {
      low = mid;
    }
  }
  if (low < 0) return {};
  std::vector<std::string> kept;
  // End times are not sorted, so a long cue may still run behind later ones. The scan looks back
  // over at most 12 cues, which bounds the work but misses a running cue further back.
  for (std::int64_t i = low; i >= 0 && i >= low - 11; --i) {
    const auto& c = cues[static_cast<std::size_t>(i)];
    // The end is exclusive: a cue ending at 2000 is gone at position 2000.
    if (position < c.endMs) kept.push_back(c.text);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::string _dialogueOnly(std::string_view line) {
  static const Pattern musicOnly(R"(^[\s♪♫♬]+$)");
  static const Pattern musicLine(R"(^\s*[♪♫♬].*[♪♫♬]\s*$)");
  static const Pattern bracketed(R"(\[[^\]\n]*\])");
  static const Pattern soundCue(
      R"(\((?:whispering|whispers?|shouting|sighs?|laughing|laughs?|sobbing|crying|gasps?|panting|groans?|screaming|coughs?|music|footsteps)(?:\b[^)\n]*)\))",
      Pattern::kCaseless);
  static const Pattern speaker(R"(^\s*[-–]?\s*[\p{Lu}][\p{Lu}\p{N} .'’\-]{0,35}:\s*)");
  static const Pattern musicEdges(R"(^[\s♪♫♬]+|[\s♪♫♬]+$)");
  static const Pattern loneDash(R"(^[–-]\s*$)");
  static const Pattern spaces(R"([ \t]{2,})");
  if (musicOnly.test(line) || musicLine.test(line)) return "";
  // Brackets go first because the speaker pattern is anchored to the start: "[door] ANNA: Hi"
  // becomes " ANNA: Hi" and then "Hi".
  std::string t = bracketed.replaceAll(line, "");
  t = soundCue.replaceAll(t, "");
  t = speaker.replaceFirst(t, "");
  t = musicEdges.replaceAll(t, "");
  // Clears the dash left when a whole turn was a sound: "- [laughs]" is reduced to "-" and then to
  // nothing.
  t = loneDash.replaceFirst(t, "");
  t = spaces.replaceAll(t, " ");
  return trimText(t);
}

std::vector<std::string> dialogueOnlyLines(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) {
    // The filter's anchors refer to a single line, so cues with several lines are split first.
    // Lines left empty are omitted, and the result may have fewer entries than the input.
    for (const auto& line : splitText(text, '\n')) {
      std::string kept = _dialogueOnly(line);
      if (!kept.empty()) out.push_back(std::move(kept));
    }
  }
  return out;
}

}  // namespace bl
