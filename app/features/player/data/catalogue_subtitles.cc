/*
 * Fetches the list of library subtitle tracks for a title and the WebVTT text of one track, and
 * decides how the rows are named, ordered, filtered and remembered. askCatalogueSubTracks turns
 * the answer into sorted tracks, and the list helpers after it work without the network. A track's
 * key leads to its text, over the API or, with a "file:" prefix, in a local folder. Its language
 * tag, such as "eng-2", drives naming and grouping, and goes through storeStem so that different
 * spellings of one language meet.
 */
#include "features/player/data/catalogue_subtitles.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/utils/pattern.h"
#include "features/player/data/audio_boost.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/playback_env.h"

namespace bl {

namespace {

// Group 1 is the code and group 2 the optional number: "eng-2" gives "eng" and "2", while "pt-br"
// does not match.
const Pattern& languageKeyPattern() {
  static const Pattern p(R"(^([a-z]{2,3})(?:-(\d+))?$)");
  return p;
}

// The table comes before canonicalLanguage because the two disagree: Persian is "fas" here but
// "per" there. Other two-letter codes are looked up, "is" giving "isl", and three-letter codes
// outside the table stay as they are.
std::string storeStem(std::string_view code) {
  static const std::unordered_map<std::string_view, std::string_view> stems = {
      {"en", "eng"},  {"ar", "ara"}, {"fa", "fas"}, {"per", "fas"}, {"fr", "fre"},
      {"fra", "fre"}, {"es", "spa"}, {"he", "heb"}, {"scr", "hrv"}};
  if (auto it = stems.find(code); it != stems.end()) return std::string(it->second);
  if (code.size() == 2) return canonicalLanguage(code).value_or(std::string(code));
  return std::string(code);
}

std::optional<int> rankOf(std::string_view base) {
  static const std::unordered_map<std::string_view, int> ranks = {{"eng", 0}, {"en", 0},  {"ara", 1}, {"ar", 1},
                                                                  {"fas", 2}, {"per", 2}, {"fa", 2},  {"fre", 3},
                                                                  {"fra", 3}, {"fr", 3},  {"heb", 4}, {"he", 4}};
  if (auto it = ranks.find(base); it != ranks.end()) return it->second;
  return std::nullopt;
}

// "WEBVTT" after leading white space (a byte-order mark counts as such).
bool beginsWebVtt(std::string_view text) { return trimView(text).starts_with("WEBVTT"); }

std::string catalogueBase(std::int64_t contentId) { return "/api/premium/stream/" + std::to_string(contentId); }

std::int64_t alternativeNumber(const PatternMatch& m) {
  if (!m.group(2)) return 0;
  return parseIntText(*m.group(2)).value_or(0);
}

}  // namespace

std::optional<CatalogueSubTrack> CatalogueSubTrack::_fromJson(const base::Json& entry, bool tidy) {
  if (!entry.is_object()) return std::nullopt;
  auto key = textAt(entry, "key");
  auto language = textAt(entry, "language");
  auto label = textAt(entry, "label");
  std::optional<std::int64_t> lastCue;
  if (const base::Json* v = presentMember(entry, "lastCueMs")) {
    // A wrong type throws instead of skipping the entry. This happens before the key is checked,
    // so an entry without a key can throw too.
    if (!v->is_number()) throw base::JsonTypeError("\"lastCueMs\" should be a number");
    lastCue = apiInt(*v);
  }
  if (!key || key->empty()) return std::nullopt;
  CatalogueSubTrack t;
  t.key = *key;
  t.language = language.value_or("und");
  t.label = label.value_or(t.language);
  t.lastCueMs = lastCue;
  t.tidy = tidy;
  if (const base::Json* s = presentMember(entry, "synced"); s && s->is_boolean()) t.synced = s->get<bool>();
  const base::Json* od = presentMember(entry, "onDemand");
  t.onDemand = od && od->is_boolean() && od->get<bool>();
  return t;
}

CatalogueSubTrack CatalogueSubTrack::_asAlternative() const {
  CatalogueSubTrack t = *this;
  t.alternative = true;
  return t;
}

std::vector<std::pair<std::string, std::string>> _fileQuery(std::optional<FileRef> file) {
  // Only 0 rules out a channel id, so negative ones pass, while a message id must be positive.
  // Without a usable file the query gets neither c nor m.
  if (!file || file->channelId == 0 || file->messageId <= 0) return {};
  return {{"c", std::to_string(file->channelId)}, {"m", std::to_string(file->messageId)}};
}

// None means no usable answer was had; an empty list means the service answered and there is
// nothing to show. A 404 therefore gives an empty list, a 429 gives none, and a 503 gives none
// after calling onUnwell.
base::Task<std::optional<std::vector<CatalogueSubTrack>>> askCatalogueSubTracks(std::int64_t contentId,
                                                                                std::optional<int> episode,
                                                                                std::optional<FileRef> file,
                                                                                std::optional<int> season,
                                                                                std::function<void()> onUnwell) {
  QueryMap query;
  if (season) query.emplace_back("season", std::to_string(*season));
  if (episode) query.emplace_back("episode", std::to_string(*episode));
  for (auto& q : _fileQuery(file)) query.push_back(q);
  query.emplace_back("tidy", "1");
  base::Json answer;
  std::optional<CatalogueSubAskFailure> failure;
  try {
    GetOptions options{.query = std::move(query)};
    answer =
        (co_await api().getJson(catalogueBase(contentId) + "/catalogue-subs", std::move(options))).value_or(nullptr);
  } catch (const ApiException& e) {
    const std::optional<int>& status = e.status();
    // These two are 4xx codes but say nothing about the title's subtitles, so they are tested
    // before the last branch, which takes the other 4xx codes as a real answer.
    if (status == 401 || status == 429) {
      failure = CatalogueSubAskFailure::unreachable;
    } else if (status && *status >= 500) {
      failure = CatalogueSubAskFailure::unwell;
    } else if (!status || *status < 400) {
      // Without an error status the kind of failure decides, and only one marked as the server's
      // counts as unwell.
      failure =
          e.failure() == ApiFailure::server ? CatalogueSubAskFailure::unwell : CatalogueSubAskFailure::unreachable;
    } else {
      failure = CatalogueSubAskFailure::answered;
    }
  } catch (...) {
    co_return std::nullopt;
  }
  if (failure == CatalogueSubAskFailure::answered) co_return std::vector<CatalogueSubTrack>{};
  if (failure == CatalogueSubAskFailure::unwell) {
    if (onUnwell) onUnwell();
    co_return std::nullopt;
  }
  if (failure) co_return std::nullopt;
  const base::Json* tracks = base::member(answer, "tracks");
  if (!answer.is_object() || !tracks || !tracks->is_array()) co_return std::vector<CatalogueSubTrack>{};
  const base::Json* tidyValue = base::member(answer, "tidy");
  // The flag is sent once for the whole list and copied into each track, because the row helpers
  // below are given only tracks.
  bool tidy = tidyValue && tidyValue->is_boolean() && tidyValue->get<bool>();
  std::vector<CatalogueSubTrack> out;
  try {
    for (const auto& entry : *tracks) {
      if (auto t = CatalogueSubTrack::_fromJson(entry, tidy)) out.push_back(std::move(*t));
    }
  } catch (const std::exception&) {
    // One entry that throws also discards the tracks already read, so a half-read list is not
    // returned.
    co_return std::vector<CatalogueSubTrack>{};
  }
  co_return orderCatalogueSubs(std::move(out));
}

base::Task<std::vector<CatalogueSubTrack>> fetchCatalogueSubTracks(std::int64_t contentId, std::optional<int> episode,
                                                                   std::optional<FileRef> file,
                                                                   std::optional<int> season) {
  auto tracks = co_await askCatalogueSubTracks(contentId, episode, file, season);
  // Callers of this form cannot tell a failed request from a title without subtitles.
  co_return tracks.value_or(std::vector<CatalogueSubTrack>{});
}

base::Task<std::optional<std::string>> fetchCatalogueSubVtt(std::int64_t contentId, std::string key,
                                                            std::optional<FileRef> file) {
  if (key.starts_with("file:")) co_return co_await _readKeptCopy(key.substr(5));
  QueryMap query{{"path", key}};
  for (auto& q : _fileQuery(file)) query.push_back(q);
  try {
    auto text = co_await api().getText(catalogueBase(contentId) + "/catalogue-subs/file", std::move(query));
    // A reply that does not begin as WebVTT, such as an error page, counts as no subtitle.
    if (text && beginsWebVtt(*text)) co_return text;
  } catch (...) {
  }
  co_return std::nullopt;
}

namespace {
std::optional<std::string> realPath(const std::string& path) {
  // With a null buffer realpath allocates its result, which has to be released with free. It
  // returns null for a path that does not exist.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}
}  // namespace

base::Task<std::optional<std::string>> _readKeptCopy(std::string path) {
  if (!path.ends_with(".vtt")) co_return std::nullopt;
  std::optional<std::string> folder;
  try {
    folder = co_await supportFolder("download-subtitles");
  } catch (...) {
    co_return std::nullopt;
  }
  if (!folder) co_return std::nullopt;
  // The key comes from the service: follow links and dot segments before the
  // comparison, so it can only name a file that really lies in the folder.
  auto realFolder = realPath(*folder);
  auto realFile = realPath(path);
  // The ending is checked again because a link named .vtt may resolve to a file with another
  // ending.
  if (!realFolder || !realFile || !realFile->ends_with(".vtt")) co_return std::nullopt;
  gchar* parent = g_path_get_dirname(realFile->c_str());
  // The parent must equal the folder itself, so files in its subfolders are refused too.
  bool inside = *realFolder == parent;
  g_free(parent);
  if (!inside || !g_file_test(realFile->c_str(), G_FILE_TEST_IS_REGULAR)) co_return std::nullopt;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(realFile->c_str(), &contents, &length, nullptr)) co_return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  if (!beginsWebVtt(text)) co_return std::nullopt;
  co_return text;
}

std::string catalogueSubName(std::string_view key) {
  auto m = languageKeyPattern().find(key);
  if (!m) return std::string(key);
  std::string stem = storeStem(*m->group(1));
  // Rows say Farsi where languageName says Persian, so "per-2" reads "Farsi 2".
  std::string name = stem == "fas" ? "Farsi" : languageRowName(stem).value_or(upperText(stem));
  if (m->group(2)) return name + " " + std::string(*m->group(2));
  return name;
}

std::string catalogueSubRowLabel(const CatalogueSubTrack& track) {
  if (!track.tidy) return trf("From library · {0}", {catalogueSubName(track.language)});
  auto m = languageKeyPattern().find(track.language);
  if (!m) return track.label;
  std::string name = catalogueSubName(*m->group(1));
  // A tag without a number counts as the first, so "eng" gets the plain name and "eng-2" the
  // alternative label. A track marked by libraryRowsBesideFile gets that label whatever its
  // number.
  std::int64_t number = m->group(2) ? alternativeNumber(*m) : 1;
  if (!track.alternative && number < 2) return name;
  return trf("{0} · alternative", {name});
}

// "en" matches "eng" and "fa-2" matches "per-2", but "eng" and "eng-2" differ, as their numbers
// are 0 and 2. Tags outside the pattern match only as equal text.
bool sameCatalogueLanguage(std::string_view a, std::string_view b) {
  auto pair = [](std::string_view k) -> std::pair<std::string, std::int64_t> {
    if (auto m = languageKeyPattern().find(k)) return {storeStem(*m->group(1)), alternativeNumber(*m)};
    return {std::string(k), 0};
  };
  return pair(a) == pair(b);
}

// Gives the group a tag counts under, without its number: " EN-2 " becomes "eng". Text that is not
// such a tag gives an empty result, which libraryRowsBesideFile treats as having no group.
std::string subtitleLanguageBase(std::optional<std::string_view> text) {
  static const Pattern p(R"(^([a-z]{2,3})(?:-\d+)?$)");
  std::string t = lowerText(trimView(text.value_or("")));
  if (auto m = p.find(t)) return storeStem(*m->group(1));
  return "";
}

// Sorts by rank, then name, then number. Ranked languages take 0 to 4, other codes share 100 and
// so go by display name, and tags outside the pattern come last with 999. "spa", "eng-2", "heb",
// "eng" comes out as "eng", "eng-2", "heb", "spa".
std::vector<CatalogueSubTrack> orderCatalogueSubs(std::vector<CatalogueSubTrack> tracks) {
  auto sortKey = [](const CatalogueSubTrack& t) -> std::tuple<int, std::string, std::int64_t> {
    auto m = languageKeyPattern().find(t.language);
    if (!m) return {999, t.language, 0};
    std::string base(*m->group(1));
    auto rank = rankOf(base);
    return {rank.value_or(100), rank ? base : catalogueSubName(base), alternativeNumber(*m)};
  };
  std::stable_sort(tracks.begin(), tracks.end(),
                   [&](const CatalogueSubTrack& a, const CatalogueSubTrack& b) { return sortKey(a) < sortKey(b); });
  return tracks;
}

std::optional<CatalogueSubTrack> pickCatalogueSub(const std::vector<CatalogueSubTrack>& tracks) {
  const CatalogueSubTrack* best = nullptr;
  for (const auto& t : tracks) {
    const std::string& l = t.language;
    bool english = l == "eng" || l == "en" || l.starts_with("eng-") || l.starts_with("en-");
    // The shortest English tag wins, so "eng" beats "eng-2"; at equal length the earlier track
    // stays.
    if (english && (!best || l.size() < best->language.size())) best = &t;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::vector<CatalogueSubTrack> catalogueSubsThatFit(const std::vector<CatalogueSubTrack>& tracks,
                                                    std::int64_t durationUs) {
  if (durationUs <= 0) return tracks;
  // Allows one minute past the end, then goes from microseconds to milliseconds: 90 minutes is
  // 5,400,000,000 us and gives a limit of 5,460,000 ms.
  std::int64_t limit = (durationUs + 60'000'000) / 1000;
  std::vector<CatalogueSubTrack> out;
  for (const auto& t : tracks) {
    if (!t.lastCueMs || *t.lastCueMs <= limit) out.push_back(t);
  }
  return out;
}

// Allows two rows per language, counting the file's own. With one English track in the file, "eng"
// stays as an alternative and "eng-2" is dropped; with none, "eng" stays plain, "eng-2" becomes
// the alternative and "eng-3" is dropped. Earlier tracks win, so the order of the input decides
// which rows survive. If no track is tidy, the list comes back unchanged.
std::vector<CatalogueSubTrack> libraryRowsBesideFile(const std::vector<std::string>& fileLanguages,
                                                     const std::vector<CatalogueSubTrack>& tracks) {
  bool anyTidy = std::any_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.tidy; });
  if (tracks.empty() || !anyTidy) return tracks;
  std::map<std::string, int> fileCount;
  for (const auto& l : fileLanguages) {
    std::string b = subtitleLanguageBase(l);
    if (!b.empty()) ++fileCount[b];
  }
  std::map<std::string, int> kept;
  std::vector<CatalogueSubTrack> out;
  for (const auto& t : tracks) {
    std::string b = subtitleLanguageBase(t.language);
    if (b.empty()) {
      out.push_back(t);
      continue;
    }
    int f = fileCount[b];
    int k = kept[b];
    if (f + k >= 2) continue;
    kept[b] = k + 1;
    out.push_back(f + k > 0 ? t._asAlternative() : t);
  }
  return out;
}

std::string CatalogueSubChoice::_keyFor(std::int64_t contentId) {
  return "bl:player:catalogueSubLang:v1:" + std::to_string(contentId);
}

base::Task<std::optional<std::string>> CatalogueSubChoice::load(std::int64_t contentId) {
  auto store = co_await openPrefs();
  if (!store) co_return std::nullopt;
  // This key carries no content id, so its value cannot be tied to a title; it is removed when
  // found, not read.
  if (store->containsKey("bl:player:catalogueSubLang:v1")) store->remove("bl:player:catalogueSubLang:v1");
  auto v = store->getString(_keyFor(contentId));
  if (!v || v->empty()) co_return std::nullopt;
  co_return v;
}

base::Task<> CatalogueSubChoice::save(std::int64_t contentId, std::optional<std::string> key) {
  auto store = co_await openPrefs();
  if (!store) co_return;
  // An empty key clears the choice, in line with load, which reads empty text as none.
  if (key && !key->empty()) {
    store->setString(_keyFor(contentId), *key);
  } else {
    store->remove(_keyFor(contentId));
  }
}

}  // namespace bl
