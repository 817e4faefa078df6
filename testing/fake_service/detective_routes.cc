/*
 * Runs a guess-the-title game over HTTP: a case has one answer title, and the client posts its
 * whole list of guesses and gets them all judged again. The handlers share one Detective by
 * shared_ptr, which holds the settings, the titles, the guesses kept by day and the answers of
 * free runs. Daily and free cases both go through judged(), which builds the tiles per guess and
 * adds the answer when the case is finished. Statistics are worked out by judging the kept guesses
 * again, so no result is stored. A free run has to be opened before guesses can be posted to it.
 */
#include "testing/fake_service/detective_routes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "testing/fake_service/guess_routes.h"

namespace bl::fake {
namespace {

using json = nlohmann::json;

// A set drops order and duplicates, so lists compare by content. Entries that are not strings are
// skipped, and a missing key gives an empty set.
std::set<std::string> textsOf(const json& t, const char* key) {
  std::set<std::string> out;
  for (const json& v : t.value(key, json::array()))
    if (v.is_string()) out.insert(v.get<std::string>());
  return out;
}

// hit when both lists are the same, near when they share one.
json listTile(const json& g, const json& a, const char* key, const char* sharedKey) {
  const auto mine = textsOf(g, key), theirs = textsOf(a, key);
  json shared = json::array();
  for (const std::string& v : mine)
    if (theirs.count(v)) shared.push_back(v);
  // Two empty lists are equal but count as a miss. {US, FR} against {US} differs yet shares US, so
  // it is near.
  const char* mark = !mine.empty() && mine == theirs ? "hit" : shared.empty() ? "miss" : "near";
  return {{"mark", mark}, {sharedKey, shared}};
}

// hit when equal, near within `close`, with an arrow towards the answer.
json numberTile(const json& g, const json& a, const char* key, double same, double close) {
  // When either title lacks the value, the tile is a bare miss without value or arrow.
  if (!g.contains(key) || !a.contains(key)) return {{"mark", "miss"}};
  const double mine = g[key].get<double>(), theirs = a[key].get<double>();
  const double gap = std::abs(mine - theirs);
  // A gap must be below `same` to hit but may equal `close` to be near. For years (0.5 and 3),
  // 1999 against 2002 is near with an arrow up; against 2003 it is a miss, still with the arrow.
  json t = {{"mark", gap < same ? "hit" : gap <= close ? "near" : "miss"}, {key, g[key]}};
  if (gap >= same) t["arrow"] = theirs > mine ? "up" : "down";
  return t;
}

std::string kindName(const std::string& kind) { return kind == "SERIES" ? "Series" : "Movie"; }

struct Detective {
  json setup, titles;
  GameDays days;
  std::map<std::int64_t, std::vector<std::int64_t>> plays;
  std::map<std::string, std::int64_t> runs;
  int runCount = 0;

  std::int64_t max() const { return setup.value("max", 10); }
  // Facts are laid over the title, so a fact wins over a title field with the same key.
  json titleOf(std::int64_t id) const {
    json t = titles.value(std::to_string(id), json::object());
    const json facts = setup.value("facts", json::object()).value(std::to_string(id), json::object());
    for (const auto& [k, v] : facts.items()) t[k] = v;
    return t;
  }
  // Days count from 1 and the answers go round: with 3 answers, day 4 gives index (4 - 1) % 3 = 0,
  // the first again. An empty list gives id 0.
  std::int64_t answerOf(std::int64_t day) const {
    const json answers = setup.value("answers", json::array());
    return answers.empty() ? 0 : answers[std::size_t((day - 1) % std::int64_t(answers.size()))].get<std::int64_t>();
  }

  json tiles(std::int64_t guess, std::int64_t answer) const {
    const json g = titleOf(guess), a = titleOf(answer);
    const std::string kind = g.value("kind", "MOVIE");
    return {{"kind", {{"mark", kind == a.value("kind", "MOVIE") ? "hit" : "miss"}, {"kind", kindName(kind)}}},
            {"year", numberTile(g, a, "year", 0.5, 3)},
            {"genres", listTile(g, a, "genres", "shared")},
            {"country", listTile(g, a, "country", "names")},
            {"rating", numberTile(g, a, "rating", 0.25, 1)},
            {"people", listTile(g, a, "people", "shared")}};
  }

