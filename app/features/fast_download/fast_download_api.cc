/*
 * Asks the service about a title's fast download and turns its loosely typed JSON into plain
 * structs. Availability goes through a memory kept per title: fastDownloadAvailable starts a probe
 * or joins the one already recorded, callers wait on that shared record, and fastDownloadKnown
 * reads the same memory without asking. Options and links are requested on each call, checked to
 * be an object and read by small helpers that forgive odd numbers and lists but throw on a few
 * mistyped fields. pickCopy needs no service; it ranks the copies that an options answer carried.
 */
#include "features/fast_download/fast_download_api.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <set>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/iso_time.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

constexpr std::int64_t kNoKeptMs = 120'000;
constexpr std::int64_t kFailureKeptMs = 60'000;
constexpr std::int64_t kLinksLifeMs = 259'200'000;

std::string apiPath(std::int64_t contentId, const char* tail = "") {
  return "/api/fast-download/" + std::to_string(contentId) + tail;
}

const base::Json* member(const base::Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// The value as text: a text as it stands, anything else (a missing value too) as JSON.
std::string textForm(const base::Json* v) {
  if (!v) return "null";
  return v->is_string() ? v->get<std::string>() : v->dump();
}
// Keeps a missing or null field from turning into the word "null", which textForm alone would
// return.
std::string textOr(const base::Json* v, std::string fallback = {}) {
  return v && !v->is_null() ? textForm(v) : fallback;
}
// Only the JSON value true counts; the text "true" and the number 1 are false.
bool isTrue(const base::Json* v) { return v && v->is_boolean() && v->get<bool>(); }
bool equalsText(const base::Json* v, const char* text) { return v && v->is_string() && v->get<std::string>() == text; }

// A text or none; another type fails the answer.
std::optional<std::string> strictText(const base::Json& j, const char* key) {
  const base::Json* v = member(j, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw base::JsonTypeError(std::string("\"") + key + "\" is not a text");
  return v->get<std::string>();
}
// A missing or null member passes; a text, as in "defaults": "x", throws and so fails the whole
// answer.
void requireObjectOrAbsent(const base::Json& j, const char* key) {
  const base::Json* v = member(j, key);
  if (v && !v->is_null() && !v->is_object()) throw base::JsonTypeError(std::string("\"") + key + "\" is not an object");
}

std::vector<std::string> textList(const base::Json* v) {
  std::vector<std::string> out;
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v) out.push_back(textForm(&item));
  return out;
}

// Elements that are not objects are dropped, but an exception from read is not caught, so one
// mistyped field inside an element fails the whole list.
template <typename Reader>
auto listOf(const base::Json* v, Reader read) {
  std::vector<decltype(read(std::declval<const base::Json&>()))> out;
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v)
    if (item.is_object()) out.push_back(read(item));
  return out;
}

using I = FastDownloadApi;

FastCopy readCopy(const base::Json& j) {
  return {.id = textOr(member(j, "id")),
          .episode = I::_int(member(j, "episode")),
          .last = I::_int(member(j, "last")),
          .height = I::_int(member(j, "height")),
          .bytes = I::_int(member(j, "bytes")),
          .codec = strictText(j, "codec"),
          .tenBit = isTrue(member(j, "tenBit")),
          .languages = textList(member(j, "languages")),
          .order = I::_int(member(j, "order"))};
}

FastEpisode readEpisode(const base::Json& j) {
  FastEpisode e{.episode = I::_intOrNull(member(j, "episode")),
                .label = textOr(member(j, "label")),
                .name = strictText(j, "name"),
                .videoBytes = I::_byHeight(member(j, "videoBytes")),
                .videoHeight = I::_byHeight(member(j, "videoHeight")),
                .fromRelease = equalsText(member(j, "source"), "release"),
                .copies = listOf(member(j, "copies"), readCopy)};
  if (const base::Json* audio = member(j, "audioBytes"); audio && audio->is_object())
    for (const auto& [key, value] : audio->items()) e.audioBytes[key] = I::_int(&value);
  return e;
}

