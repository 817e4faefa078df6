/*
 * Runs the daily guessing games on one Guessing object that all handlers share. A client sends its
 * whole list of guesses with each play, and puzzle() rebuilds the complete answer from that list,
 * so no half-played state has to be kept in step. What is remembered is the latest list for each
 * day and the answer behind each practice token. Archive and statistics put the remembered lists
 * through puzzle() again, so they agree with what the player was shown. GameDays turns the system
 * clock into day numbers, which decide the puzzles that exist.
 */
#include "testing/fake_service/guess_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace bl::fake {
namespace {

using json = nlohmann::json;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kUtcPlus3Ms = 3 * 3'600'000;
// Seconds of the clip that are open after 0 to 5 tries.
constexpr int kSceneSteps[] = {1, 2, 4, 7, 11, 16};

// Days since 1970-01-01 of a civil date.
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. 1970-01-01 becomes year 1969, day 306 of it, and the result is 584388 +
  // 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
  // era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // For March and later, adding -3 wraps around in unsigned arithmetic and still lands on the
  // right month, with March as 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

// Reads the system clock directly and not base::clock(), so a fake clock set there does not move
// the games' day.
std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Game {
  std::string slug;
  json setup;  // the game's section of the demo state
  GameDays days;
  // The last list of guesses sent for each day. The map keeps days in ascending order, which
  // playStats() relies on.
  std::map<std::int64_t, std::vector<std::int64_t>> plays;
  // From a practice token to the id of the title to be guessed.
  std::map<std::string, std::int64_t> practiceAnswers;
  int practiceCount = 0;

  std::int64_t today() const { return days.today(); }
  std::int64_t max() const { return setup.value("max", 6); }
  // The list of answers repeats: with three of them, day 4 uses index (4 - 1) % 3 = 0 again. The
  // day must be 1 or more, as 0 would give a negative index; callers check this first.
  std::int64_t answerOf(std::int64_t day) const {
    const json answers = setup.value("answers", json::array());
    if (answers.empty()) return setup.value("answer", std::int64_t(0));
    return answers[std::size_t((day - 1) % std::int64_t(answers.size()))].get<std::int64_t>();
  }
  std::string dateOf(std::int64_t day) const { return days.dateOf(day); }
};

struct Guessing {
  json titles;
  std::map<std::string, Game> games;

  // An unknown id gives an empty object, so the code using it falls back to defaults or leaves the
  // field out.
  json titleOf(std::int64_t id) const { return titles.value(std::to_string(id), json::object()); }

  // Tells how a wrong guess relates to the answer. The year's direction is the answer's as seen
  // from the guess: guessing 2010 for a title of 2008 gives "earlier", and close, since they are 2
  // apart. A title without a kind counts as a MOVIE.
  json clue(std::int64_t guess, std::int64_t answer) const {
    const json g = titleOf(guess), a = titleOf(answer);
    json c = json::object();
    if (g.value("kind", "MOVIE") != a.value("kind", "MOVIE")) c["notKind"] = g.value("kind", "MOVIE");
    if (g.contains("year") && a.contains("year")) {
      const int gy = g["year"], ay = a["year"];
      c["year"] = {{"answer", gy == ay ? "same" : ay < gy ? "earlier" : "later"}, {"close", std::abs(gy - ay) <= 3}};
    }
    json shared = json::array();
    for (const json& x : g.value("genres", json::array()))
      for (const json& y : a.value("genres", json::array()))
        if (x == y) shared.push_back(x);
    c["genres"] = shared;
    return c;
  }

  // The whole puzzle after these guesses, judged against its answer.
  json puzzle(const Game& game, std::int64_t day, const std::vector<std::int64_t>& guesses, std::int64_t answer) const {
    json tries = json::array();
    bool solved = false;
    for (std::int64_t id : guesses) {
      // Id 0 is a skipped try: it gets no title and no clue but uses up a turn like the others.
      json t = {{"id", id}, {"mark", id == 0 ? "skip" : id == answer ? "hit" : "miss"}};
      if (id != 0 && titleOf(id).contains("title")) t["title"] = titleOf(id)["title"];
      if (id != 0 && id != answer) t["clue"] = clue(id, answer);
      solved = solved || id == answer;
      tries.push_back(std::move(t));
    }
    const std::size_t n = guesses.size();
    // A hit ends the game at once; otherwise it ends when the list, skips included, reaches the
    // maximum.
    const bool finished = solved || std::int64_t(n) >= game.max();
    json p = {{"day", day},
              {"nextAt", game.days.nextAt()},
              {"max", game.max()},
              {"guesses", tries},
              {"solved", solved},
              {"finished", finished}};
    // Day 0 stands for a practice round, which has no date.
    if (day != 0) p["date"] = game.dateOf(day);
    const json frames = game.setup.value("frames", json::array());
    json shown = json::array();
    // One frame more than the number of tries is open: 1 at the start, 3 after two tries, and all
    // of them once finished.
    for (std::size_t i = 0; i < frames.size() && (finished || i <= n); ++i) shown.push_back(frames[i]);
    p["frames"] = shown;
    if (game.setup.contains("clip")) {
      p["clip"] = game.setup["clip"];
      // Three tries open 7 seconds. The index stops at 5 because a game's "max" may allow more
      // tries than the table has steps.
      p["seconds"] = finished ? 16 : kSceneSteps[std::min<std::size_t>(n, 5)];
      if (game.setup.contains("still")) p["still"] = game.setup["still"];
    }
    const json a = titleOf(answer);
    // Hints depend on the number of tries alone, so a game solved at the first try ends without
    // them. The genres are always present, empty until the fourth try, while year and star are
    // left out until they open.
    json hints = {{"genres", json::array()}};
    if (n >= 3 && a.contains("year")) hints["year"] = a["year"];
    if (n >= 4) hints["genres"] = a.value("genres", json::array());
    if (n >= 5 && a.contains("star")) hints["star"] = a["star"];
    p["hints"] = hints;
    // The answer is named only when the game is over, so a client cannot show it early.
    if (finished) {
      p["answer"] = {{"content_id", answer},
                     {"title", a.value("title", "")},
                     {"poster", a.value("poster", "")},
                     {"content_type", a.value("kind", "MOVIE")}};
      if (a.contains("year")) p["answer"]["year"] = a["year"];
    }
    return p;
  }

