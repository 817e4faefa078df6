/*
 * Turns loosely written release names into a few fixed labels, or nullopt when nothing is
 * recognised. Each parser normalises or trims its text, then tries its patterns in an order that
 * decides which label wins when several fit. The patterns and the word set are function-local
 * statics, built on first use and only read afterwards. parseEncoder is the longest path: it looks
 * for known names, then strips the tail of the name and checks what is left against nonGroupWords.
 */
#include "core/utils/stream_names.h"

#include <unordered_set>

#include "core/utils/pattern.h"

namespace bl {

std::optional<std::string> parseResolution(std::optional<std::string_view> text) {
  static const Pattern any(R"(480|540|576|720|1080|1440|2160|4k|uhd|360)");
  static const Pattern uhd(R"(2160|4k|uhd)");
  std::string t = lowerText(text.value_or(""));
  if (t.empty()) return std::nullopt;
  // Tested ahead of the rest, so a text holding both 720 and 1080 gives "720p".
  if (contains(t, "720")) return "720p";
  if (!any.test(t)) return std::nullopt;
  if (uhd.test(t)) return "2160p";
  // Goes from high to low, so "1080p 480p" gives "1080p".
  for (std::string_view h : {"1440", "1080", "576", "540", "480", "360"}) {
    if (contains(t, h)) return std::string(h) + "p";
  }
  return std::nullopt;
}

std::optional<int> resolutionHeight(std::optional<std::string_view> resolution) {
  static const Pattern uhd(R"(4k|uhd)");
  static const Pattern digits(R"((\d{3,5}))");
  std::string t = lowerText(resolution.value_or(""));
  if (t.empty()) return std::nullopt;
  if (uhd.test(t)) return 2160;
  // Both dereferences hold: group 1 takes part in each match, and three to five ASCII digits
  // always parse and fit an int.
  if (auto m = digits.find(t)) return static_cast<int>(*parseIntText(*m->group(1)));
  return std::nullopt;
}

std::optional<std::string> parseCodec(std::optional<std::string_view> text) {
  static const Pattern h264(R"(x264|h264|h\.264|avc)");
  static const Pattern hevc(R"(x265|h265|hevc)");
  std::string t = lowerText(text.value_or(""));
  if (t.empty()) return std::nullopt;
  if (h264.test(t)) return "h264";
  if (hevc.test(t)) return "hevc";
  if (contains(t, "av1")) return "av1";
  return std::nullopt;
}

std::optional<std::string> parseContainer(std::string_view fileName) {
  static const Pattern ext(R"(\.([a-z0-9]{2,4})$)", Pattern::kCaseless);
  // The pattern is anchored at the very end, so trailing blanks must go first or "a.mkv " would
  // not match.
  auto m = ext.find(trimView(fileName));
  if (!m) return std::nullopt;
  std::string e = asciiLower(*m->group(1));
  if (e == "mkv" || e == "mp4" || e == "m4v") return e;
  return std::nullopt;
}

std::optional<std::string> containerName(std::optional<std::string_view> container) {
  if (!container) return std::nullopt;
  return upperText(*container);
}

const std::unordered_set<std::string_view>& nonGroupWords() {
  // Entries must be lower case, since the lookup lowers its word first. Pieces such as "dl" and
  // "ray" are here because only the part after the last hyphen is looked up: "WEB-DL" arrives as
  // "dl".
  static const std::unordered_set<std::string_view> words = {
      "dl",       "web",   "webdl",  "webrip", "hdrip",  "hdtv",     "hdts",    "hdcam",   "bluray", "ray",    "rip",
      "brrip",    "bdrip", "dvdrip", "camrip", "remux",  "x264",     "x265",    "h264",    "h265",   "hevc",   "avc",
      "av1",      "xvid",  "divx",   "aac",    "ac3",    "eac3",     "dts",     "ddp",     "atmos",  "hdr",    "hdr10",
      "sdr",      "uhd",   "imax",   "proper", "repack", "extended", "uncut",   "unrated", "esub",   "esubs",  "msubs",
      "sub",      "subs",  "dub",    "dubbed", "dual",   "multi",    "english", "hindi",   "tamil",  "telugu", "korean",
      "japanese", "line",  "eng",    "hin",    "kor",    "jpn",      "jap",     "tam",     "tel",    "mal",    "ben",
      "kan",      "mar",   "urd",    "ara",    "amh",    "org"};
  return words;
}

std::optional<std::string> parseEncoder(std::string_view fileName) {
  // Spelled-out boundaries instead of \b, which counts "_" as a word character and would miss
  // "_pahe_".
  static const Pattern pahe(R"((^|[^a-z0-9])pahe([^a-z0-9]|$))", Pattern::kCaseless);
  static const Pattern galaxy(R"(galaxyrg)", Pattern::kCaseless);
  static const Pattern yts(R"((^|[^a-z0-9])(yts|yify)([^a-z0-9]|$))", Pattern::kCaseless);
  static const Pattern psa(R"((^|[^a-z0-9])psa([^a-z0-9]|$))", Pattern::kCaseless);
  static const Pattern extension(R"(\.(mkv|mp4|m4v|avi|webm|mov|ts|wmv|flv)$)", Pattern::kCaseless);
  static const Pattern brackets(R"((\s*\[[^\]]*\])+\s*$)", Pattern::kCaseless);
  // Two to twenty characters starting with a letter, so a tail such as "-1080p" is not taken for a
  // group.
  static const Pattern group(R"(-([A-Za-z][A-Za-z0-9]{1,19})$)");
  std::string name = trimText(fileName);
  if (name.empty()) return std::nullopt;
  if (pahe.test(name)) return "Pahe";
  if (galaxy.test(name)) return "GalaxyRG";
  if (yts.test(name)) return "YTS";
  if (psa.test(name)) return "PSA";
  // The extension goes before the brackets, as both patterns are anchored at the end: "Show-ABC
  // [x].mkv" becomes "Show-ABC [x]", then "Show-ABC", and the group is "ABC".
  name = extension.replaceFirst(name, "");
  name = brackets.replaceFirst(name, "");
  auto m = group.find(name);
  if (!m) return std::nullopt;
  std::string word(*m->group(1));
  if (nonGroupWords().contains(asciiLower(word))) return std::nullopt;
  return word;
}

}  // namespace bl