FastFile readFile(const base::Json& j) {
  requireObjectOrAbsent(j, "file");
  requireObjectOrAbsent(j, "audio");
  FastFile f{.season = I::_intOrNull(member(j, "season")),
             .episode = I::_intOrNull(member(j, "episode")),
             .label = textOr(member(j, "label")),
             .name = textOr(member(j, "name")),
             .url = textOr(member(j, "url")),
             .bytes = I::_int(member(j, "bytes")),
             .fromRelease = equalsText(member(j, "source"), "release")};
  if (const base::Json* file = member(j, "file"); file && file->is_object()) {
    f.channelId = I::_intOrNull(member(*file, "channelId"));
    f.messageId = I::_intOrNull(member(*file, "messageId"));
  }
  return f;
}

FastDefaults readDefaults(const base::Json& j) {
  requireObjectOrAbsent(j, "defaults");
  const base::Json* d = member(j, "defaults");
  if (!d || !d->is_object()) return {};
  return {.quality = I::_int(member(*d, "quality")),
          .audio = textOr(member(*d, "audio")),
          .subtitles = textList(member(*d, "subtitles"))};
}

// Returns a reference into answer, so the caller has to keep the Decoded alive while reading, as
// options and links do with a local.
const base::Json& objectAnswer(const Decoded& answer) {
  if (!answer || !answer->is_object()) throw ApiException(tr("Unexpected reply"), {.failure = ApiFailure::malformed});
  return *answer;
}

// The availability memory, for the life of the process.
struct Asked {
  // Set after answer is written, on success and failure alike, because waiters read answer once
  // this fires.
  base::Event done;
  bool answer = false;
};
// asked holds running and finished probes, so a finished one also serves later callers. noAt gets
// an entry only for a no, which is why a yes does not age.
struct Memory {
  std::map<std::int64_t, std::shared_ptr<Asked>> asked;
  std::map<std::int64_t, bool> known;
  std::map<std::int64_t, std::int64_t> noAt;
  std::map<std::int64_t, std::int64_t> failedAt;
  std::set<std::int64_t> native;
};
Memory& memory() {
  static Memory m;
  return m;
}

// The title is blocked through 59,999 ms after the failure and may be asked again at 60,000.
bool failedRecently(std::int64_t id) {
  auto it = memory().failedAt.find(id);
  return it != memory().failedAt.end() && base::clock().nowMs() - it->second < kFailureKeptMs;
}
// A no still holds at 119,999 ms and has aged out at 120,000; a title without a recorded no gives
// false.
bool noAgedOut(std::int64_t id) {
  auto it = memory().noAt.find(id);
  return it != memory().noAt.end() && base::clock().nowMs() - it->second >= kNoKeptMs;
}

// An empty or non-object reply is a no, not a failure, so it is kept for 120 s. A series that is
// only on the store counts as available, while a film with the same flags does not.
bool availableIn(const Decoded& answer) {
  if (!answer || !answer->is_object()) return false;
  return isTrue(member(*answer, "available")) ||
         (isTrue(member(*answer, "onStore")) && equalsText(member(*answer, "kind"), "series"));
}

base::Task<> probe(std::int64_t id, std::shared_ptr<Asked> asked) {
  Memory& m = memory();
  try {
    auto asking = ApiClient::instance().getJson(apiPath(id));
    const Decoded answer = co_await asking;
    m.failedAt.erase(id);
    asked->answer = availableIn(answer);
    if (!asked->answer) m.noAt[id] = base::clock().nowMs();
    m.known[id] = asked->answer;
    if (answer && answer->is_object() && isTrue(member(*answer, "native")))
      m.native.insert(id);
    else
      m.native.erase(id);
  } catch (...) {
    // A failed record must leave the map, or later calls would find it finished and repeat its
    // false after the 60 s block. The identity check spares a different record stored under the
    // same id.
    if (auto it = m.asked.find(id); it != m.asked.end() && it->second == asked) m.asked.erase(it);
    m.failedAt[id] = base::clock().nowMs();
    asked->answer = false;
  }
  // Reached on both paths because the catch above takes everything; without it the waiting callers
  // would stay suspended.
  asked->done.set();
}

}  // namespace

// Whole numbers pass through and fractions are cut toward zero, 7.9 to 7. Text must be a decimal
// number from end to end: "42" gives 42, while "42px", " 42" and digits too large for 64 bits give
// 0, as do null and a missing field.
std::int64_t FastDownloadApi::_int(const base::Json* v) {
  if (v && v->is_number_integer()) return v->get<std::int64_t>();
  if (v && v->is_number()) return static_cast<std::int64_t>(v->get<double>());
  const std::string text = textForm(v);
  std::int64_t out = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() ? out : 0;
}