  json stats(const Game& game) const {
    std::vector<PlayedDay> days;
    for (const auto& [day, guesses] : game.plays) {
      const json p = puzzle(game, day, guesses, game.answerOf(day));
      days.push_back({day, p["finished"].get<bool>(), p["solved"].get<bool>(), guesses.size()});
    }
    // The spread has 6 places whatever the game's own "max" is; playStats() counts longer games in
    // the last one.
    return playStats(days, game.today(), 6);
  }
};

// Text that is not a number reads as 0, which the range check then turns into a 404.
std::int64_t dayInPath(const std::string& path) {
  const auto at = path.rfind('/');
  return std::atoll(path.c_str() + at + 1);
}

void installGame(FakeService& svc, std::shared_ptr<Guessing> all, const std::string& slug) {
  const std::string base = "/svc/api/games/" + slug;
  // Shared by the today, day and play routes, so days before the first and days still to come are
  // refused alike, before answerOf() is asked.
  auto answer = [all, slug](std::int64_t day, const std::vector<std::int64_t>& guesses) {
    const Game& g = all->games.at(slug);
    if (day < 1 || day > g.today()) return jsonAnswer({{"error", "no_puzzle"}}, 404);
    return jsonAnswer(all->puzzle(g, day, guesses, g.answerOf(day)));
  };
  svc.on("GET", base + "/today").handle([all, slug, answer](const RecordedRequest&) {
    const Game& g = all->games.at(slug);
    return answer(g.today(), {});
  });
  svc.on("GET", base + "/day/*").handle([answer](const RecordedRequest& r) { return answer(dayInPath(r.path), {}); });
  svc.on("POST", base + "/play").handle([all, slug, answer](const RecordedRequest& r) {
    const json body = r.json();
    const std::int64_t day = body.value("day", std::int64_t(0));
    auto guesses = guessIdsIn(body);
    Game& g = all->games.at(slug);
    // Checked before storing, so a list that is too long leaves the saved play as it was.
    if (std::int64_t(guesses.size()) > g.max()) return jsonAnswer({{"error", "too_many"}}, 400);
    // The list replaces the one before, as each play carries all guesses so far. A day out of
    // range must not be stored, since archive and statistics trust the keys; answer() then refuses
    // it.
    if (day >= 1 && day <= g.today()) g.plays[day] = guesses;
    return answer(day, guesses);
  });
  svc.on("POST", base + "/practice").handle([all, slug](const RecordedRequest& r) {
    Game& g = all->games.at(slug);
    const json seen = r.json().value("seen", json::array());
    const json pool = g.setup.value("practice", json::array());
    if (pool.empty()) return jsonAnswer({{"error", "empty_mix"}}, 404);
    // Takes the first id not yet seen, and starts over with the first one when all have been: from
    // 5, 6, 7 with 5 seen it picks 6, with all seen 5.
    json pick = pool[0];
    for (const json& id : pool)
      if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
        pick = id;
        break;
      }
    // The counter gives each round its own token, such as "guess-practice-1", so several rounds
    // can be open at once.
    const std::string token = slug + "-practice-" + std::to_string(++g.practiceCount);
    g.practiceAnswers[token] = pick.get<std::int64_t>();
    json p = all->puzzle(g, 0, {}, pick.get<std::int64_t>());
    p["token"] = token;
    return jsonAnswer(p);
  });
  svc.on("POST", base + "/practice/play").handle([all, slug](const RecordedRequest& r) {
    Game& g = all->games.at(slug);
    const json body = r.json();
    const auto it = g.practiceAnswers.find(body.value("token", ""));
    if (it == g.practiceAnswers.end()) return jsonAnswer({{"error", "no_puzzle"}}, 404);
    // Judged against the answer kept for the token and not stored in plays, so practice does not
    // touch archive or statistics.
    json p = all->puzzle(g, 0, guessIdsIn(body), it->second);
    p["token"] = it->first;
    return jsonAnswer(p);
  });
  svc.on("GET", base + "/archive").handle([all, slug](const RecordedRequest&) {
    const Game& g = all->games.at(slug);
    json days = json::array();
    // Newest day first; days without a play keep the zero values set here.
    for (std::int64_t d = g.today(); d >= 1; --d) {
      json day = {{"day", d}, {"date", g.dateOf(d)}, {"finished", false}, {"solved", false}, {"attempts", 0}};
      if (auto it = g.plays.find(d); it != g.plays.end()) {
        const json p = all->puzzle(g, d, it->second, g.answerOf(d));
        day["finished"] = p["finished"];
        day["solved"] = p["solved"];
        day["attempts"] = it->second.size();
      }
      days.push_back(std::move(day));
    }
    return jsonAnswer({{"days", days}});
  });
  svc.on("GET", base + "/stats").handle([all, slug](const RecordedRequest&) {
    return jsonAnswer(all->stats(all->games.at(slug)));
  });
}

}  // namespace

