/*
 * Finds titles, summaries, stills and running times for the episodes of a show, and builds the
 * texts that display them. EpisodeMetaResolver::resolve asks the service first when there is a
 * contentId, and turns to TVmaze by show title when that yields no episodes. Both sources return
 * an EpisodeMetaAnswer, whose answered flag separates "there is nothing" from "the lookup failed";
 * only answered results are remembered. Three process-wide maps hold state: one per source, and
 * inFlight above them, which joins callers with the same key. Each _reset clears only its own
 * state, so a full reset needs all three.
 */
#include "features/player/data/episode_meta.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/async/event.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/premium_stream_api.h"
#include "core/service_host.h"
#include "core/utils/pattern.h"
#include "features/player/data/playback_env.h"

namespace bl {

// Season 2, episode 5 gives "2:5". Both sources file their entries under this form, so code that
// looks up an episode must build its key here too.
std::string episodeMetaKey(std::int64_t season, std::int64_t episode) {
  return std::to_string(season) + ":" + std::to_string(episode);
}

// The thumbnail decides whenever it is set: a thumbnail that is not a web address gives false even
// if still holds a good one.
bool EpisodeMeta::hasStill() const {
  const auto& address = stillThumb ? stillThumb : still;
  return address && (address->starts_with("http://") || address->starts_with("https://"));
}

// Rounds to whole minutes before splitting into hours, so 3570 s is 59.5 minutes, becomes 60 and
// reads "1h" instead of "60m". 5400 s reads "1h 30m". An unknown, zero or negative duration has no
// label.
std::optional<std::string> EpisodeMeta::runtimeLabel() const {
  if (!durationSeconds || *durationSeconds <= 0) return std::nullopt;
  auto minutes = static_cast<std::int64_t>(std::llround(static_cast<double>(*durationSeconds) / 60.0));
  if (minutes < 60) return std::to_string(minutes) + "m";
  if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
  return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

namespace {

// One lookup and its result, shared by the caller that started it and those waiting on it. value
// must be filled before done is set, since waiters read it as soon as they wake.
struct Shared {
  base::Event done;
  EpisodeMetaMap value;
};

// Answered lookups stay in this map after they finish, so it also serves as the resolver's memory.
// It has no lock, and neither do the two caches below.
std::unordered_map<std::string, std::shared_ptr<Shared>>& inFlight() {
  static std::unordered_map<std::string, std::shared_ptr<Shared>> m;
  return m;
}
std::unordered_map<std::string, EpisodeMetaMap>& serviceCache() {
  static std::unordered_map<std::string, EpisodeMetaMap> m;
  return m;
}
std::unordered_map<std::string, EpisodeMetaMap>& tvmazeCache() {
  static std::unordered_map<std::string, EpisodeMetaMap> m;
  return m;
}

std::optional<std::string> trimmedTextOf(const base::Json& j, std::string_view key) {
  auto t = textAt(j, key);
  if (!t) return std::nullopt;
  return trimText(*t);
}

constexpr std::string_view kTvmazeImageHost = "static.tvmaze.com";

// Season is not passed to TVmaze, so a fallback map can hold episodes of every season.
base::Task<EpisodeMetaAnswer> runResolve(std::optional<std::int64_t> contentId, std::optional<int> season,
                                         std::string title) {
  EpisodeMetaAnswer answer;
  if (contentId) {
    answer = co_await BrisaluneEpisodeApi::_lookup(*contentId, season);
    // Only a map with episodes ends the search here. An empty but successful answer from the
    // service still leads on to TVmaze.
    if (!answer.map.empty()) co_return answer;
  }
  auto tv = co_await TvMazeApi::_lookup(title);
  // If the service failed, the combined answer counts as unanswered even when TVmaze found
  // episodes. The caller still gets those episodes, but the next resolve tries the service again.
  tv.answered = tv.answered && answer.answered;
  co_return tv;
}

}  // namespace

// Content 12, season 2 and " Some Show" give "12|2|some show"; missing numbers leave their field
// empty. The title comes last, so a "|" inside it cannot be mistaken for one of the earlier
// fields.
std::string EpisodeMetaResolver::_resolutionKey(std::optional<std::int64_t> contentId, std::optional<int> season,
                                                std::string_view title) {
  return (contentId ? std::to_string(*contentId) : "") + "|" + (season ? std::to_string(*season) : "") + "|" +
         lowerText(trimView(title));
}

base::Task<EpisodeMetaMap> EpisodeMetaResolver::resolve(std::optional<std::int64_t> contentId,
                                                        std::optional<int> season, std::string title) {
  std::string key = _resolutionKey(contentId, season, title);
  // Nothing suspends between this search and the insertion below, so a second caller on the same
  // event loop finds the entry instead of starting its own lookup.
  if (auto it = inFlight().find(key); it != inFlight().end()) {
    // The local pointer keeps the result alive while this caller is suspended, even if the entry
    // is erased or the map is cleared meanwhile.
    auto shared = it->second;
    co_await shared->done.wait();
    co_return shared->value;
  }
  auto shared = std::make_shared<Shared>();
  inFlight()[key] = shared;
  EpisodeMetaAnswer answer;
  try {
    answer = co_await runResolve(contentId, season, title);
  } catch (...) {
    // The exception has to stop here: leaving early would skip done.set() below, and the waiting
    // callers would never wake.
    answer = EpisodeMetaAnswer{{}, false};
  }
  shared->value = answer.map;
  // A lookup that did not get its answers is not remembered: the next ask retries.
  if (!answer.answered) {
    // The map may have been cleared during the await and a newer lookup stored under the same key.
    // Comparing pointers makes sure this one erases only its own entry.
    if (auto it = inFlight().find(key); it != inFlight().end() && it->second == shared) inFlight().erase(it);
  }
  shared->done.set();
  co_return shared->value;
}

// Starts a lookup and drops its result; a later resolve with the same key joins it or finds it
// finished.
void EpisodeMetaResolver::prefetch(std::optional<std::int64_t> contentId, std::optional<int> season,
                                   std::string title) {
  // The values are passed as parameters, not captured, because a coroutine copies its parameters
  // into its own frame. Captures would be lost with the temporary lambda at the end of this
  // statement while the coroutine may still be running.
  base::spawn([](std::optional<std::int64_t> c, std::optional<int> s, std::string t) -> base::Task<> {
    co_await resolve(c, s, std::move(t));
  }(contentId, season, std::move(title)));
}

// Lookups already running are not cancelled; their callers hold the Shared entry themselves and
// still get a result.
void EpisodeMetaResolver::_reset() { inFlight().clear(); }

// A missing list is a valid empty answer, but a list of the wrong type throws, which _lookup turns
// into an unanswered result that is not cached. Single entries are treated more mildly: those that
// are not objects or lack numeric season and episode numbers are skipped.
EpisodeMetaMap BrisaluneEpisodeApi::_read(const base::Json& answer) {
  EpisodeMetaMap map;
  const base::Json* episodes = presentMember(answer, "episodes");
  if (!episodes) return map;
  if (!episodes->is_array()) throw base::JsonTypeError("\"episodes\" should be a list");
  for (const auto& e : *episodes) {
    if (!e.is_object()) continue;
    const base::Json* s = presentMember(e, "season_number");
    const base::Json* n = presentMember(e, "episode_number");
    if (!s || !n || !s->is_number() || !n->is_number()) continue;
    EpisodeMeta m;
    m.season = *apiInt(*s);
    m.episode = *apiInt(*n);
    m.title = trimmedTextOf(e, "title");
    m.overview = trimmedTextOf(e, "overview");
    m.still = textAt(e, "still");
    // The blurhash is a preview of the still, so it is read only when there is a still to stand in
    // for.
    if (m.still) m.stillBlurhash = textAt(e, "still_blurhash");
    m.durationSeconds = numericAt(e, "duration_seconds");
    const base::Json* soon = base::member(e, "coming_soon");
    // Only a real JSON true counts; a number or a text such as "true" leaves the episode as not
    // coming soon.
    m.comingSoon = soon && soon->is_boolean() && soon->get<bool>();
    // For TVmaze pictures a smaller size is derived by swapping one path segment, so
    // ".../original_untouched/1/2.jpg" becomes ".../medium_landscape/1/2.jpg". Other stills get no
    // stillThumb, and hasStill then falls back to still.
    if (m.still && contains(*m.still, kTvmazeImageHost) && contains(*m.still, "/original_untouched/")) {
      std::string thumb = *m.still;
      thumb.replace(thumb.find("/original_untouched/"), std::string_view("/original_untouched/").size(),
                    "/medium_landscape/");
      m.stillThumb = thumb;
    }
    // If two entries carry the same numbers, the later one wins. The key is built before the
    // assignment moves m away.
    map[episodeMetaKey(m.season, m.episode)] = std::move(m);
  }
  return map;
}

// Content 9 is cached as "9:2" for season 2 and as "9:" when no season is given, so the two never
// share an entry. Empty maps are cached as well, which spares asking again about titles without a
// guide.
base::Task<EpisodeMetaAnswer> BrisaluneEpisodeApi::_lookup(std::int64_t contentId, std::optional<int> season) {
  std::string key = std::to_string(contentId) + ":" + (season ? std::to_string(*season) : "");
  if (auto it = serviceCache().find(key); it != serviceCache().end()) co_return EpisodeMetaAnswer{it->second, true};
  QueryMap query;
  if (season) query.emplace_back("season", std::to_string(*season));
  try {
    // The request is made once without retries; a failure is reported as unanswered, and trying
    // again is left to a later call.
    GetOptions options{.query = std::move(query), .retry = false};
    base::Json answer =
        (co_await api().getJson("/api/content/" + std::to_string(contentId) + "/episode-guide", std::move(options)))
            .value_or(nullptr);
    // A reply without a value becomes JSON null, and whatever is not an object counts as an
    // answered, empty guide.
    EpisodeMetaMap map = answer.is_object() ? _read(answer) : EpisodeMetaMap{};
    // The cache takes its copy first, because the next line moves the map out.
    serviceCache()[key] = map;
    co_return EpisodeMetaAnswer{std::move(map), true};
  } catch (...) {
    co_return EpisodeMetaAnswer{{}, false};
  }
}

// The answered flag is dropped here, so callers cannot tell a failed request from a title without
// episodes.
base::Task<EpisodeMetaMap> BrisaluneEpisodeApi::episodeMeta(std::int64_t contentId, std::optional<int> season) {
  co_return (co_await _lookup(contentId, season)).map;
}

// Clearing this cache does not make resolve ask again for a key that inFlight still remembers.
void BrisaluneEpisodeApi::_reset() { serviceCache().clear(); }

// ---- TVmaze ----

namespace {

// Encodes a query value byte by byte: "Tom & Jo" becomes "Tom+%26+Jo", and a two-byte letter such
// as "é" becomes "%C3%A9".
std::string queryComponent(std::string_view text) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  // The bytes must be unsigned: a negative char would be outside what std::isalnum accepts and
  // would give a negative index into hex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// One client for every request of the run: 8 s to connect, 20 s idle.
std::shared_ptr<PlainHttp>& tvmazeClient() {
  static std::shared_ptr<PlainHttp> client;
  return client;
}

// Each way a request can go wrong, including a status other than 200 or a body that does not
// parse, surfaces as an exception. TvMazeApi::_lookup catches it and reports the lookup as
// unanswered.
base::Task<base::Json> tvmazeGet(std::string path) {
  if (!tvmazeClient()) tvmazeClient() = httpClientFor(HttpLimits{.connectMs = 8000, .headMs = 8000, .idleMs = 20000});
  // This copy keeps the client alive across the await, even if _reset drops the shared one in the
  // meantime.
  auto http = tvmazeClient();
  // Braced lists inside co_await trip GCC 12: build the arguments first.
  std::vector<std::pair<std::string, std::string>> headers;
  headers.emplace_back("accept", "application/json");
  headers.emplace_back("User-Agent", std::string(TvMazeApi::userAgent));
  HttpLimits limits{.connectMs = 8000, .headMs = 8000, .idleMs = 20000};
  HttpReply reply = co_await http->get(tvmazeOrigin() + path, std::move(headers), limits);
  if (reply.status != 200) throw std::runtime_error("HTTP " + std::to_string(reply.status));
  if (!g_utf8_validate(reply.body.data(), static_cast<gssize>(reply.body.size()), nullptr)) {
    throw std::runtime_error("malformed UTF-8");
  }
  co_return base::parseJsonOrThrow(reply.body);
}

}  // namespace

// Brings titles to a form in which spelling variants compare equal: "Café & Bar" becomes "cafe
// bar". Apostrophes are removed and not turned into spaces, so "grey's" and "greys" match.
std::string TvMazeApi::_normalise(std::optional<std::string_view> text) {
  static const std::pair<std::string_view, std::string_view> folds[] = {
      {"à", "a"}, {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"å", "a"},  {"æ", "ae"}, {"ç", "c"},
      {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"}, {"ì", "i"}, {"í", "i"},  {"î", "i"},  {"ï", "i"},
      {"ñ", "n"}, {"ò", "o"}, {"ó", "o"}, {"ô", "o"}, {"õ", "o"}, {"ö", "o"},  {"ø", "o"},  {"ù", "u"},
      {"ú", "u"}, {"û", "u"}, {"ü", "u"}, {"ý", "y"}, {"ÿ", "y"}, {"œ", "oe"}, {"š", "s"},  {"ž", "z"},
      {"'", ""},  {"‘", ""},  {"’", ""},  {"`", ""},  {"´", ""},
  };
  static const Pattern others(R"([^a-z0-9]+)");
  std::string t = lowerText(text.value_or(""));
  // The folding must come before the pattern below, which would otherwise replace each accented
  // letter with a space and split the word.
  for (auto [from, to] : folds) t = replaceAllText(t, from, to);
  return trimText(others.replaceAll(t, " "));
}

std::optional<std::string> TvMazeApi::_stripHtml(std::optional<std::string_view> html) {
  static const Pattern tags(R"(<[^>]+>)");
  static const Pattern space(R"(\s+)");
  if (!html || html->empty()) return std::nullopt;
  // Tags go before entities are decoded, so an escaped "&lt;b&gt;" survives as the visible text
  // "<b>" and is not removed as a tag.
  std::string t = tags.replaceAll(*html, "");
  static const std::pair<std::string_view, std::string_view> entities[] = {
      {"&nbsp;", " "},  {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},
      {"&quot;", "\""}, {"&#39;", "'"}, {"&#x27;", "'"}, {"&hellip;", "…"}};
  for (auto [from, to] : entities) t = replaceAllText(t, from, to);
  // Runs after the decoding so that spaces from "&nbsp;" collapse with their neighbours:
  // "<p>Hi&nbsp; there</p>" gives "Hi there". Markup with no text in it gives no summary at all.
  t = trimText(space.replaceAll(t, " "));
  if (t.empty()) return std::nullopt;
  return t;
}

// Picks the one show that clearly matches the title, or none. An equal name scores 10 and a name
// that begins with the other scores 5, in either direction, so "some show" also matches "some show
// us".
std::optional<base::Json> TvMazeApi::_choose(const base::Json& answer, std::string_view title) {
  std::string wanted = _normalise(title);
  struct Scored {
    double score;
    base::Json show;
  };
  std::vector<Scored> scored;
  if (!answer.is_array()) return std::nullopt;
  for (const auto& element : answer) {
    if (!element.is_object()) continue;
    const base::Json* show = base::member(element, "show");
    // Accepts both shapes of result: a wrapper with the show inside, or the show itself.
    if (!show) show = &element;
    if (!show->is_object()) continue;
    auto name = textAt(*show, "name");
    std::string normal = _normalise(name ? std::optional<std::string_view>(*name) : std::nullopt);
    double score;
    if (normal == wanted) {
      score = 10;
    } else if (!wanted.empty() && (normal.starts_with(wanted) || wanted.starts_with(normal))) {
      score = 5;
    } else {
      continue;
    }
    // The weight adds at most 1 point, so it orders shows of the same kind but cannot lift a
    // partial match over an exact one: weight 97 gives 5.97 against at least 10 for an exact name
    // without a negative weight.
    score += std::min(1.0, realAt(*show, "weight").value_or(0) / 100);
    scored.push_back({score, *show});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  if (scored.empty() || scored[0].score < 5) return std::nullopt;
  // Two best shows with equal scores, say both 10.9, cannot be told apart, and showing no details
  // is preferred to showing those of the wrong show.
  if (scored.size() >= 2 && scored[0].score == scored[1].score) return std::nullopt;
  return scored[0].show;
}

// Takes two requests, a search for the show and then its episode list. A blank title is answered
// as empty without any request. The cache key is lowercased, while the search sends the title in
// its own letter case.
base::Task<EpisodeMetaAnswer> TvMazeApi::_lookup(std::string title) {
  std::string key = lowerText(trimView(title));
  if (key.empty()) co_return EpisodeMetaAnswer{{}, true};
  if (auto it = tvmazeCache().find(key); it != tvmazeCache().end()) co_return EpisodeMetaAnswer{it->second, true};
  try {
    base::Json search = co_await tvmazeGet("/search/shows?q=" + queryComponent(trimView(title)));
    auto show = _choose(search, title);
    // id points into show, so show has to stay in scope until the number has been read.
    const base::Json* id = show ? presentMember(*show, "id") : nullptr;
    if (!id) {
      // No clear match is a final answer and is cached as an empty map, unlike a failure, which
      // leaves the cache untouched.
      tvmazeCache()[key] = {};
      co_return EpisodeMetaAnswer{{}, true};
    }
    auto showId = apiInt(*id);
    if (!showId) throw base::JsonTypeError("show id");
    base::Json episodes = co_await tvmazeGet("/shows/" + std::to_string(*showId) + "/episodes");
    EpisodeMetaMap map;
    if (episodes.is_array()) {
      for (const auto& e : episodes) {
        if (!e.is_object()) continue;
        const base::Json* s = presentMember(e, "season");
        const base::Json* n = presentMember(e, "number");
        // Entries without an episode number cannot be keyed, so they are left out.
        if (!s || !n || !s->is_number() || !n->is_number()) continue;
        EpisodeMeta m;
        m.season = *apiInt(*s);
        m.episode = *apiInt(*n);
        m.title = trimmedTextOf(e, "name");
        auto summary = textAt(e, "summary");
        m.overview = _stripHtml(summary ? std::optional<std::string_view>(*summary) : std::nullopt);
        if (const base::Json* image = presentMember(e, "image"); image && image->is_object()) {
          auto original = textAt(*image, "original");
          auto medium = textAt(*image, "medium");
          // Each size stands in for the other, so one available picture is enough to fill both
          // fields.
          m.still = original ? original : medium;
          m.stillThumb = medium ? medium : original;
        }
        auto runtime = numericAt(e, "runtime");
        // The runtime comes in minutes: 45 becomes 2700 seconds. Values below 1 leave the duration
        // unset, and runtimeLabel then shows nothing.
        if (runtime && *runtime >= 1) m.durationSeconds = *runtime * 60;
        map[episodeMetaKey(m.season, m.episode)] = std::move(m);
      }
    }
    tvmazeCache()[key] = map;
    co_return EpisodeMetaAnswer{std::move(map), true};
  } catch (...) {
    co_return EpisodeMetaAnswer{{}, false};
  }
}

base::Task<EpisodeMetaMap> TvMazeApi::episodeMeta(std::string title) { co_return (co_await _lookup(title)).map; }

// The client goes too, so the next tvmazeGet builds a new one.
void TvMazeApi::_reset() {
  tvmazeCache().clear();
  tvmazeClient().reset();
}

// ---- texts ----

std::optional<std::string> meaningfulEpisodeTitle(std::optional<std::string_view> title) {
  // Matches titles that say no more than the episode label does, such as "Episode 5", "ep. 5",
  // "Chapter #3" or "TBA". The pattern covers the whole text, so "Part 2: The Return" is kept.
  static const Pattern placeholder(R"(^(episode|ep\.?|chapter|part)\s*#?\s*[\d.]+$|^(tba|tbd|untitled)$)",
                                   Pattern::kCaseless);
  std::string t = trimText(title.value_or(""));
  if (t.empty() || placeholder.test(t)) return std::nullopt;
  return t;
}

// Joins show, label and title, leaving out an empty label and a placeholder title.
std::string episodeHeading(std::string_view showTitle, std::string_view label, std::optional<std::string_view> title) {
  std::string shown = displayEpisodeLabel(label);
  auto t = meaningfulEpisodeTitle(title);
  // A title that only repeats the label in other letter case is dropped, so a label "Finale" with
  // the title "finale" appears once.
  if (t && lowerText(*t) == lowerText(trimView(shown))) t.reset();
  std::vector<std::string> parts{std::string(showTitle)};
  if (!shown.empty()) parts.push_back(shown);
  if (t) parts.push_back(*t);
  return joinText(parts, "  ·  ");
}

}  // namespace bl
