/*
 * Keeps the viewer's subtitle choices in the local preference store and exchanges the language
 * list with the account. Language codes pass through canonicalLanguage before they are compared,
 * so lists and lookups share one spelling per language. A load reads the store and falls back to a
 * default when the store or the value is absent, while a save without a store does nothing.
 * syncFromServer builds on load, save and _push: what the service holds is stored locally, and
 * what it lacks is sent up from here.
 */
#include "features/player/data/subtitle_language_prefs.h"

#include <algorithm>
#include <cmath>

#include "core/api/api_client.h"
#include "core/utils/pattern.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/playback_env.h"

namespace bl {

namespace {
constexpr std::string_view kLanguagesKey = "player.subtitle.languages";
constexpr std::string_view kPrefsPath = "/api/me/playback-prefs";

// Keeps the first occurrence of each language and drops parts that canonicalLanguage does not
// recognise, so "fra,en,fr,xx" becomes fre, eng. Order matters because it is the viewer's order of
// preference.
std::vector<std::string> canonicalList(std::string_view joined) {
  std::vector<std::string> out;
  for (const auto& part : splitText(joined, ',')) {
    auto c = canonicalLanguage(part);
    if (c && std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  }
  return out;
}
}  // namespace

const std::set<std::string>& stockedSubtitleLanguages() {
  static const std::set<std::string> set = [] {
    static const char* kCodes[] = {
        "eng", "spa", "por", "fre", "chi", "ind", "pol", "may", "fin", "kor", "dut", "swe", "dan", "hun", "ger", "cze",
        "ara", "ita", "tur", "gre", "jpn", "heb", "rum", "tha", "vie", "hrv", "ukr", "nob", "nor", "rus", "slo", "bul",
        "fil", "slv", "lit", "lav", "est", "hin", "tel", "tam", "fas", "abk", "afr", "alb", "arg", "arm", "asm", "ast",
        "aze", "baq", "bel", "bos", "bre", "bur", "epo", "geo", "gla", "gle", "glg", "haw", "ibo", "kaz", "khm", "kur",
        "ltz", "mac", "mon", "nav", "nep", "nno", "oci", "ori", "pus", "sco", "sin", "sme", "snd", "syr", "tat", "tuk",
        "wel", "srp", "ben", "ice", "mal", "cat", "urd", "kan", "swa", "som", "mar"};
    std::set<std::string> s;
    // A code without a canonical form is kept as written. Lookups must use canonical codes: "fas"
    // is listed above but stored as "per".
    for (const char* c : kCodes) s.insert(canonicalLanguage(c).value_or(c));
    return s;
  }();
  return set;
}

const std::vector<std::pair<std::string, std::string>>& subtitleLanguageOptions() {
  static const auto options = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [code, name] : languageNames()) {
      auto c = canonicalLanguage(code);
      if (!c || !stockedSubtitleLanguages().contains(*c)) continue;
      // Several codes may share one canonical form; the first name met is kept, so no language is
      // offered twice.
      if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == *c; })) continue;
      out.emplace_back(*c, name);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
  }();
  return options;
}

const std::vector<std::pair<std::string, std::string>>& subtitleCodepages() {
  static const std::vector<std::pair<std::string, std::string>> pages = {
      {"auto", "Detect automatically"},
      {"utf-8", "Unicode (UTF-8)"},
      {"cp1256", "Arabic (Windows-1256)"},
      {"cp1255", "Hebrew (Windows-1255)"},
      {"cp1251", "Cyrillic (Windows-1251)"},
      {"cp1253", "Greek (Windows-1253)"},
      {"cp1254", "Turkish (Windows-1254)"},
      {"cp1250", "Central European (Windows-1250)"},
      {"cp1252", "Western European (Windows-1252)"},
  };
  return pages;
}

// The result is never empty and always ends with English: "fr" gives fre, eng, while "en" or a
// language outside the stocked set gives eng alone.
std::vector<std::string> seededSubtitleLanguages(std::string_view localeCode) {
  auto c = canonicalLanguage(localeCode);
  if (c && stockedSubtitleLanguages().contains(*c)) {
    if (*c == "eng") return {"eng"};
    return {*c, "eng"};
  }
  return {"eng"};
}

base::Task<std::vector<std::string>> SubtitleLanguagePrefs::load() {
  auto store = co_await openPrefs();
  std::vector<std::string> list;
  if (store) {
    if (auto v = store->getString(kLanguagesKey)) list = canonicalList(*v);
  }
  // Also reached when a stored text holds no recognised code. The seeded list is returned but not
  // written, so it keeps following the locale until something is saved.
  if (list.empty()) {
    auto& env = playbackEnv();
    list = seededSubtitleLanguages(env.localeLanguage ? env.localeLanguage() : std::string("en"));
  }
  co_return list;
}

base::Task<> SubtitleLanguagePrefs::save(std::vector<std::string> codes, bool push) {
  auto store = co_await openPrefs();
  // Without a store the push is skipped too, so the account never receives a list that could not
  // be kept here.
  if (!store) co_return;
  // Has to come before the push, which moves codes away.
  store->setString(kLanguagesKey, joinText(codes, ","));
  if (push) base::spawn(_push(std::move(codes)));
}

// Runs detached from its callers, so a failure ends here: the local list stays as saved and
// nothing is retried from this method.
base::Task<> SubtitleLanguagePrefs::_push(std::vector<std::string> codes) {
  try {
    base::Json body = base::Json::object();
    body["subtitleLanguages"] = joinText(codes, ",");
    auto putting = api().putJson(std::string(kPrefsPath), std::move(body));
    co_await putting;
  } catch (...) {
  }
}

