/*
 * Turns the detective game's service answers into typed cases and keeps the device's own record of
 * play. Calls fetch or post JSON, and DetectiveCase::fromJson decides whether the answer is
 * usable; a failed call and an unusable answer both come back as nullopt. Guesses are sent as a
 * whole list, and the service answers with the judged case. DetectiveLocal stores just the ids of
 * guesses, so the marks have to come from the service again, which is what loadDetectiveToday does
 * for a signed-out viewer.
 */
#include "features/games/data/detective_api.h"

#include <algorithm>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/service_host.h"
#include "core/storage/app_storage.h"
#include "features/games/data/game_json.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

using game_json::isTrue;
using game_json::objectAt;

// A mark that is missing or unknown stays a miss, and an unknown arrow stays unset, so an
// unexpected word in the answer does not reject the guess.
DetectiveTiles::Tile tile(const base::Json& t) {
  DetectiveTiles::Tile out;
  if (const auto* m = base::member(t, "mark"); m && *m == "hit") out.mark = DetectiveMark::hit;
  if (const auto* m = base::member(t, "mark"); m && *m == "near") out.mark = DetectiveMark::near;
  if (const auto* a = base::member(t, "arrow"); a && *a == "up") out.arrow = DetectiveArrow::up;
  if (const auto* a = base::member(t, "arrow"); a && *a == "down") out.arrow = DetectiveArrow::down;
  return out;
}

// Stored guesses: integers above 0, in order.
std::vector<std::int64_t> ids(const base::Json* list) {
  std::vector<std::int64_t> out;
  if (!list || !list->is_array()) return out;
  for (const auto& e : *list) {
    // The type is checked before the value is read. Entries that fail are skipped and the rest
    // keep their order: 7, "x", 0, 9 gives 7, 9.
    if (e.is_number_integer() && e.get<std::int64_t>() > 0) out.push_back(e.get<std::int64_t>());
  }
  return out;
}

const GetOptions kFresh{.fresh = true};

// Path and body are taken by value because a coroutine may still need them after its caller has
// returned. References to the callers' locals would dangle by then.
base::Task<std::optional<DetectiveCase>> postCase(std::string path, base::Json body,
                                                  std::optional<QueryMap> query = std::nullopt) {
  const Decoded answer = co_await api().postJsonRead(std::move(path), std::move(body), std::move(query), false);
  co_return answer ? DetectiveCase::fromJson(*answer) : std::nullopt;
}

}  // namespace

// The order here is the column order of the share text, so changing it changes the grid that
// viewers post.
std::array<DetectiveMark, 6> DetectiveTiles::marks() const {
  return {kind.mark, year.mark, genres.mark, country.mark, rating.mark, people.mark};
}

DetectiveTiles DetectiveTiles::fromJson(const base::Json& j) {
  DetectiveTiles t;
  const auto& kind = objectAt(j, "kind");
  const auto& year = objectAt(j, "year");
  const auto& genres = objectAt(j, "genres");
  const auto& country = objectAt(j, "country");
  const auto& rating = objectAt(j, "rating");
  const auto& people = objectAt(j, "people");
  t.kind = tile(kind);
  t.year = tile(year);
  t.genres = tile(genres);
  t.country = tile(country);
  t.rating = tile(rating);
  t.people = tile(people);
  // Arrows are kept for year and rating alone. One sent for any other tile is cleared here, after
  // all six have been read the same way.
  t.kind.arrow = t.genres.arrow = t.country.arrow = t.people.arrow = std::nullopt;
  if (const auto* k = base::member(kind, "kind"); k && k->is_string()) t.kindValue = k->get<std::string>();
  t.yearValue = apiIntAt(year, "year");
  t.sharedGenres = game_json::textsAt(genres, "shared");
  t.countryNames = game_json::textsAt(country, "names");
  if (const auto* r = base::member(rating, "rating"); r && r->is_number()) t.ratingValue = r->get<double>();
  t.sharedPeople = game_json::textsAt(people, "shared");
  return t;
}