// Only a missing or null value is none; an unreadable text such as "x" is a present 0.
std::optional<std::int64_t> FastDownloadApi::_intOrNull(const base::Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  return _int(v);
}

std::map<std::int64_t, std::int64_t> FastDownloadApi::_byHeight(const base::Json* v) {
  std::map<std::int64_t, std::int64_t> out;
  if (!v || !v->is_object()) return out;
  for (const auto& [key, value] : v->items()) {
    // The key is wrapped as JSON so that _int can parse it: {"1080": 900, "x": 5} becomes {0: 5,
    // 1080: 900}. Unreadable keys share 0, and the last one read wins.
    const base::Json k = key;
    out[_int(&k)] = _int(&value);
  }
  return out;
}

FastOptions FastDownloadApi::readOptions(const base::Json& j) {
  FastOptions o{.contentId = _int(member(j, "contentId")),
                .series = equalsText(member(j, "kind"), "series"),
                .title = textOr(member(j, "title")),
                .releaseBusy = isTrue(member(j, "releaseBusy")),
                .season = _intOrNull(member(j, "season")),
                .episodes = listOf(member(j, "episodes"), readEpisode),
                .defaults = readDefaults(j)};
  for (const auto& s : listOf(member(j, "seasons"), [](const base::Json& s) {
         return std::pair{_int(member(s, "season")), _int(member(s, "total"))};
       })) {
    // seasons keeps the service's order while seasonTotals is looked up by number; a season
    // without a total gets 0.
    o.seasons.push_back(s.first);
    o.seasonTotals[s.first] = s.second;
  }
  o.qualities = listOf(member(j, "qualities"), [](const base::Json& q) {
    return FastQuality{.height = _int(member(q, "height")), .label = textForm(member(q, "label"))};
  });
  o.audios = listOf(member(j, "audios"), [](const base::Json& a) {
    const base::Json* key = member(a, "key");
    return FastAudio{.key = key && !key->is_null() ? std::optional(textForm(key)) : std::nullopt,
                     .language = textForm(member(a, "language")),
                     .label = textForm(member(a, "label")),
                     .original = isTrue(member(a, "original")),
                     .episodes = _int(member(a, "episodes")),
                     .match = textOr(member(a, "match"))};
  });
  o.subtitles = listOf(member(j, "subtitles"), [](const base::Json& s) {
    return FastSubtitle{.language = textForm(member(s, "language")),
                        .label = textForm(member(s, "label")),
                        .episodes = _int(member(s, "episodes"))};
  });
  return o;
}

FastLinks FastDownloadApi::readLinks(const base::Json& j, std::int64_t nowWallMs) {
  FastLinks links{.skipped = listOf(member(j, "skipped"), [](const base::Json& s) {
                    return FastSkipped{.label = textOr(member(s, "label")), .reason = textOr(member(s, "reason"))};
                  })};
  // The match is case-sensitive, and a file without an address reads as empty text and is dropped
  // too. Dropped files are not added to skipped.
  for (auto& f : listOf(member(j, "files"), readFile))
    if (f.url.starts_with("https://")) links.files.push_back(std::move(f));
  const base::Json* expires = member(j, "expiresAt");
  std::optional<std::int64_t> at;
  // A number or an unparsable text leaves at empty, and the expiry becomes nowWallMs plus three
  // days.
  if (expires && expires->is_string()) at = parseIsoMs(expires->get<std::string>());
  links.expiresAtMs = at.value_or(nowWallMs + kLinksLifeMs);
  return links;
}

base::Json FastChoice::toJson() const {
  base::Json j{{"season", season ? base::Json(*season) : base::Json(nullptr)},
               {"episodes", episodes ? base::Json(*episodes) : base::Json(nullptr)},
               {"quality", quality},
               {"audio", audio},
               {"subtitles", subtitles}};
  // copies are written only together with blend, and blend only when true; the early returns leave
  // the keys out instead of sending false or an empty object.
  if (!blend) return j;
  j["blend"] = true;
  if (copies.empty()) return j;
  base::Json c = base::Json::object();
  for (const auto& [episode, id] : copies) c[std::to_string(episode)] = id;
  j["copies"] = std::move(c);
  return j;
}

