/*
 * Maps the many spellings of a language to one code and reads audio hints from release names and
 * track labels. languageNames is the base table; two lookup maps are built from it once, on first
 * use, and a third map adds codes the table lacks. canonicalLanguage tries these in turn, and
 * parseAudioTags uses it to turn the language words it accepts into codes. tagRegions decides
 * where in the text such a word counts as a tag and not as part of a title.
 */
#include "features/player/data/language_codes.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/utils/pattern.h"
#include "features/content/data/download_file.h"

namespace bl {

// Row order carries meaning: "fre" stands before "fra", so French is reported as "fre". Swapping
// two rows of one name changes the code that canonicalLanguage returns, and the values in
// twoLetterCodes would then have to follow.
const std::vector<std::pair<std::string, std::string>>& languageNames() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"eng", "English"},
      {"en", "English"},
      {"spa", "Spanish"},
      {"fre", "French"},
      {"fra", "French"},
      {"ger", "German"},
      {"deu", "German"},
      {"ita", "Italian"},
      {"por", "Portuguese"},
      {"rus", "Russian"},
      {"jpn", "Japanese"},
      {"ja", "Japanese"},
      {"kor", "Korean"},
      {"ko", "Korean"},
      {"chi", "Chinese"},
      {"zho", "Chinese"},
      {"ara", "Arabic"},
      {"hin", "Hindi"},
      {"tam", "Tamil"},
      {"tel", "Telugu"},
      {"amh", "Amharic"},
      {"tur", "Turkish"},
      {"ind", "Indonesian"},
      {"tha", "Thai"},
      {"vie", "Vietnamese"},
      {"may", "Malay"},
      {"msa", "Malay"},
      {"fil", "Filipino"},
      {"tgl", "Filipino"},
      {"pol", "Polish"},
      {"dut", "Dutch"},
      {"nld", "Dutch"},
      {"swe", "Swedish"},
      {"nor", "Norwegian"},
      {"dan", "Danish"},
      {"fin", "Finnish"},
      {"heb", "Hebrew"},
      {"ukr", "Ukrainian"},
      {"cze", "Czech"},
      {"ces", "Czech"},
      {"hun", "Hungarian"},
      {"rum", "Romanian"},
      {"ron", "Romanian"},
      {"gre", "Greek"},
      {"ell", "Greek"},
      {"ben", "Bengali"},
      {"urd", "Urdu"},
      {"mal", "Malayalam"},
      {"kan", "Kannada"},
      {"mar", "Marathi"},
      {"pan", "Punjabi"},
      {"bul", "Bulgarian"},
      {"est", "Estonian"},
      {"lit", "Lithuanian"},
      {"lav", "Latvian"},
      {"slo", "Slovak"},
      {"slk", "Slovak"},
      {"slv", "Slovenian"},
      {"hrv", "Croatian"},
      {"srp", "Serbian"},
      {"scc", "Serbian"},
      {"isl", "Icelandic"},
      {"ice", "Icelandic"},
      {"cat", "Catalan"},
      {"per", "Persian"},
      {"fas", "Persian"},
      {"swa", "Swahili"},
      {"som", "Somali"},
      {"orm", "Oromo"},
      {"tir", "Tigrinya"},
      {"abk", "Abkhazian"},
      {"afr", "Afrikaans"},
      {"alb", "Albanian"},
      {"arg", "Aragonese"},
      {"arm", "Armenian"},
      {"asm", "Assamese"},
      {"ast", "Asturian"},
      {"aze", "Azerbaijani"},
      {"baq", "Basque"},
      {"bel", "Belarusian"},
      {"bos", "Bosnian"},
      {"bre", "Breton"},
      {"bur", "Burmese"},
      {"epo", "Esperanto"},
      {"geo", "Georgian"},
      {"gla", "Scottish Gaelic"},
      {"gle", "Irish"},
      {"glg", "Galician"},
      {"haw", "Hawaiian"},
      {"ibo", "Igbo"},
      {"kaz", "Kazakh"},
      {"khm", "Khmer"},
      {"kur", "Kurdish"},
      {"ltz", "Luxembourgish"},
      {"mac", "Macedonian"},
      {"mon", "Mongolian"},
      {"nav", "Navajo"},
      {"nep", "Nepali"},
      {"nno", "Norwegian Nynorsk"},
      {"nob", "Norwegian Bokmål"},
      {"oci", "Occitan"},
      {"ori", "Odia"},
      {"pus", "Pashto"},
      {"sco", "Scots"},
      {"sin", "Sinhala"},
      {"sme", "Northern Sami"},
      {"snd", "Sindhi"},
      {"syr", "Syriac"},
      {"tat", "Tatar"},
      {"tuk", "Turkmen"},
      {"wel", "Welsh"},
  };
  return table;
}