  // The case after these guesses, judged against its answer.
  json judged(std::int64_t day, const std::vector<std::int64_t>& guesses, std::int64_t answer) const {
    json list = json::array();
    bool solved = false;
    for (std::int64_t id : guesses) {
      const json t = titleOf(id);
      json g = {{"id", id}, {"title", t.value("title", "Title " + std::to_string(id))}, {"tiles", tiles(id, answer)}};
      if (t.contains("poster")) g["poster"] = t["poster"];
      // A right guess anywhere in the list solves the case; later guesses don't undo it.
      solved = solved || id == answer;
      list.push_back(std::move(g));
    }
    const bool finished = solved || std::int64_t(guesses.size()) >= max();
    json c = {{"day", day}, {"nextAt", days.nextAt()}, {"max", max()}, {"guesses", list}, {"solved", solved}, {"finished", finished}};
    // Day 0 marks a free run, which has no calendar date.
    if (day != 0) c["date"] = days.dateOf(day);
    // The answer goes out only once the case is solved or the guesses are used up, so an open case
    // doesn't give it away.
    if (finished) {
      const json a = titleOf(answer);
      c["answer"] = {{"content_id", answer}, {"title", a.value("title", "")}, {"poster", a.value("poster", "")},
                     {"content_type", a.value("kind", "MOVIE")}};
      if (a.contains("year")) c["answer"]["year"] = a["year"];
    }
    return c;
  }

  json stats() const {
    std::vector<PlayedDay> played;
    for (const auto& [day, guesses] : plays) {
      const json c = judged(day, guesses, answerOf(day));
      played.push_back({day, c["finished"].get<bool>(), c["solved"].get<bool>(), guesses.size()});
    }
    return playStats(played, days.today(), std::size_t(max()));
  }
};

}  // namespace

void installDetectiveRoutes(FakeService& svc, const json& section, const json& titles) {
  auto d = std::make_shared<Detective>();
  d->setup = section;
  d->titles = titles;
  d->days = GameDays::from(section.value("first", "2026-12-14"));
  const std::string base = "/svc/api/games/detective";
  svc.on("GET", base + "/today").handle([d](const RecordedRequest&) {
    const std::int64_t day = d->days.today();
    const auto played = d->plays.find(day);
    return jsonAnswer(d->judged(day, played == d->plays.end() ? std::vector<std::int64_t>{} : played->second, d->answerOf(day)));
  });
  svc.on("POST", base + "/play").handle([d](const RecordedRequest& r) {
    const json body = r.json();
    const std::int64_t day = body.value("day", std::int64_t(0));
    const auto guesses = guessIdsIn(body);
    if (day < 1 || day > d->days.today()) return jsonAnswer({{"error", "no_puzzle"}}, 404);
    if (std::int64_t(guesses.size()) > d->max()) return jsonAnswer({{"error", "too_many"}}, 400);
    // The posted list replaces the one kept for that day, so the client must send earlier guesses
    // again. Past days may be played; later days were refused above.
    d->plays[day] = guesses;
    return jsonAnswer(d->judged(day, guesses, d->answerOf(day)));
  });
  svc.on("GET", base + "/stats").handle([d](const RecordedRequest&) { return jsonAnswer(d->stats()); });
  svc.on("POST", base + "/free").handle([d](const RecordedRequest& r) {
    const json seen = r.json().value("seen", json::array());
    const json pool = d->setup.value("free", json::array());
    if (pool.empty()) return jsonAnswer({{"error", "empty_mix"}}, 404);
    // This pick stands only when the whole pool has been seen. With pool [5, 6, 7] and seen [5],
    // the loop picks 6; with all seen and runCount 4, 4 % 3 = 1 also gives 6.
    json pick = pool[std::size_t(d->runCount) % pool.size()];
    for (const json& id : pool)
      if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
        pick = id;
        break;
      }
    const std::string run = "detective-run-" + std::to_string(++d->runCount);
    d->runs[run] = pick.get<std::int64_t>();
    json c = d->judged(0, {}, d->runs[run]);
    c["run"] = run;
    return jsonAnswer(c);
  });
  svc.on("POST", base + "/free/play").handle([d](const RecordedRequest& r) {
    const json body = r.json();
    const auto found = d->runs.find(body.value("run", ""));
    if (found == d->runs.end()) return jsonAnswer({{"error", "no_run"}}, 404);
    const auto guesses = guessIdsIn(body);
    if (std::int64_t(guesses.size()) > d->max()) return jsonAnswer({{"error", "too_many"}}, 400);
    // A run keeps just its answer; the guesses judged here are the ones in this request.
    json c = d->judged(0, guesses, found->second);
    c["run"] = found->first;
    return jsonAnswer(c);
  });
}

}  // namespace bl::fake
