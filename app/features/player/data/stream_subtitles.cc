/*
 * Gathers the subtitle rows of a stream, orders them for the audio being heard, picks the one to
 * start with and fetches its cues. Library rows carry a catalogueKey and packaged rows a url, and
 * that difference decides later how the text is fetched. Language codes are compared in canonical
 * form, with a numeric suffix such as "-2" removed where several rows may share a language. A
 * failed packaged list or cue download turns into an empty result, so playback can go on without
 * it.
 */
#include "features/player/data/stream_subtitles.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/utils/pattern.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/subtitle_language_prefs.h"

namespace bl {

namespace {

std::optional<FileRef> fileRefOf(const HlsSubsSource& p) {
  // Both ids are needed to name a file; one alone counts as none.
  if (!p.channelId || !p.messageId) return std::nullopt;
  return FileRef{*p.channelId, *p.messageId};
}

// GET of a stream side file: 8 s to connect, 15 s to the head, status 200 and
// strict UTF-8 or it fails.
base::Task<std::string> sideGet(std::string address) {
  auto& env = playbackEnv();
  // The hook is optional. Applying it here covers both "subs.json" and the subtitle files, just
  // before each request.
  if (env.freshLink) address = env.freshLink(address);
  HttpLimits limits{.connectMs = 8000, .headMs = 15000, .idleMs = 0};
  auto http = httpClientFor(limits);
  std::vector<std::pair<std::string, std::string>> headers;
  HttpReply reply = co_await http->get(address, std::move(headers), limits);
  if (reply.status != 200) throw std::runtime_error(std::to_string(reply.status));
  // The explicit length makes the check cover the whole body; a zero byte inside it counts as
  // malformed.
  if (!g_utf8_validate(reply.body.data(), static_cast<gssize>(reply.body.size()), nullptr)) {
    throw std::runtime_error("malformed UTF-8");
  }
  co_return std::move(reply.body);
}

// Takes base by value so that the text stays alive in the coroutine while the download is pending.
// Any failure gives an empty list, which leaves the library rows usable.
base::Task<std::vector<StreamSubRow>> packaging(std::string base) {
  try {
    std::string text = co_await sideGet(base + "/subs.json");
    auto json = base::parseJson(text);
    if (!json) co_return std::vector<StreamSubRow>{};
    co_return packagingSubRows(*json, base);
  } catch (...) {
    co_return std::vector<StreamSubRow>{};
  }
}

// Missing and null become empty text, and other non-strings their JSON form. A number given as
// language therefore reaches the shape test as digits and is turned down there.
std::string textForm(const base::Json* v) {
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  return base::dumpJson(*v);
}

// "eng-2" and "eng_2" become "eng"; "en-US" stays whole because its suffix is not a number.
std::string stem(std::string_view language) {
  static const Pattern trailing(R"([-_]\d+$)");
  return trailing.replaceFirst(language, "");
}

}  // namespace

base::Task<std::vector<StreamSubRow>> loadStreamSubRows(std::int64_t contentId, HlsSubsSource playback,
                                                        std::optional<int> episode, std::optional<int> season) {
  auto file = fileRefOf(playback);
  auto libraryTask = fetchCatalogueSubTracks(contentId, episode, file, season);
  std::optional<base::Task<std::vector<StreamSubRow>>> packagedTask;
  if (playback.subs) packagedTask.emplace(packaging(playback.base));
  // Library rows are placed before packaged ones. Nothing is caught here, so an exception from the
  // library fetch reaches the caller.
  auto tracks = co_await libraryTask;
  std::vector<StreamSubRow> rows;
  for (const auto& t : tracks) {
    rows.push_back(StreamSubRow{.language = t.language,
                                .label = catalogueSubRowLabel(t),
                                .catalogueKey = t.key,
                                .url = std::nullopt,
                                .audio = std::nullopt,
                                .onDemand = t.onDemand});
  }
  if (packagedTask) {
    for (auto& r : co_await *packagedTask) rows.push_back(std::move(r));
  }
  co_return rows;
}

std::vector<StreamSubRow> packagingSubRows(const base::Json& json, std::string_view base) {
  // Tested after trimming and lowering, so " ENG " passes while "en-US" does not.
  static const Pattern languageShape(R"(^[a-z]{2,3}$)");
  static const Pattern fileShape(R"(^[\w./-]+\.vtt$)");
  std::vector<StreamSubRow> rows;
  const base::Json* tracks = base::member(json, "tracks");
  if (!json.is_object() || !tracks || !tracks->is_array()) return rows;
  for (const auto& entry : *tracks) {
    if (!entry.is_object()) continue;
    std::string language = lowerText(trimView(textForm(base::member(entry, "language"))));
    std::string file = textForm(base::member(entry, "file"));
    // The file pattern allows dots and slashes, so "../x.vtt" would match it; the extra test for
    // ".." keeps paths from climbing out of the base folder.
    if (!languageShape.test(language) || !fileShape.test(file) || contains(file, "..")) continue;
    StreamSubRow row;
    row.language = language;
    row.label = catalogueSubName(language);
    row.url = std::string(base) + "/" + file;
    // Empty or non-string audio is left unset, which makes the row independent of the audio heard.
    if (const base::Json* a = base::member(entry, "audio"); a && a->is_string() && !a->get<std::string>().empty()) {
      row.audio = a->get<std::string>();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Works in three passes: packaged rows made for the audio heard, then all library rows, then
// packaged rows without an audio tie for languages still missing. A row tied to some other audio,
// or to any audio when heard is unknown, is left out.
std::vector<StreamSubRow> composeStreamSubRows(const std::vector<StreamSubRow>& library,
                                               const std::vector<StreamSubRow>& packaged,
                                               std::optional<std::string_view> heard) {
  auto heardCode = canonicalLanguage(heard);
  std::vector<StreamSubRow> out;
  // Languages already served by a row made for this audio.
  std::set<std::optional<std::string>> s;
  if (heardCode) {
    for (const auto& r : packaged) {
      if (r.audio && canonicalLanguage(*r.audio) == heardCode) {
        out.push_back(r);
        s.insert(canonicalLanguage(r.language));
      }
    }
  }
  for (const auto& r : library) {
    std::string base = stem(r.language);
    // The stem lets "eng-2" match "eng", so numbered library rows are marked as alternatives too.
    if (s.contains(canonicalLanguage(base))) {
      StreamSubRow copy = r;
      copy.label = trf("{0} · alternative", {catalogueSubName(base)});
      out.push_back(std::move(copy));
    } else {
      out.push_back(r);
    }
  }
  // Rebuilt from the whole output, so library languages count as covered as well.
  std::set<std::optional<std::string>> t;
  for (const auto& r : out) t.insert(canonicalLanguage(stem(r.language)));
  for (const auto& r : packaged) {
    if (r.audio) continue;
    auto code = canonicalLanguage(r.language);
    if (t.contains(code)) continue;
    // Adding the code at once drops a second packaged row in the same language.
    t.insert(code);
    out.push_back(r);
  }
  return out;
}

// Tries the choice remembered for this title, then the language preferences, then English. No
// match means no subtitle at the start.
base::Task<std::optional<StreamSubRow>> defaultStreamSubRow(std::int64_t contentId, std::vector<StreamSubRow> rows) {
  if (rows.empty()) co_return std::nullopt;
  if (auto remembered = co_await CatalogueSubChoice::load(contentId)) {
    for (const auto& r : rows) {
      if (sameCatalogueLanguage(r.language, *remembered)) co_return r;
    }
  }
  std::vector<std::string> languages;
  // Built in the order of rows, because the index picked below is used on rows again.
  for (const auto& r : rows) languages.push_back(r.language);
  int index = pickByLanguage(languages, co_await SubtitleLanguagePrefs::load());
  if (index >= 0) co_return rows[static_cast<std::size_t>(index)];
  for (const auto& r : rows) {
    if (canonicalLanguage(r.language) == "eng") co_return r;
  }
  co_return std::nullopt;
}

base::Task<std::optional<std::vector<StreamCue>>> loadStreamCues(std::int64_t contentId, HlsSubsSource playback,
                                                                 StreamSubRow row) {
  try {
    std::optional<std::string> text;
    // The key goes before the url, the same precedence as in StreamSubRow::id.
    if (row.catalogueKey) {
      text = co_await fetchCatalogueSubVtt(contentId, *row.catalogueKey, fileRefOf(playback));
    } else if (row.url) {
      text = co_await sideGet(*row.url);
    }
    if (!text) co_return std::nullopt;
    auto cues = parseVttCues(*text);
    // A file without a usable cue is reported like a failed download, so a returned list is never
    // empty.
    if (cues.empty()) co_return std::nullopt;
    co_return cues;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace bl