base::Task<FastOptions> FastDownloadApi::options(std::int64_t contentId, std::optional<std::int64_t> season) {
  QueryMap query;
  if (season) query.emplace_back("season", std::to_string(*season));
  query.emplace_back("blend", "1");
  GetOptions get{.fresh = true, .query = std::move(query)};
  auto asking = ApiClient::instance().getJson(apiPath(contentId, "/options"), std::move(get));
  const Decoded answer = co_await asking;
  co_return readOptions(objectAnswer(answer));
}

base::Task<FastLinks> FastDownloadApi::links(std::int64_t contentId, FastChoice choice) {
  auto posting = ApiClient::instance().postJson(apiPath(contentId, "/links"), choice.toJson());
  const Decoded answer = co_await posting;
  co_return readLinks(objectAnswer(answer), base::clock().wallMs());
}

// A copy with no stated codec counts as playable unless it is ten-bit; the codec names are
// compared exactly.
bool FastCopy::playsOnTv() const { return !tenBit && codec != "x265" && codec != "av1"; }

// Language outranks height: with "  AM " and 1080 wanted, an "am" copy at 720 beats an "en" copy
// at 1080. When no copy has the language, or none is asked for, all copies compete.
std::optional<FastCopy> pickCopy(const std::vector<FastCopy>& copies, std::int64_t wantedHeight,
                                 const std::string& language) {
  if (copies.empty()) return std::nullopt;
  std::string tag = language;
  tag.erase(0, tag.find_first_not_of(" \t\r\n"));
  tag.erase(tag.find_last_not_of(" \t\r\n") + 1);
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<FastCopy> candidates;
  if (!tag.empty())
    for (const auto& c : copies)
      if (std::find(c.languages.begin(), c.languages.end(), tag) != c.languages.end()) candidates.push_back(c);
  if (candidates.empty()) candidates = copies;
  auto rank = [wantedHeight](const FastCopy& c) {
    const std::int64_t heightClass = c.height == 0 ? 3 : c.height == wantedHeight ? 0 : c.height < wantedHeight ? 1 : 2;
    const std::int64_t distance = heightClass == 1 || heightClass == 2 ? std::abs(c.height - wantedHeight) : 0;
    // Arrays compare from left to right, so each later entry only breaks ties. With 1080 wanted,
    // 720 starts with {1, 360}, 2160 with {2, 1080} and an unstated height with {3, 0}, so they
    // rank in that order.
    return std::array<std::int64_t, 4>{heightClass, distance, c.playsOnTv() ? 0 : 1, c.order};
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const FastCopy& a, const FastCopy& b) { return rank(a) < rank(b); });
  return candidates.front();
}

base::Task<bool> fastDownloadAvailable(std::int64_t contentId) {
  if (contentId < 1 || failedRecently(contentId)) co_return false;
  Memory& m = memory();
  if (noAgedOut(contentId)) {
    // The three entries go together: a leftover asked record would hand out the old no again
    // without a new request.
    m.asked.erase(contentId);
    m.noAt.erase(contentId);
    m.known.erase(contentId);
  }
  std::shared_ptr<Asked> asked = m.asked[contentId];
  if (!asked) {
    // Stored before the probe starts, so a caller arriving while it runs finds this record and
    // waits on it.
    asked = m.asked[contentId] = std::make_shared<Asked>();
    base::spawn(probe(contentId, asked));
  }
  co_await asked->done.wait();
  co_return asked->answer;
}

// Changes nothing: an aged no is reported as none, and clearing it is left to
// fastDownloadAvailable. A title whose probe is still running also gives none.
std::optional<bool> fastDownloadKnown(std::int64_t contentId) {
  if (contentId < 1 || failedRecently(contentId)) return false;
  if (noAgedOut(contentId)) return std::nullopt;
  auto it = memory().known.find(contentId);
  if (it == memory().known.end()) return std::nullopt;
  return it->second;
}

// False for a title that has had no answer; a failed probe leaves the last value as it was.
bool fastDownloadNative(std::int64_t contentId) { return memory().native.contains(contentId); }

void resetFastDownloadMemoryForTest() { memory() = Memory{}; }

}  // namespace bl