// A guess is right when all six tiles are hits; a single near is enough to make it wrong.
bool DetectiveGuess::right() const {
  const auto m = tiles.marks();
  return std::all_of(m.begin(), m.end(), [](DetectiveMark x) { return x == DetectiveMark::hit; });
}

std::vector<std::int64_t> DetectiveCase::guessIds() const {
  std::vector<std::int64_t> out;
  for (const auto& g : guesses) out.push_back(g.id);
  return out;
}

// Day, max and nextAt are required, and without them there is no case. The other fields are
// optional and fall back to their defaults when absent or of the wrong type.
std::optional<DetectiveCase> DetectiveCase::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto day = apiIntAt(j, "day");
  const auto max = apiIntAt(j, "max");
  const auto nextAt = apiIntAt(j, "nextAt");
  DetectiveCase c;
  // Read before the check below, which needs to know whether there is a run.
  if (const auto* r = base::member(j, "run"); r && r->is_string()) c.run = r->get<std::string>();
  // Day 0 means a case outside the daily series, and its run is then what identifies it. Day 0
  // with a run passes, day 0 without one is rejected, and day 12 passes either way.
  if (!day || !max || !nextAt || (*day == 0 && !c.run)) return std::nullopt;
  c.day = *day;
  c.max = *max;
  c.nextAtMs = *nextAt;
  if (const auto* d = base::member(j, "date"); d && d->is_string()) c.date = d->get<std::string>();
  if (const auto* list = base::member(j, "guesses"); list && list->is_array()) {
    for (const auto& e : *list) {
      if (!e.is_object()) continue;
      const auto id = apiIntAt(e, "id");
      // A guess without a positive id is dropped on its own and the rest of the case is kept. The
      // number of guesses can therefore be lower than the number of entries sent.
      if (!id || *id < 1) continue;
      DetectiveGuess g{.id = *id};
      if (const auto* t = base::member(e, "title"); t && t->is_string()) g.title = t->get<std::string>();
      if (const auto* p = base::member(e, "poster"); p && p->is_string()) g.poster = p->get<std::string>();
      g.tiles = DetectiveTiles::fromJson(objectAt(e, "tiles"));
      c.guesses.push_back(std::move(g));
    }
  }
  c.solved = isTrue(j, "solved");
  c.finished = isTrue(j, "finished");
  if (const auto* a = base::member(j, "answer")) c.answer = GuessTitle::fromJson(*a);
  return c;
}

base::Task<std::optional<DetectiveCase>> fetchDetectiveToday() {
  const Decoded answer = co_await api().getJson("/api/games/detective/today", kFresh);
  co_return answer ? DetectiveCase::fromJson(*answer) : std::nullopt;
}

// Not a coroutine itself: it hands on the task of postCase, which owns the moved body.
base::Task<std::optional<DetectiveCase>> sendDetectiveGuesses(std::int64_t day, std::vector<std::int64_t> guesses) {
  base::Json body = {{"day", day}, {"guesses", guesses}};
  return postCase("/api/games/detective/play", std::move(body));
}

// The mix travels in the query and the titles already seen travel in the body.
base::Task<std::optional<DetectiveCase>> openDetectiveCase(GameMix mix, std::vector<std::int64_t> seen) {
  base::Json body = {{"seen", seen}};
  return postCase("/api/games/detective/free", std::move(body), mix.query());
}

base::Task<std::optional<DetectiveCase>> sendDetectiveFreeGuesses(std::string run, std::vector<std::int64_t> guesses) {
  base::Json body = {{"run", run}, {"guesses", guesses}};
  return postCase("/api/games/detective/free/play", std::move(body));
}

base::Task<std::optional<GuessStats>> fetchDetectiveStats() {
  const Decoded answer = co_await api().getJson("/api/games/detective/stats", kFresh);
  co_return answer ? GuessStats::fromJson(*answer) : std::nullopt;
}