namespace {

const std::unordered_map<std::string, std::string>& nameByCode() {
  static const auto map = [] {
    std::unordered_map<std::string, std::string> m;
    for (const auto& [code, name] : languageNames()) m.emplace(code, name);
    return m;
  }();
  return map;
}

// _codeForName: lower-cased English name -> first code of that name.
const std::unordered_map<std::string, std::string>& codeForName() {
  static const auto map = [] {
    std::unordered_map<std::string, std::string> m;
    // emplace leaves an existing key alone, so the first row of a name wins and later rows such as
    // "deu" for German are ignored.
    for (const auto& [code, name] : languageNames()) m.emplace(lowerText(name), code);
    return m;
  }();
  return map;
}

// Extra codes that languageNames lacks, mostly two-letter ones. "en", "ja" and "ko" are absent
// because that table already has them. The values are returned as they stand, so each must be the
// first code of its name in languageNames.
const std::unordered_map<std::string, std::string>& twoLetterCodes() {
  static const std::unordered_map<std::string, std::string> map = {
      {"jap", "jpn"}, {"es", "spa"}, {"fr", "fre"}, {"de", "ger"}, {"it", "ita"}, {"pt", "por"},  {"ru", "rus"},
      {"zh", "chi"},  {"ar", "ara"}, {"hi", "hin"}, {"ta", "tam"}, {"te", "tel"}, {"am", "amh"},  {"tr", "tur"},
      {"id", "ind"},  {"th", "tha"}, {"vi", "vie"}, {"ms", "may"}, {"tl", "fil"}, {"pl", "pol"},  {"nl", "dut"},
      {"sv", "swe"},  {"da", "dan"}, {"fi", "fin"}, {"he", "heb"}, {"uk", "ukr"}, {"cs", "cze"},  {"hu", "hun"},
      {"ro", "rum"},  {"el", "gre"}, {"bn", "ben"}, {"ur", "urd"}, {"ml", "mal"}, {"kn", "kan"},  {"mr", "mar"},
      {"pa", "pan"},  {"bg", "bul"}, {"et", "est"}, {"lt", "lit"}, {"lv", "lav"}, {"sk", "slo"},  {"sl", "slv"},
      {"hr", "hrv"},  {"sr", "srp"}, {"is", "isl"}, {"ca", "cat"}, {"fa", "per"}, {"sw", "swa"},  {"so", "som"},
      {"om", "orm"},  {"ti", "tir"}, {"eu", "baq"}, {"gl", "glg"}, {"az", "aze"}, {"af", "afr"},  {"sq", "alb"},
      {"hy", "arm"},  {"be", "bel"}, {"bs", "bos"}, {"my", "bur"}, {"ka", "geo"}, {"kk", "kaz"},  {"km", "khm"},
      {"mk", "mac"},  {"mn", "mon"}, {"ne", "nep"}, {"ps", "pus"}, {"si", "sin"}, {"scr", "hrv"},
  };
  return map;
}

// Tags that say nothing about a language. "no" is among them, so a bare "no" gives no language
// while "nor" gives Norwegian.
bool isNoLanguageTag(std::string_view t) {
  static const std::unordered_set<std::string_view> tags = {
      "und", "auto", "unknown", "undetermined", "undefined", "none", "no", "mul", "mis", "zxx", "original", "org", ""};
  return tags.contains(t);
}

}  // namespace

// The lookup is case-sensitive and the table is lower case, so callers lower the code first.
std::optional<std::string> languageNameOfCode(std::string_view code) {
  auto it = nameByCode().find(std::string(code));
  if (it == nameByCode().end()) return std::nullopt;
  return it->second;
}

