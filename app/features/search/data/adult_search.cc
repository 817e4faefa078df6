/*
 * Decides whether a query is an adult search by looking up its words in two fixed sets.
 * adultSearchWords() lowers the text, joins a spaced "18 +" and splits it into words;
 * isAdultSearch() then needs each word to be in one of the sets and at least one in the adult set.
 * An unknown word makes the answer no, so ordinary titles that contain an adult word are left
 * alone.
 */
#include "features/search/data/adult_search.h"

#include <set>

#include "core/utils/pattern.h"

namespace bl {
namespace {

// Entries must be lower case and in the form adultSearchWords() produces, or they never match. The
// set is built on first use and never freed, so it stays valid during shutdown.
const std::set<std::string, std::less<>>& adultWords() {
  static const auto* words = new std::set<std::string, std::less<>>{
      "sex",      "sexx",       "sexxx",   "seks",     "secks",       "sexy",         "sexual",   "sexo",    "sexe",
      "porn",     "porno",      "pornos",  "porns",    "pornography", "pornographic", "pornhub",  "prono",   "p0rn",
      "pron",     "xxx",        "xxxx",    "xxxxx",    "xvideos",     "xnxx",         "xhamster", "erotic",  "erotica",
      "erotics",  "eroticism",  "erotik",  "erotico",  "nude",        "nudes",        "nudity",   "naked",   "adult",
      "adults",   "18+",        "+18",     "18plus",   "r18",         "nsfw",         "xrated",   "x-rated", "horny",
      "kinky",    "steamy",     "spicy",   "lustful",  "sensual",     "seductive",    "fuck",     "fucking", "boobs",
      "tits",     "pussy",      "orgasm",  "orgy",     "threesome",   "bdsm",         "hentai",   "smut",    "softcore",
      "hardcore", "uncensored", "vivamax", "onlyfans", "ወሲብ",         "የወሲብ",         "ወሲባዊ",     "ራቁት",     "ሴክስ",
      "ሰክስ",      "ፖርን",        "ፖርኖ"};
  return *words;
}

// These words neither make a query adult nor rule it out: "hot movies" is not adult, while "hot
// xxx movies" is.
const std::set<std::string, std::less<>>& neutralWords() {
  static const auto* words = new std::set<std::string, std::less<>>{
      "movie",  "movies",    "film",      "films",   "video",    "videos",   "scene",    "scenes",  "show",
      "shows",  "series",    "clip",      "clips",   "content",  "stuff",    "list",     "full",    "hd",
      "4k",     "1080p",     "720p",      "best",    "top",      "hot",      "hottest",  "very",    "most",
      "only",   "free",      "new",       "latest",  "good",     "watch",    "online",   "the",     "a",
      "an",     "for",       "with",      "and",     "of",       "in",       "on",       "to",      "me",
      "rated",  "r",         "x",         "18",      "explicit", "intense",  "extreme",  "uncut",   "unrated",
      "dirty",  "romantic",  "real",      "korean",  "indian",   "japanese", "filipino", "pinoy",   "chinese",
      "thai",   "hollywood", "bollywood", "english", "spanish",  "french",   "italian",  "turkish", "german",
      "polish", "amharic",   "ethiopian", "ፊልም",     "ፊልሞች",     "ፊልሞችን",    "የ",        "ያለው",     "ያላቸው"};
  return *words;
}

struct Patterns {
  Pattern eighteenPlus{R"(\b18\s*\+)"};
  Pattern plusEighteen{R"(\+\s*18\b)"};
  // "+" and "-" are not separators, so "18+" and "x-rated" stay whole and can match their entries.
  Pattern notWord{R"([^\p{L}\p{N}+\-]+)"};
  Pattern edgeDashes{R"(^-+|-+$)"};
};
const Patterns& patterns() {
  static const auto* p = new Patterns();
  return *p;
}

}  // namespace

std::vector<std::string> adultSearchWords(std::string_view text) {
  const Patterns& p = patterns();
  std::string s = lowerText(text);
  // Joining has to come before the split: "18 +" would otherwise become "18", which is neutral,
  // and "+", which is in neither set, and the query would pass as ordinary.
  s = p.eighteenPlus.replaceAll(s, "18+");
  s = p.plusEighteen.replaceAll(s, "+18");
  std::vector<std::string> words;
  std::size_t from = 0;
  auto take = [&](std::string_view piece) {
    // "-xxx-" becomes "xxx", while the dash inside "x-rated" stays. A piece of dashes alone, or
    // the empty piece beside a separator at either end, is dropped.
    std::string w = p.edgeDashes.replaceAll(piece, "");
    if (!w.empty()) words.push_back(std::move(w));
  };
  for (const PatternMatch& m : p.notWord.findAll(s)) {
    take(std::string_view(s).substr(from, m.start - from));
    from = m.end;
  }
  // The text after the last separator, or the whole text when there is none.
  take(std::string_view(s).substr(from));
  return words;
}

// "Hot 18 + movies" gives "hot", "18+" and "movies": two neutral words and an adult one, so true.
// "sex education" is false because "education" is in neither set.
bool isAdultSearch(std::string_view text) {
  const std::vector<std::string> words = adultSearchWords(text);
  if (words.empty() || words.size() > 6) return false;
  bool adult = false;
  for (const std::string& w : words) {
    if (adultWords().count(w)) {
      adult = true;
    } else if (!neutralWords().count(w)) {
      return false;
    }
  }
  return adult;
}

}  // namespace bl