// Missing storage, a missing key, broken JSON and JSON that is not an object all read as nothing,
// so callers can look up members without checking the shape again.
std::optional<base::Json> DetectiveLocal::_read(const char* key) const {
  if (!_prefs) return std::nullopt;
  const auto text = _prefs->getString(key);
  if (!text) return std::nullopt;
  auto j = base::parseJson(*text);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

// The stored day must match the one asked for. A record of day 12 gives an empty list on day 13,
// so old guesses are not sent against a new case. A record without a day fails the same
// comparison.
std::vector<std::int64_t> DetectiveLocal::today(std::int64_t day) const {
  const auto j = _read(kToday);
  if (!j || apiIntAt(*j, "day") != day) return {};
  return ids(base::member(*j, "guesses"));
}

std::optional<DetectiveFree> DetectiveLocal::free() const {
  const auto j = _read(kFree);
  if (!j) return std::nullopt;
  const auto* run = base::member(*j, "run");
  // Without a run the guesses could not be sent on, so the whole record counts as absent. A
  // missing mix, by contrast, falls back to the default one.
  if (!run || !run->is_string() || run->get<std::string>().empty()) return std::nullopt;
  const auto* mix = base::member(*j, "mix");
  return DetectiveFree{.guesses = ids(base::member(*j, "guesses")),
                       .mix = mix ? GameMix::fromJson(*mix) : GameMix{},
                       .run = run->get<std::string>()};
}

std::vector<std::int64_t> DetectiveLocal::seen() const {
  if (!_prefs) return {};
  return parseIdTexts(_prefs->getStringList(kSeen).value_or(std::vector<std::string>{}));
}

// There is one key for all days, so saving replaces the record of an earlier day.
void DetectiveLocal::saveToday(const DetectiveCase& c) {
  if (!_prefs) return;
  base::Json j = {{"day", c.day}, {"guesses", c.guessIds()}};
  _prefs->setString(kToday, base::dumpJson(j));
}

void DetectiveLocal::saveFree(const DetectiveCase& c, const GameMix& mix) {
  // A case without a run leaves the stored free game untouched; it does not clear it.
  if (!_prefs || !c.run) return;
  base::Json j = {{"run", *c.run}, {"mix", mix.toJson()}, {"guesses", c.guessIds()}};
  _prefs->setString(kFree, base::dumpJson(j));
}

void DetectiveLocal::clearFree() {
  if (_prefs) _prefs->remove(kFree);
}

// Reads the list, notes the title and writes the list back. A list that was never stored starts
// out empty.
void DetectiveLocal::noteSeen(std::int64_t contentId) {
  if (!_prefs) return;
  auto list = _prefs->getStringList(kSeen).value_or(std::vector<std::string>{});
  _prefs->setStringList(kSeen, notedLast(std::move(list), contentId, 50));
}

// Today's case is fetched first because its day number tells whether the kept guesses still apply.
// If they do, they are posted and the judged case replaces the fetched one; if that post fails,
// the result is nullopt.
base::Task<std::optional<DetectiveCase>> loadDetectiveToday(bool signedIn) {
  auto found = co_await fetchDetectiveToday();
  if (!found || signedIn) co_return found;
  const auto kept = DetectiveLocal(AppStorage::prefs()).today(found->day);
  if (kept.empty()) co_return found;
  co_return co_await sendDetectiveGuesses(found->day, kept);
}

std::string detectiveShareText(const DetectiveCase& c, const GameMix& mix) {
  std::string text =
      c.day != 0 ? "Brisalune Detective #" + std::to_string(c.day) : "Brisalune Detective · " + mix.label();
  // Solved with 4 guesses out of 6 gives 4/6; an unsolved case gives X/6 however many guesses were
  // made.
  text += " " + (c.solved ? std::to_string(c.guesses.size()) : std::string("X")) + "/" + std::to_string(c.max);
  for (const auto& g : c.guesses) {
    text += "\n";
    // One line per guess and one square per tile. Only marks are written, so the text gives away
    // neither the guessed titles nor the answer.
    for (DetectiveMark m : g.tiles.marks()) {
      text += m == DetectiveMark::hit ? "🟩" : m == DetectiveMark::near ? "🟨" : "⬛";
    }
  }
  text += "\n" + siteRoot() + "/games/detective";
  return text;
}

}  // namespace bl