// Cleans the tag, then tries the code table, the English names and the extra codes in that order.
// "pt-BR" is lowered to "pt-br", cut to "pt" and found among the extra codes as "por". Empty or
// unknown input gives nullopt.
std::optional<std::string> canonicalLanguage(std::optional<std::string_view> tag) {
  static const Pattern numbered(R"(^([a-z]{2,3})[-_]\d+$)");
  static const Pattern region(R"(^([a-z]{2,3})[-_][a-z]{2,4}$)");
  std::string t = lowerText(trimView(tag.value_or("")));
  if (t.empty()) return std::nullopt;
  // At most one of the two cuts applies: "eng-2" loses its number here, and what remains has no
  // separator for the region pattern to match.
  if (auto m = numbered.find(t)) t = std::string(*m->group(1));
  if (auto m = region.find(t)) t = std::string(*m->group(1));
  // This check follows the cuts so that "und-1" is also caught, as "und".
  if (isNoLanguageTag(t)) return std::nullopt;
  // Going from code to name and back joins synonyms: "deu" becomes German and then "ger". at()
  // finds its key because both maps are built from the same table.
  if (auto name = languageNameOfCode(t)) return codeForName().at(lowerText(*name));
  if (auto it = codeForName().find(t); it != codeForName().end()) return it->second;
  if (auto it = twoLetterCodes().find(t); it != twoLetterCodes().end()) return it->second;
  return std::nullopt;
}

