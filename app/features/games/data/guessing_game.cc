/*
 * Turns a moment into a puzzle's day number, reads the service's JSON into puzzles, archive days
 * and statistics, and keeps a signed-out viewer's plays in Prefs as one JSON text per game.
 * GuessLocalPlays::save takes the guesses from a parsed GuessGame, and guessLocalStats works on a
 * map like the one read returns. Day numbers tie these together: save compares with guessToday to
 * mark a play made on its own day, and only such plays count in the local statistics.
 */
#include "features/games/data/guessing_game.h"

#include <algorithm>
#include <charconv>

#include "base/async/clock.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "features/games/data/game_json.h"
#include "platform/prefs/prefs.h"

namespace bl {

// These words are part of the Prefs keys, so a changed slug would leave the plays already stored
// out of reach.
const char* slug(GuessingGame g) { return g == GuessingGame::film ? "guess" : "scene"; }

std::string title(GuessingGame g) { return tr(g == GuessingGame::film ? "Reziv idi Vuro" : "Name the Scene"); }

std::int64_t firstAt(GuessingGame g) {
  // 2026-12-07T00:00:00+03:00 and 2026-12-08T00:00:00+03:00.
  constexpr std::int64_t filmFirst = 1796590800000;
  return g == GuessingGame::film ? filmFirst : filmFirst + 86'400'000;
}

// Rounds down on both sides of the opening, because C++ division drops the fraction toward zero
// and would make the day before the opening day 1 as well. One millisecond early gives -((1 +
// 86399999) / 86400000) + 1 = 0, and a day and one millisecond early gives -1.
std::int64_t guessPuzzleToday(std::int64_t atMs, GuessingGame g) {
  const std::int64_t diff = atMs - firstAt(g);
  const std::int64_t days = diff >= 0 ? diff / 86'400'000 : -((-diff + 86'399'999) / 86'400'000);
  return days + 1;
}

std::int64_t guessToday(GuessingGame g) { return guessPuzzleToday(base::clock().wallMs(), g); }

using game_json::isTrue;
using game_json::objectAt;

std::optional<GuessClue> GuessClue::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  GuessClue c;
  if (const auto* k = base::member(j, "notKind"); k && k->is_string()) c.notKind = k->get<std::string>();
  const base::Json& year = objectAt(j, "year");
  // An unknown answer leaves year unset, which is not the same as GuessYear::same.
  if (const auto* a = base::member(year, "answer"); a && a->is_string()) {
    if (*a == "same") c.year = GuessYear::same;
    if (*a == "earlier") c.year = GuessYear::earlier;
    if (*a == "later") c.year = GuessYear::later;
  }
  c.close = isTrue(year, "close");
  c.genres = game_json::textsAt(j, "genres");
  c.people = game_json::textsAt(j, "people");
  return c;
}

std::optional<GuessTitle> GuessTitle::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto id = apiIntAt(j, "content_id");
  if (!id) return std::nullopt;
  GuessTitle t;
  t.contentId = *id;
  t.title = textAt(j, "title").value_or("");
  t.poster = textAt(j, "poster").value_or("");
  t.contentType = textAt(j, "content_type").value_or("MOVIE");
  t.year = apiIntAt(j, "year");
  return t;
}

// Skips stay in as id 0, so the length is the number of attempts, which guessLocalStats counts
// from.
std::vector<std::int64_t> GuessGame::guessIds() const {
  std::vector<std::int64_t> ids;
  for (const auto& t : tries) ids.push_back(t.id);
  return ids;
}

