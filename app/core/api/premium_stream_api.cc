/*
 * Asks the service what can be streamed of a title and turns its JSON into plain values.
 * catalogue() chooses between a series and a film, episodes() reads the list for one season key,
 * and beat() sends the heartbeat and waits a limited time for playback details. The fromJson
 * functions share the small readers at the top, which differ in strictness: listAt() throws on a
 * wrong type, while isTrue() takes it as false. The series functions then group variants by season
 * number or by the arc name in their label.
 */
#include "core/api/premium_stream_api.h"

#include <glib.h>

#include <algorithm>
#include <regex>
#include <set>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

namespace {

[[noreturn]] void typeError(std::string_view key, std::string_view wanted) {
  throw base::JsonTypeError("\"" + std::string(key) + "\" should be " + std::string(wanted));
}

// A present list must be a list.
const base::Json* listAt(const base::Json& j, std::string_view key) {
  // A null return leaves the caller's list empty. {"languages": "en"} throws instead, since the
  // member is there but is no list.
  const base::Json* m = presentMember(j, key);
  if (m && !m->is_array()) typeError(key, "a list");
  return m;
}

// Accepts nothing but a JSON true: 1, "true" or a missing member gives false without an error.
bool isTrue(const base::Json& j, std::string_view key) {
  const base::Json* m = base::member(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

// Zero and negative values become none, so a length of 0 reads as unknown.
std::optional<std::int64_t> positive(std::optional<std::int64_t> v) {
  if (v && *v < 1) return std::nullopt;
  return v;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  // Blank text has to leave here, because substr() throws when it starts at npos.
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

std::string encodeComponent(const std::string& s) {
  // Escapes all but letters, digits, "-._~" and the characters listed, so a key stays a single
  // path segment: "a/b" becomes "a%2Fb". With FALSE, bytes outside ASCII are escaped too. The
  // result belongs to the caller, hence the copy and g_free.
  gchar* e = g_uri_escape_string(s.c_str(), "!*'()", FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

}  // namespace

std::optional<SeasonArc> SeasonArc::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const base::Json* name = base::member(j, "name");
  const base::Json* from = base::member(j, "from");
  if (!name || !name->is_string() || name->get<std::string>().empty()) return std::nullopt;
  if (!from || !from->is_number()) return std::nullopt;
  SeasonArc a;
  a.name = name->get<std::string>();
  a.from = apiInt(*from).value_or(0);
  // A "to" that is not a number is ignored and leaves the arc open-ended, whereas a bad "from"
  // rejects the whole arc.
  if (const base::Json* to = presentMember(j, "to"); to && to->is_number()) a.to = apiInt(*to);
  a.filler = isTrue(j, "filler");
  return a;
}

std::string SeasonArc::range() const {
  if (!to) return std::to_string(from) + "+";
  if (*to == from) return std::to_string(from);
  return std::to_string(from) + "\u2013" + std::to_string(*to);
}

SeasonVariant SeasonVariant::fromJson(const base::Json& j) {
  SeasonVariant v;
  v.key = textAt(j, "key").value_or("");
  v.label = textAt(j, "label").value_or("");
  v.season = numericAt(j, "season");
  v.episodeCount = numericAt(j, "episodeCount");
  v.extras = flagAt(j, "extras").value_or(false);
  // An arc that can't be read leaves this field empty; the variant itself is kept.
  if (const base::Json* arc = presentMember(j, "arc")) v.arc = SeasonArc::fromJson(*arc);
  v.amharic = isTrue(j, "amharic");
  return v;
}

// The season number wins over the label. Without one, "Harbour / 1-12" shows as "Harbour", and a
// label with no arc name shows as it is.
std::string SeasonVariant::displayName() const {
  if (season) return "Season " + std::to_string(*season);
  if (auto arcName = SeriesCatalogue::arcNameOf(label)) return *arcName;
  return label;
}

StreamCandidate StreamCandidate::fromJson(const base::Json& j) {
  StreamCandidate c;
  c.channelId = numericAt(j, "channelId").value_or(0);
  c.messageId = numericAt(j, "messageId").value_or(0);
  c.name = textAt(j, "name").value_or("");
  c.sizeBytes = numericAt(j, "sizeBytes").value_or(0);
  c.resolution = textAt(j, "resolution");
  c.videoBitrateKbps = numericAt(j, "videoBitrateKbps");
  c.durationSeconds = positive(numericAt(j, "durationSeconds"));
  if (const base::Json* list = listAt(j, "languages")) {
    // An item that isn't text is kept as its JSON text, so 5 gives "5". StreamEpisode drops such
    // items.
    for (const auto& item : *list)
      c.languages.push_back(item.is_string() ? item.get<std::string>() : base::dumpJson(item));
  }
  c.hasSubtitles = flagAt(j, "hasSubtitles").value_or(false);
  c.isHdr = flagAt(j, "isHdr").value_or(false);
  textAt(j, "container");
  textAt(j, "videoCodec");
  flagAt(j, "forTv");
  return c;
}

StreamEpisode StreamEpisode::fromJson(const base::Json& j) {
  StreamEpisode e;
  e.channelId = numericAt(j, "channelId").value_or(0);
  e.messageId = numericAt(j, "messageId").value_or(0);
  e.name = textAt(j, "name").value_or("");
  e.label = textAt(j, "label").value_or("");
  e.sizeBytes = numericAt(j, "sizeBytes").value_or(0);
  e.isLastEpisode = flagAt(j, "isLastEpisode").value_or(false);
  e.durationMs = positive(numericAt(j, "durationMs"));
  e.showEpisode = numericAt(j, "showEpisode");
  // A title of blanks alone becomes empty text, not none.
  if (auto t = textAt(j, "title")) e.title = trim(*t);
  e.still = textAt(j, "still");
  e.stillBlurhash = textAt(j, "stillBlurhash");
  if (auto o = textAt(j, "overview")) e.overview = trim(*o);
  if (const base::Json* list = listAt(j, "languages")) {
    for (const auto& item : *list) {
      if (item.is_string() && !item.get<std::string>().empty()) e.languages.push_back(item.get<std::string>());
    }
  }
  return e;
}

std::string StreamEpisode::displayLabel() const { return displayEpisodeLabel(label); }

HlsPlayback HlsPlayback::fromJson(const base::Json& j) {
  HlsPlayback h;
  h.master = textAt(j, "master").value_or("");
  h.base = textAt(j, "base").value_or("");
  h.timelineOffset = realAt(j, "timelineOffset").value_or(0);
  // Both ids come from the nested "file" object and stay none without it.
  if (const base::Json* file = presentMember(j, "file"); file && file->is_object()) {
    h.channelId = numericAt(*file, "channelId");
    h.messageId = numericAt(*file, "messageId");
  }
  h.subs = isTrue(j, "subs");
  realAt(j, "startLevel");
  return h;
}

SeriesCatalogue SeriesCatalogue::fromJson(const base::Json& j) {
  SeriesCatalogue s;
  s.adaptive = isTrue(j, "adaptive");
  if (const base::Json* list = listAt(j, "seasons")) {
    for (const auto& item : *list) {
      // Items that aren't objects are skipped; the rest keep the service's order, which variant()
      // and distinctSeasons() depend on.
      if (item.is_object()) s.variants.push_back(SeasonVariant::fromJson(item));
    }
  }
  s.defaultSeasonKey = textAt(j, "defaultSeasonKey");
  s.lastSeasonKey = textAt(j, "lastSeasonKey");
  return s;
}

// Returns a copy, of the first match if a key occurs twice.
std::optional<SeasonVariant> SeriesCatalogue::variant(const std::string& key) const {
  for (const auto& v : variants) {
    if (v.key == key) return v;
  }
  return std::nullopt;
}

std::optional<std::string> SeriesCatalogue::arcNameOf(const std::string& label) {
  // The last separator counts, so "A / B / 3" gives "A / B". A label that begins with its only
  // separator has no name.
  const auto at = label.rfind(" / ");
  if (at == std::string::npos || at < 1) return std::nullopt;
  std::string name = trim(label.substr(0, at));
  if (name.empty()) return std::nullopt;
  return name;
}

// The variants that belong with key, itself included: those of the same season number, or else
// those with the same arc name. A variant with neither stands alone, and an unknown key gives an
// empty list.
std::vector<SeasonVariant> SeriesCatalogue::siblingsOf(const std::string& key) const {
  auto self = variant(key);
  if (!self) return {};
  std::vector<SeasonVariant> out;
  if (self->season) {
    for (const auto& v : variants) {
      if (v.season == self->season) out.push_back(v);
    }
    return out;
  }
  auto arc = arcNameOf(self->label);
  if (!arc) return {*self};
  for (const auto& v : variants) {
    // Numbered variants are left out even when their label carries the same arc name, since they
    // are grouped by number.
    if (!v.season && arcNameOf(v.label) == arc) out.push_back(v);
  }
  return out;
}

// Keeps the first variant of each season number and each arc name, in catalogue order; seasons 1,
// 1, 2 give the first 1 and the 2. Variants with neither can't be matched to one another, so they
// are all kept.
std::vector<SeasonVariant> SeriesCatalogue::distinctSeasons() const {
  std::vector<SeasonVariant> out;
  std::set<std::int64_t> numbers;
  std::set<std::string> arcs;
  for (const auto& v : variants) {
    if (v.season) {
      if (numbers.insert(*v.season).second) out.push_back(v);
    } else if (auto arc = arcNameOf(v.label)) {
      if (arcs.insert(*arc).second) out.push_back(v);
    } else {
      out.push_back(v);
    }
  }
  return out;
}

std::string displayEpisodeLabel(std::string_view label) {
  // Matches season zero only: "S00E05" does, "S01E05" does not. Built once, because compiling a
  // regex is costly.
  static const std::regex kCode("^S0+E(\\d+)$", std::regex::icase);
  const std::string t = trim(std::string(label));
  std::smatch m;
  // Matching ignores blanks around the label, but a label that doesn't match is returned with
  // them.
  if (!std::regex_match(t, m, kCode)) return std::string(label);
  const std::string digits = m[1];
  // Zeros are cut from the text without converting it to a number, so a long run of digits can't
  // overflow. "007" gives "7", and "000" gives "0".
  const auto first = digits.find_first_not_of('0');
  return "Episode " + (first == std::string::npos ? std::string("0") : digits.substr(first));
}

MovieCatalogue PremiumStreamApi::movieFromJson(const base::Json& j) {
  MovieCatalogue m;
  m.adaptive = isTrue(j, "adaptive");
  if (const base::Json* list = listAt(j, "candidates")) {
    for (const auto& item : *list) {
      if (item.is_object()) m.candidates.push_back(StreamCandidate::fromJson(item));
    }
  }
  if (const base::Json* w = base::member(j, "warmth"); w && w->is_object()) {
    for (const auto& [k, v] : w->items()) {
      // Other values are skipped, so a file missing from the map has unknown warmth, which is not
      // the same as false.
      if (v.is_boolean()) m.warmth[k] = v.get<bool>();
    }
  }
  if (const base::Json* at = base::member(j, "warmCheckedAt"); at && at->is_number())
    m.warmCheckedAt = at->get<double>();
  flagAt(j, "streamable");
  return m;
}

base::Task<std::shared_ptr<StreamCatalogue>> PremiumStreamApi::catalogue(std::int64_t titleId) {
  auto call = api().getJson("/api/premium/stream/" + std::to_string(titleId));
  Decoded answer = co_await call;
  // An answer that isn't an object gives an empty film catalogue, so callers get a valid pointer.
  // A "kind" other than "episodic" is read as a film as well.
  if (!answer || !answer->is_object()) co_return std::make_shared<MovieCatalogue>();
  const base::Json* kind = base::member(*answer, "kind");
  if (kind && kind->is_string() && kind->get<std::string>() == "episodic") {
    co_return std::make_shared<SeriesCatalogue>(SeriesCatalogue::fromJson(*answer));
  }
  co_return std::make_shared<MovieCatalogue>(movieFromJson(*answer));
}

// The key is taken by value, so the coroutine owns its copy. An answer that isn't an object gives
// no episodes, but an "episodes" member of the wrong type throws.
base::Task<std::vector<StreamEpisode>> PremiumStreamApi::episodes(std::int64_t titleId, std::string seasonKey) {
  auto call = api().getJson("/api/premium/stream/" + std::to_string(titleId) + "/season/" + encodeComponent(seasonKey));
  Decoded answer = co_await call;
  std::vector<StreamEpisode> out;
  if (!answer || !answer->is_object()) co_return out;
  if (const base::Json* list = listAt(*answer, "episodes")) {
    for (const auto& item : *list) {
      if (item.is_object()) out.push_back(StreamEpisode::fromJson(item));
    }
  }
  co_return out;
}

namespace {

// Shared by beat(), its timer and the request. The request can outlast the limit, so shared
// ownership keeps this alive until the last of them lets go.
struct BeatRace {
  base::Event done;
  std::optional<HlsPlayback> result;
};

base::Task<void> runBeat(std::shared_ptr<BeatRace> race, base::Json body) {
  try {
    auto call = api().postJsonRead("/api/premium/stream/beat", std::move(body));
    Decoded answer = co_await call;
    if (answer && answer->is_object()) {
      if (const base::Json* hls = base::member(*answer, "hls"); hls && hls->is_object()) {
        // An answer that comes after the limit is not stored, so a beat that timed out stays none.
        if (!race->done.isSet()) race->result = HlsPlayback::fromJson(*hls);
      }
    }
  } catch (...) {
  }
  // Reached after a failure too, so beat() returns at once with none and doesn't sit out the
  // limit.
  race->done.set();
}

}  // namespace

base::Task<std::optional<HlsPlayback>> PremiumStreamApi::beat(std::int64_t titleId, BeatOptions o) {
  base::Json body = base::Json::object();
  body["sessionToken"] = nullptr;
  body["contentId"] = titleId;
  body["episode"] = o.episode ? base::Json(*o.episode) : base::Json(nullptr);
  // The season is sent only along with an episode: season 2 without one goes out as null.
  body["season"] = o.episode && o.season ? base::Json(*o.season) : base::Json(nullptr);
  body["linkExp"] = o.linkExp ? base::Json(*o.linkExp) : base::Json(nullptr);
  auto race = std::make_shared<BeatRace>();
  // Started before the request, so the limit covers the whole call. Whichever sets the event
  // first, timer or request, wakes the wait below.
  base::Timer limit = base::Timer::once(kBeatLimitMs, [race] { race->done.set(); });
  base::spawn(runBeat(race, std::move(body)));
  co_await race->done.wait();
  co_return race->result;
}

}  // namespace bl
