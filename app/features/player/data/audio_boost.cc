/*
 * Drives a player's volume boost through mpv commands and, separately, turns track labels into
 * flag files and display names. AudioBoost::set tries a labelled limiter filter first and falls
 * back to the volume property once the sink reports a failure, while level and ducking go through
 * the volume property in either mode. The sink from mpvAudioBoostSink reads each command's effect
 * back with commandApplied and throws on a mismatch, and that exception is what triggers the
 * fallback. The language functions normalise their input, try the regional names first and then
 * the general tables.
 */
#include "features/player/data/audio_boost.h"

#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/utils/pattern.h"
#include "features/player/data/audio_language.h"

namespace bl {

namespace {
constexpr std::string_view kLabel = "@bl-volume-boost";

// mpv's volume scale is cubic, so a linear gain needs its cube root: 2 becomes 1.2599, and volume
// 125.99 doubles the amplitude.
double cubeRoot(double q) { return q == 1 ? 1 : std::cbrt(q); }
double bounded(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// Clears the flag and wakes the waiters from a destructor, so this also happens when a send throws
// out of set. The flag is a reference, so the AudioBoost must outlive the running task.
struct BusyReset {
  bool& flag;
  std::shared_ptr<base::Event> idle;
  ~BusyReset() {
    flag = false;
    idle->set();
  }
};
}  // namespace

double AudioBoost::clamp(double p) {
  if (!std::isfinite(p)) return 100;
  return bounded(p, 100, 200);
}

MpvCommand AudioBoost::filter(double p) {
  // level_in is a linear factor, so 150 becomes 1.50. The label lets filterRemoval take out this
  // one filter and leave others in the chain alone. No clamping happens here; set does it
  // beforehand.
  std::string text = std::string(kLabel) + ":lavfi=[alimiter=level_in=" + fixedText(p / 100, 2) +
                     ":limit=0.95:level=disabled:attack=5:release=50:latency=1]";
  return {"af", "add", text};
}

MpvCommand AudioBoost::filterRemoval() { return {"af", "remove", std::string(kLabel)}; }

MpvCommand AudioBoost::softGain(double p, double factor) {
  double f = std::isfinite(factor) ? bounded(factor, 0, 1) : 1;
  return {"set", "volume", fixedText(100 * f * cubeRoot(clamp(p) / 100), 2)};
}

bool AudioBoost::commandApplied(const MpvCommand& command, std::string_view readBack) {
  if (command.size() < 3) return false;
  if (command[0] == "set") {
    auto got = parseDoubleText(trimView(readBack));
    auto want = parseDoubleText(command[2]);
    // Commands carry two decimals, hence the tolerance of 0.01; the tiny extra absorbs
    // floating-point error right at that limit.
    return got && want && std::fabs(*got - *want) <= 0.01 + 1e-9;
  }
  if (command[0] == "af" && command[1] == "remove") return !contains(readBack, kLabel);
  if (command[0] == "af" && command[1] == "add") {
    const std::string& text = command[2];
    // Compares just the text between "lavfi=[" and the closing bracket, so the read-back may wrap
    // the parameters differently, but a changed level_in still fails.
    std::size_t at = text.rfind("lavfi=[");
    if (at == std::string::npos || text.empty()) return false;
    std::string params = text.substr(at + 7);
    if (!params.empty()) params.pop_back();
    return contains(readBack, kLabel) && contains(readBack, params);
  }
  return false;
}

// level is already on the volume scale, while duck is a linear gain and needs converting: level 1
// with duck 0.5 gives about 0.794.
double AudioBoost::_ducked() const { return duck == 1 ? level : level * cubeRoot(duck); }

base::Task<> AudioBoost::set(double p) {
  // A change requested during another is dropped, not queued; wait on idle() first if it must take
  // effect.
  if (busy) co_return;
  p = clamp(p);
  if (p == percent) co_return;
  busy = true;
  // Flag and event are set before the first co_await, so a caller that runs during the send finds
  // both in place.
  _idle = std::make_shared<base::Event>();
  BusyReset reset{busy, _idle};
  if (p != 100) {
    co_await _boost(p);
  } else if (softOnly) {
    co_await send(softGain(100, _ducked()));
  } else {
    co_await send(filterRemoval());
  }
  // Reached only when the send succeeded. After a failure the old value remains, so asking for the
  // same percent again is not skipped as unchanged.
  percent = p;
}

base::Task<> AudioBoost::idle() {
  if (!busy || !_idle) co_return;
  // The local copy keeps this event alive if a later set replaces _idle during the wait.
  auto idle = _idle;
  co_await idle->wait();
}

base::Task<> AudioBoost::_boost(double p) {
  if (!softOnly) {
    bool applied = false;
    try {
      co_await send(filter(p));
      applied = true;
    } catch (...) {
      // From here on this object uses the soft gain; no method turns the filter back on. The gain
      // is sent below because co_await is not allowed inside a catch handler.
      softOnly = true;
    }
    if (applied) co_return;
  }
  co_await send(softGain(p, _ducked()));
}

base::Task<> AudioBoost::setLevel(double x) {
  level = std::isfinite(x) ? bounded(x, 0, 1) : level;
  // While the filter carries the boost, the volume is computed for 100; using percent here would
  // apply the boost twice.
  co_await send(softGain(softOnly ? percent : 100, _ducked()));
}

base::Task<> AudioBoost::setDuck(double d) {
  double next = std::isfinite(d) ? bounded(d, 0, 1) : 1;
  // The comparison is with the last accepted value, so a slow fade in tiny steps still gets
  // through once the steps add up to 0.005.
  if (std::fabs(next - duck) < 0.005) co_return;
  duck = next;
  co_await send(softGain(softOnly ? percent : 100, _ducked()));
}

AudioBoost::Sink mpvAudioBoostSink(std::function<base::Task<>(MpvCommand)> command,
                                   std::function<base::Task<std::optional<std::string>>(std::string)> read) {
  return base::keeping([command, read](MpvCommand c) -> base::Task<> {
    if (!command || !read) throw std::runtime_error("Audio processing unavailable");
    co_await command(c);
    // A "set" is checked against the property it names, the filter commands against the whole "af"
    // list.
    std::string property = c[0] == "set" && c.size() > 1 ? c[1] : "af";
    auto back = co_await read(property);
    if (!back || !AudioBoost::commandApplied(c, *back)) throw std::runtime_error("Audio boost filter was not applied");
  });
}

// ---- language flags and row names ----

namespace {

// Keys are lower case with hyphens, because both lookups normalise to that form; a key written
// otherwise would not be found.
const std::unordered_map<std::string, std::string>& specialNames() {
  static const std::unordered_map<std::string, std::string> m = {
      {"pt-br", "Brazilian Portuguese"},
      {"pob", "Brazilian Portuguese"},
      {"portuguese (brazil)", "Brazilian Portuguese"},
      {"es-419", "Latin American Spanish"},
      {"es-mx", "Latin American Spanish"},
      {"spl", "Latin American Spanish"},
      {"spanish (latin america)", "Latin American Spanish"},
      {"pm", "Portuguese (Mozambique)"},
      {"pom", "Portuguese (Mozambique)"},
      {"zht", "Traditional Chinese"},
      {"zhe", "Chinese"},
      {"ze", "Chinese"},
  };
  return m;
}

// Keyed by lower-case English name. A language missing here, such as Traditional Chinese, has no
// flag.
const std::unordered_map<std::string, std::string>& flagTable() {
  static const std::unordered_map<std::string, std::string> m = {
      {"english", "gb"},
      {"spanish", "es"},
      {"latin american spanish", "mx"},
      {"french", "fr"},
      {"german", "de"},
      {"italian", "it"},
      {"portuguese", "pt"},
      {"brazilian portuguese", "br"},
      {"russian", "ru"},
      {"japanese", "jp"},
      {"korean", "kr"},
      {"chinese", "cn"},
      {"arabic", "sa"},
      {"hindi", "in"},
      {"tamil", "in"},
      {"telugu", "in"},
      {"malayalam", "in"},
      {"kannada", "in"},
      {"marathi", "in"},
      {"punjabi", "in"},
      {"gujarati", "in"},
      {"bengali", "bd"},
      {"urdu", "pk"},
      {"amharic", "et"},
      {"oromo", "et"},
      {"tigrinya", "et"},
      {"somali", "so"},
      {"swahili", "tz"},
      {"turkish", "tr"},
      {"indonesian", "id"},
      {"thai", "th"},
      {"vietnamese", "vn"},
      {"malay", "my"},
      {"filipino", "ph"},
      {"polish", "pl"},
      {"dutch", "nl"},
      {"swedish", "se"},
      {"norwegian", "no"},
      {"norwegian bokmål", "no"},
      {"danish", "dk"},
      {"finnish", "fi"},
      {"hebrew", "il"},
      {"ukrainian", "ua"},
      {"czech", "cz"},
      {"hungarian", "hu"},
      {"romanian", "ro"},
      {"greek", "gr"},
      {"bulgarian", "bg"},
      {"estonian", "ee"},
      {"lithuanian", "lt"},
      {"latvian", "lv"},
      {"slovak", "sk"},
      {"slovenian", "si"},
      {"croatian", "hr"},
      {"serbian", "rs"},
      {"icelandic", "is"},
      {"persian", "ir"},
      {"farsi", "ir"},
      {"afrikaans", "za"},
      {"albanian", "al"},
      {"armenian", "am"},
      {"azerbaijani", "az"},
      {"belarusian", "by"},
      {"bosnian", "ba"},
      {"burmese", "mm"},
      {"georgian", "ge"},
      {"kazakh", "kz"},
      {"khmer", "kh"},
      {"lao", "la"},
      {"macedonian", "mk"},
      {"mongolian", "mn"},
      {"nepali", "np"},
      {"pashto", "af"},
      {"sinhala", "lk"},
      {"uzbek", "uz"},
      {"catalan", "es-ct"},
      {"basque", "es-pv"},
      {"galician", "es-ga"},
  };
  return m;
}

std::optional<std::string> flagPath(const std::string& lowerName) {
  auto it = flagTable().find(lowerName);
  if (it == flagTable().end()) return std::nullopt;
  return "assets/flags/" + it->second + ".svg";
}

}  // namespace

std::optional<std::string> languageFlagAsset(std::string_view label) {
  // Whitespace is required on both sides of the dash, so "English - Dolby 5.1" is cut to "English"
  // but "pt-BR" stays whole.
  static const Pattern dash(R"(\s+[-–]\s+)");
  static const Pattern bracketed(R"(\(.*?\))");
  static const Pattern tail(R"(( · .*| \d+|[-_]\d+)$)");
  static const Pattern dub(R"( dub(?:bed)?$)");
  static const Pattern codeLike(R"(^[a-z]{2,3}([-_][A-Za-z0-9]+)*$)");
  std::string_view headView = label;
  if (auto m = dash.find(label)) headView = label.substr(0, m->start);
  std::string head = trimText(headView);
  std::string key = replaceAllText(lowerText(head), "_", "-");
  // Looked up before brackets are stripped, or "portuguese (brazil)" would lose its region. A
  // match ends the search even without a flag, so "zht" does not fall back to the Chinese one.
  if (auto it = specialNames().find(key); it != specialNames().end()) return flagPath(lowerText(it->second));
  std::string name = lowerText(trimView(bracketed.replaceAll(head, "")));
  // The tail goes before the dub suffix, so "english dub 2" shrinks to "english dub" and then to
  // "english".
  name = trimText(tail.replaceFirst(name, ""));
  name = trimText(dub.replaceFirst(name, ""));
  // Folds a doubled three-letter code: "engeng" becomes "eng".
  if (name.size() == 6 && name.substr(0, 3) == name.substr(3)) name = name.substr(0, 3);
  std::string lookup = name;
  if (codeLike.test(head)) lookup = canonicalLanguage(name).value_or(name);
  std::string english = lowerText(languageName(lookup).value_or(""));
  if (auto p = flagPath(name)) return p;
  return flagPath(english);
}

std::optional<std::string> languageRowName(std::string_view code) {
  static const Pattern shape(R"(^([a-z]{2,3})(?:-(\d{1,2}|\d{3}|[a-z]{2}))?$)");
  auto shown = languageName(code);
  if (!shown) return std::nullopt;
  std::string key = replaceAllText(lowerText(trimView(code)), "_", "-");
  auto m = shape.find(key);
  if (!m) return shown;
  std::string base(*m->group(1));
  std::optional<std::string> suffix;
  if (m->group(2)) suffix = std::string(*m->group(2));
  // One or two digits number an alternative track, as in "en-2"; three digits ("es-419") or two
  // letters ("pt-br") are a region and stay in the lookup key.
  bool numbered = suffix && suffix->size() <= 2 && (*suffix)[0] >= '0' && (*suffix)[0] <= '9';
  if (numbered) key = base;
  std::optional<std::string> name;
  if (auto it = specialNames().find(key); it != specialNames().end()) name = it->second;
  if (!name) name = languageNameOfCode(base);
  if (!name) {
    // Tries the canonical form of the code when the base itself has no name; if that fails too,
    // the general name from languageName is kept.
    if (auto c = canonicalLanguage(base)) name = languageNameOfCode(*c);
  }
  if (!name) return shown;
  return numbered ? *name + " " + *suffix : *name;
}

}  // namespace bl