// Keeps the order of first appearance and drops unknown tags and repeats: "fra", "fre", "eng"
// becomes "fre", "eng".
std::vector<std::string> canonicalLanguages(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  for (const auto& t : tags) {
    auto c = canonicalLanguage(t);
    if (c && std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  }
  return out;
}

// Builds a display name and, unlike canonicalLanguage, keeps a track number: "eng-2" becomes
// "English 2". A code outside the table is shown in upper case, so "xyz" becomes "XYZ".
std::optional<std::string> languageName(std::optional<std::string_view> code) {
  static const Pattern numbered(R"(^([a-z]{2,3})[-_](\d+)$)");
  std::string t = lowerText(trimView(code.value_or("")));
  if (t.empty() || t == "und" || t == "auto") return std::nullopt;
  std::string base = t;
  std::optional<std::string> number;
  if (auto m = numbered.find(t)) {
    base = std::string(*m->group(1));
    number = std::string(*m->group(2));
  }
  std::string name = languageNameOfCode(base).value_or(upperText(base));
  return number ? name + " " + *number : name;
}

AudioTags AudioTags::mergedWith(const AudioTags& other) const {
  AudioTags out = *this;
  for (const auto& c : other.codes) {
    if (std::find(out.codes.begin(), out.codes.end(), c) == out.codes.end()) out.codes.push_back(c);
  }
  out.dual = dual || other.dual;
  out.dubbed = dubbed || other.dubbed;
  out.multi = multi || other.multi;
  out.subbed = subbed || other.subbed;
  return out;
}

namespace {

// Half-open range of byte offsets: start belongs to it, end does not.
struct Region {
  std::size_t start, end;
};

// Returns the stretches in which a language word counts as a tag. With cut set, that is the whole
// text except what lies between an episode marker and the next release marker, where an episode
// title may stand. Without it, only bracketed groups and a closing three-letter tag such as "-eng"
// count.
std::vector<Region> tagRegions(std::string_view text, bool cut) {
  static const Pattern episodeMarker(R"(\bs\d{1,2}[ ._-]*e\d{1,3}\b)");
  static const Pattern bracketGroup(R"(\[[^\]]*\]|\([^)]*\)|\{[^}]*\})");
  static const Pattern trailingCodeTag(R"(-[a-z]{3}$)");
  std::vector<Region> regions;
  if (cut) {
    std::size_t b = 0;
    std::size_t n = text.size();
    for (const auto& m : episodeMarker.findAll(text)) {
      // A marker inside the stretch already skipped must not move b backwards.
      if (m.start < b) continue;
      if (b < m.start) regions.push_back({b, m.start});
      auto next = releaseMarkerPattern().find(text, m.end);
      // With no release marker after the episode marker, the rest of the text is treated as title
      // and adds no region.
      b = next ? next->start : n;
    }
    if (b < n) regions.push_back({b, n});
    // Brackets count even inside a skipped title stretch. Regions may therefore overlap, which
    // does no harm because the caller asks only whether some region holds the word.
    for (const auto& m : bracketGroup.findAll(text)) regions.push_back({m.start, m.end});
  } else {
    for (const auto& m : bracketGroup.findAll(text)) regions.push_back({m.start, m.end});
    if (auto m = trailingCodeTag.find(text)) regions.push_back({m->start, m->end});
  }
  return regions;
}

bool inSet(std::string_view word, const std::unordered_set<std::string_view>& set) { return set.contains(word); }

}  // namespace

// Splits the text into words and checks each against the word sets. Flags such as dual or subbed
// are taken from anywhere in the text, while a language word must also start inside a region from
// tagRegions.
AudioTags parseAudioTags(std::optional<std::string_view> text, bool isLabel) {
  static const std::unordered_set<std::string_view> subtitleWords = {
      "sub",      "subs",      "subbed",  "esub",     "esubs",   "msub",    "msubs",
      "subtitle", "subtitles", "softsub", "softsubs", "hardsub", "hardsubs"};
  static const std::unordered_set<std::string_view> dubWords = {"dub", "dubs", "dubbed"};
  static const std::unordered_set<std::string_view> languageWords = {
      "english",    "eng", "hindi",      "hin", "korean",  "kor", "japanese",  "jpn",    "jap",     "chinese",
      "chi",        "zho", "tamil",      "tam", "telugu",  "tel", "malayalam", "mal",    "kannada", "kan",
      "marathi",    "mar", "bengali",    "ben", "punjabi", "pan", "urdu",      "urd",    "arabic",  "ara",
      "amharic",    "amh", "spanish",    "spa", "french",  "fre", "fra",       "german", "ger",     "deu",
      "italian",    "ita", "portuguese", "por", "russian", "rus", "turkish",   "tur",    "thai",    "tha",
      "vietnamese", "vie", "indonesian", "ind", "persian", "per", "fas"};
  static const Pattern token(R"([^ ._\-\[\]{}()/+,;:|]+)");

  std::string trimmed = trimText(text.value_or(""));
  if (trimmed.empty()) return {};
  std::string work;
  bool cut;
  if (isLabel) {
    // The word sets and patterns are lower case, so the label has to be lowered before matching. A
    // label is not passed through releaseBodyCut, and setting cut opens its whole length to
    // language words, apart from episode titles.
    work = lowerText(trimmed);
    cut = true;
  } else {
    auto [body, found] = releaseBodyCut(trimmed);
    work = std::move(body);
    cut = found;
  }
  auto regions = tagRegions(work, cut);
  auto tokens = token.findAll(work);
  AudioTags tags;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string_view w = tokens[i].text();
    if (w == "dual") tags.dual = true;
    if (w == "multi") tags.multi = true;
    if (inSet(w, subtitleWords)) tags.subbed = true;
    if (inSet(w, dubWords)) tags.dubbed = true;
    if (inSet(w, languageWords)) {
      std::size_t pos = tokens[i].start;
      bool inside = false;
      for (const auto& r : regions) {
        if (r.start <= pos && pos < r.end) {
          inside = true;
          break;
        }
      }
      if (!inside) continue;
      // A language followed by a subtitle word describes the subtitles, not the audio: the label
      // "Hindi Eng Subs" gives the code "hin" and sets subbed, but adds no "eng".
      if (i + 1 < tokens.size() && inSet(tokens[i + 1].text(), subtitleWords)) {
        tags.subbed = true;
        continue;
      }
      // Comparing canonical codes makes "French" and "fra" in one name a single entry.
      if (auto c = canonicalLanguage(w); c && std::find(tags.codes.begin(), tags.codes.end(), *c) == tags.codes.end()) {
        tags.codes.push_back(*c);
      }
    }
  }
  return tags;
}

}  // namespace bl