void installGuessRoutes(FakeService& svc, const json& section) {
  auto all = std::make_shared<Guessing>();
  all->titles = section.value("titles", json::object());
  for (const char* slug : {"guess", "scene"}) {
    const auto found = section.find(slug);
    // A game missing from the section gets no routes.
    if (found == section.end()) continue;
    Game& g = all->games[slug];
    g.slug = slug;
    g.setup = *found;
    g.days = GameDays::from(found->value("first", "2026-12-07"));
    installGame(svc, all, slug);
  }
}

// Entries that are not integers are dropped, so 101, "x", 0 gives 101, 0. The body must be an
// object, because value() throws on other types.
std::vector<std::int64_t> guessIdsIn(const json& body) {
  std::vector<std::int64_t> out;
  for (const json& g : body.value("guesses", json::array()))
    if (g.is_number_integer()) out.push_back(g.get<std::int64_t>());
  return out;
}

// Days must come in ascending order without repeats. An unfinished day is passed over and leaves a
// gap that breaks the run: with 3 and 4 solved, 5 unfinished and 6 solved, the run goes 1, 2, 1
// and the best is 2.
json playStats(const std::vector<PlayedDay>& days, std::int64_t today, std::size_t tries) {
  std::int64_t played = 0, won = 0, run = 0, best = 0, lastDay = 0;
  std::vector<std::int64_t> spread(tries, 0);
  bool lastSolved = false;
  for (const PlayedDay& d : days) {
    if (!d.finished) continue;
    ++played;
    lastSolved = d.solved;
    if (lastSolved) {
      ++won;
      // Clamped to the places there are, so 8 tries with 6 places count in the last. For this,
      // tries must be at least 1.
      ++spread[std::clamp<std::size_t>(d.tries, 1, tries) - 1];
      run = run > 0 && d.day == lastDay + 1 ? run + 1 : 1;
    } else {
      run = 0;
    }
    best = std::max(best, run);
    lastDay = d.day;
  }
  // A streak survives while today's game is still open: on day 10 a last win on day 9 counts, one
  // on day 8 gives 0.
  const std::int64_t streak = lastSolved && lastDay >= today - 1 ? run : 0;
  return {{"played", played}, {"solved", won}, {"streak", streak}, {"best", best}, {"spread", spread}};
}

GameDays GameDays::from(const std::string& first) {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(first.c_str(), "%d-%u-%u", &y, &m, &d);
  // Midnight in UTC+3 is 21:00 UTC of the day before, so 2026-12-07 starts at 21:00 UTC on 6
  // December.
  return {daysFromCivil(y, m, d) * kDayMs - kUtcPlus3Ms};
}

// Day 1 covers the first 86,400,000 milliseconds from firstAtMs, and the next one begins day 2.
std::int64_t GameDays::today() const { return (nowMs() - firstAtMs) / kDayMs + 1; }

// Day n starts n - 1 days after the first, so adding today() whole days gives the start of
// tomorrow's puzzle.
std::int64_t GameDays::nextAt() const { return firstAtMs + today() * kDayMs; }

std::string GameDays::dateOf(std::int64_t day) const {
  // The three hours are added back so that gmtime_r yields the date in UTC+3. With a first day of
  // 2026-12-07, day 22 is 21 days later, "28 December 2026".
  const std::time_t at = std::time_t((firstAtMs + kUtcPlus3Ms) / 1000 + (day - 1) * 86'400);
  std::tm tm{};
  gmtime_r(&at, &tm);
  char month[16];
  std::strftime(month, sizeof month, "%B", &tm);
  return std::to_string(tm.tm_mday) + " " + month + " " + std::to_string(tm.tm_year + 1900);
}

}  // namespace bl::fake