// Reads what the usable check needs first and the rest only after it, so an unusable answer gives
// none before a mistyped text further on can throw.
std::optional<GuessGame> GuessGame::fromJson(const base::Json& j, GuessingGame game) {
  if (!j.is_object()) return std::nullopt;
  GuessGame g;
  g.game = game;
  const auto day = apiIntAt(j, "day");
  const auto max = apiIntAt(j, "max");
  const auto nextAt = apiIntAt(j, "nextAt");
  if (const auto* c = base::member(j, "clip"); c && c->is_string()) g.clip = c->get<std::string>();
  const auto seconds = apiIntAt(j, "seconds");
  if (const auto* frames = base::member(j, "frames"); frames && frames->is_array()) {
    for (const auto& f : *frames) {
      const auto* s = base::member(f, "s");
      const auto* l = base::member(f, "l");
      if (s && l && s->is_string() && l->is_string())
        g.frames.push_back({s->get<std::string>(), l->get<std::string>()});
    }
  }
  const bool usable = day && max && nextAt &&
                      (game == GuessingGame::scene ? g.clip.has_value() && seconds.has_value() : !g.frames.empty());
  if (!usable) return std::nullopt;
  g.day = *day;
  g.max = *max;
  g.nextAtMs = *nextAt;
  g.seconds = seconds.value_or(0);
  const base::Json& hints = objectAt(j, "hints");
  g.hints.year = apiIntAt(hints, "year");
  g.hints.genres = game_json::textsAt(hints, "genres");
  g.hints.star = textAt(hints, "star");
  if (const auto* list = base::member(j, "guesses"); list && list->is_array()) {
    for (const auto& e : *list) {
      if (!e.is_object()) continue;
      const auto id = apiIntAt(e, "id");
      if (!id) continue;
      // A try starts as a miss, so a missing or unknown mark counts as one.
      GuessTry t{.id = *id};
      if (const auto* m = base::member(e, "mark"); m && *m == "hit") t.mark = GuessMark::hit;
      if (const auto* m = base::member(e, "mark"); m && *m == "skip") t.mark = GuessMark::skip;
      t.title = textAt(e, "title");
      if (const auto* clue = base::member(e, "clue")) t.clue = GuessClue::fromJson(*clue);
      g.tries.push_back(std::move(t));
    }
  }
  g.solved = isTrue(j, "solved");
  g.finished = isTrue(j, "finished");
  if (const auto* a = base::member(j, "answer")) g.answer = GuessTitle::fromJson(*a);
  g.token = textAt(j, "token");
  g.date = textAt(j, "date");
  // Like clip, a mistyped still is passed over, while date and token throw.
  if (const auto* s = base::member(j, "still"); s && s->is_string()) g.still = s->get<std::string>();
  return g;
}

std::vector<GuessDay> parseGuessArchive(const base::Json& j) {
  std::vector<GuessDay> days;
  const auto* list = base::member(j, "days");
  if (!list || !list->is_array()) return days;
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    const auto day = apiIntAt(e, "day");
    if (!day) continue;
    days.push_back({.day = *day,
                    .date = textAt(e, "date").value_or(""),
                    .finished = isTrue(e, "finished"),
                    .solved = isTrue(e, "solved"),
                    .attempts = apiIntAt(e, "attempts").value_or(0)});
  }
  return days;
}

std::optional<GuessStats> GuessStats::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto played = apiIntAt(j, "played");
  if (!played) return std::nullopt;
  GuessStats s{.played = *played,
               .solved = apiIntAt(j, "solved").value_or(0),
               .streak = apiIntAt(j, "streak").value_or(0),
               .best = apiIntAt(j, "best").value_or(0)};
  if (const auto* spread = base::member(j, "spread"); spread && spread->is_array()) {
    // An unreadable element becomes 0 instead of vanishing, so the counts after it keep their
    // slots: [1,"x",2.5] gives 1, 0, 2.
    for (const auto& e : *spread) s.spread.push_back(apiInt(e).value_or(0));
  }
  return s;
}

namespace {
std::string playsKey(GuessingGame g) { return std::string("games.") + slug(g) + ".plays"; }
std::string seenKey(GuessingGame g) { return std::string("games.") + slug(g) + ".practiceSeen"; }

// The whole text must be the number: "", "12a", " 5", "+5" and a value beyond 64 bits all give
// none. A minus sign is accepted.
std::optional<std::int64_t> decimal(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}
}  // namespace

std::vector<std::int64_t> parseIdTexts(const std::vector<std::string>& list) {
  std::vector<std::int64_t> ids;
  for (const auto& t : list) {
    if (auto v = decimal(t)) ids.push_back(*v);
  }
  return ids;
}

// Removes the old entry before adding the new one, so an id stands in the list once. With keep 3,
// noting 1 in 1, 2, 3 gives 2, 3, 1, and noting 4 after that gives 3, 1, 4.
std::vector<std::string> notedLast(std::vector<std::string> list, std::int64_t id, std::size_t keep) {
  const std::string text = std::to_string(id);
  std::erase(list, text);
  list.push_back(text);
  // Without the size test, end() minus keep would lie before begin() for a short list.
  if (list.size() > keep) list.erase(list.begin(), list.end() - std::ptrdiff_t(keep));
  return list;
}