base::Task<> SubtitleLanguagePrefs::syncFromServer() {
  base::Json answer;
  try {
    auto getting = api().getJson(std::string(kPrefsPath));
    // A missing answer becomes JSON null, which the object check below turns into an early return
    // with local values untouched.
    answer = (co_await getting).value_or(nullptr);
  } catch (...) {
    co_return;
  }
  if (!answer.is_object()) co_return;
  const base::Json* prefs = base::member(answer, "prefs");
  if (prefs && prefs->is_object()) {
    const base::Json* audio = base::member(*prefs, "audioLanguage");
    // (A conditional of temporaries inside co_await miscompiles with GCC 12.)
    base::Json audioValue;
    // A missing key leaves audioValue null, and adopt is called either way.
    if (audio) audioValue = *audio;
    co_await AudioLanguagePrefs::adopt(std::move(audioValue));
    const base::Json* subtitles = base::member(*prefs, "subtitleLanguages");
    if (subtitles && subtitles->is_string()) {
      // Passes push as false so that the list just read is not sent straight back. It is stored in
      // canonical form: "en,ar" becomes "eng,ara".
      auto saving = save(canonicalList(subtitles->get<std::string>()), false);
      co_await saving;
    } else {
      // The account has preferences but no subtitle text, so the local list goes up. load may
      // return the seeded default, which is then pushed without being stored.
      auto local = co_await load();
      if (!local.empty()) base::spawn(_push(std::move(local)));
    }
    co_return;
  }
  auto local = co_await load();
  base::spawn(_push(std::move(local)));
  base::spawn(AudioLanguagePrefs::pushSaved());
}

// Puts code into one of three slots and returns the filled slots in order. An empty code clears
// its slot, except the first, which can only be replaced.
std::vector<std::string> subtitleLanguagesWith(const std::vector<std::string>& list, int index, std::string_view code) {
  if (index == 0 && code.empty()) return list;
  std::vector<std::string> slots(3);
  for (std::size_t i = 0; i < 3 && i < list.size(); ++i) slots[i] = list[i];
  // An index outside 0 to 2 returns the list whole, even past three entries, whereas a valid index
  // cuts it to three.
  if (index < 0 || index > 2) return list;
  if (!code.empty()) {
    // Choosing a language already in another slot moves it: eng, fre with "eng" at index 2 leaves
    // the slots empty, fre, eng, and so fre, eng.
    for (auto& s : slots) {
      if (s == code) s.clear();
    }
  }
  slots[static_cast<std::size_t>(index)] = std::string(code);
  std::vector<std::string> out;
  for (auto& s : slots) {
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

int pickByLanguage(const std::vector<std::string>& trackLanguages, const std::vector<std::string>& preferred) {
  // Preference is the outer loop, so a better liked language beats an earlier track. Only the
  // track side is canonicalised; preferred must already be canonical.
  for (const auto& want : preferred) {
    for (std::size_t i = 0; i < trackLanguages.size(); ++i) {
      if (canonicalLanguage(trackLanguages[i]) == want) return static_cast<int>(i);
    }
  }
  return -1;
}

int bestLanguageRank(const std::vector<std::string>& trackLanguages, const std::vector<std::string>& preferred) {
  for (std::size_t i = 0; i < preferred.size(); ++i) {
    for (const auto& t : trackLanguages) {
      if (canonicalLanguage(t) == preferred[i]) return static_cast<int>(i);
    }
  }
  // No match ranks just behind the last preference, so a lower rank is always the better one.
  return static_cast<int>(preferred.size());
}

namespace {
std::string delayKey(std::int64_t contentId) { return "player.subtitle.delay." + std::to_string(contentId); }
double clampDelay(double s) { return std::isfinite(s) ? std::min(10.0, std::max(-10.0, s)) : 0; }
}  // namespace

base::Task<double> SubtitleDelayMemory::load(std::int64_t contentId) {
  auto store = co_await openPrefs();
  if (!store) co_return 0.0;
  // Clamped on reading as well, since the stored number may lie outside the range.
  co_return clampDelay(store->getDouble(delayKey(contentId)).value_or(0));
}

base::Task<> SubtitleDelayMemory::save(std::int64_t contentId, double seconds) {
  auto store = co_await openPrefs();
  if (!store) co_return;
  // Zero is what load returns for a missing key, so removing the key keeps the store free of
  // titles without a delay.
  if (seconds == 0) {
    store->remove(delayKey(contentId));
  } else {
    store->setDouble(delayKey(contentId), clampDelay(seconds));
  }
}

base::Task<bool> SubtitleDialoguePrefs::load() {
  auto store = co_await openPrefs();
  co_return store ? store->getBool("player.subtitle.dialogueOnly").value_or(false) : false;
}

base::Task<> SubtitleDialoguePrefs::save(bool on) {
  auto store = co_await openPrefs();
  if (store) store->setBool("player.subtitle.dialogueOnly", on);
}

// The match is exact and case-sensitive: "cp1256" is kept, "CP1256" falls back to "auto". Both
// load and save go through here, so an unlisted code is neither stored nor returned.
std::string _knownCodepage(std::optional<std::string_view> text) {
  if (!text) return "auto";
  for (const auto& [code, label] : subtitleCodepages()) {
    if (code == *text) return code;
  }
  return "auto";
}

base::Task<std::string> SubtitleCodepagePrefs::load() {
  auto store = co_await openPrefs();
  if (!store) co_return std::string("auto");
  auto v = store->getString("player.subtitle.codepage");
  co_return _knownCodepage(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

base::Task<> SubtitleCodepagePrefs::save(std::string code) {
  auto store = co_await openPrefs();
  if (store) store->setString("player.subtitle.codepage", _knownCodepage(code));
}

std::string subCodepageProperty(std::string_view code) {
  if (code == "auto") return "auto";
  return "+" + std::string(code);
}

}  // namespace bl