// prefs may be null: the reads then return nothing and the writes do nothing.
GuessLocalPlays::GuessLocalPlays(std::shared_ptr<platform::Prefs> prefs, GuessingGame game)
    : _prefs(std::move(prefs)), _game(game) {}

// A text that isn't a JSON object gives an empty map, and a bad entry is skipped alone. save
// writes back what this returns, so skipped entries are gone from the store after the next save.
std::map<std::int64_t, GuessLocalPlay> GuessLocalPlays::read() const {
  std::map<std::int64_t, GuessLocalPlay> plays;
  if (!_prefs) return plays;
  const auto parsed = base::parseJson(_prefs->getString(playsKey(_game)).value_or("{}"));
  if (!parsed || !parsed->is_object()) return plays;
  for (const auto& [key, value] : parsed->items()) {
    const auto day = decimal(key);
    const auto* g = base::member(value, "g");
    if (!day || !value.is_object() || !g || !g->is_array()) continue;
    GuessLocalPlay p;
    for (const auto& e : *g) {
      // Six guesses at most, matching the six slots of spread. The check below lets 0 through
      // because it stands for a skip.
      if (p.guesses.size() == 6) break;
      if (e.is_number_integer() && e.get<std::int64_t>() >= 0) p.guesses.push_back(e.get<std::int64_t>());
    }
    p.finished = isTrue(value, "f");
    p.solved = isTrue(value, "s");
    p.onItsDay = isTrue(value, "d");
    plays[*day] = std::move(p);
  }
  return plays;
}

std::vector<std::int64_t> GuessLocalPlays::practiceSeen() const {
  if (!_prefs) return {};
  return parseIdTexts(_prefs->getStringList(seenKey(_game)).value_or(std::vector<std::string>{}));
}

void GuessLocalPlays::save(std::int64_t day, const GuessGame& puzzle) {
  if (!_prefs) return;
  auto plays = read();
  const auto earlier = plays.find(day);
  // The first save of a day settles this flag. A play begun on its day and finished after midnight
  // still counts, and replaying an archive day can't turn its false into true.
  const bool onItsDay = earlier != plays.end() ? earlier->second.onItsDay : day == guessToday(_game);
  // The new day goes in before the lowest are dropped, so with 400 higher days stored a lower one
  // leaves again at once.
  plays[day] = {
      .guesses = puzzle.guessIds(), .finished = puzzle.finished, .solved = puzzle.solved, .onItsDay = onItsDay};
  while (plays.size() > kKeptDays) plays.erase(plays.begin());
  base::Json out = base::Json::object();
  for (const auto& [d, p] : plays) {
    out[std::to_string(d)] = {{"g", p.guesses}, {"f", p.finished}, {"s", p.solved}, {"d", p.onItsDay}};
  }
  _prefs->setString(playsKey(_game), base::dumpJson(out));
}

void GuessLocalPlays::notePractice(std::int64_t contentId) {
  if (!_prefs) return;
  auto list = _prefs->getStringList(seenKey(_game)).value_or(std::vector<std::string>{});
  _prefs->setStringList(seenKey(_game), notedLast(std::move(list), contentId, kKeptSeen));
}

// Takes the finished plays made on their own day, oldest first. Others are skipped without
// touching previous, so they end a run just like a day not played.
GuessStats guessLocalStats(const std::map<std::int64_t, GuessLocalPlay>& plays, std::int64_t today) {
  GuessStats s;
  s.spread.assign(6, 0);
  std::int64_t run = 0;
  std::optional<std::int64_t> previous;
  bool lastSolved = false;
  for (const auto& [day, p] : plays) {  // the map keeps days ascending
    if (!p.finished || !p.onItsDay) continue;
    ++s.played;
    if (p.solved) {
      ++s.solved;
      // Keeps the index below within 0 to 5; an empty guess list counts as 1, where n - 1 would
      // otherwise be -1.
      const auto n = std::clamp<std::int64_t>(std::int64_t(p.guesses.size()), 1, 6);
      ++s.spread[std::size_t(n - 1)];
      run = (run > 0 && previous && day == *previous + 1) ? run + 1 : 1;
    } else {
      run = 0;
    }
    s.best = std::max(s.best, run);
    previous = day;
    lastSolved = p.solved;
  }
  // The last play may be from yesterday, because today's puzzle can still be open. With days 10
  // and 11 solved, the streak is 2 on day 12 and 0 on day 13.
  s.streak = (!previous || !lastSolved || *previous < today - 1) ? 0 : run;
  return s;
}

}  // namespace bl
