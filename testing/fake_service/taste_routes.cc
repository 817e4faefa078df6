/*
 * Plays rounds of a game in which the viewer picks the better of two titles, and ranks the titles
 * by their wins. The handlers share one record: start opens a round, compare and skip move it on
 * and answer with the next pair, and done closes it. Wins outlast the round, so the ranking, top
 * and picks routes build on the choices of all rounds so far.
 */
#include "testing/fake_service/taste_routes.h"

#include <algorithm>
#include <map>
#include <memory>

namespace bl::fake {
namespace {

using json = nlohmann::json;

// Skipped pairs count towards this too.
constexpr int kPicksARound = 5;

struct Taste {
  std::vector<json> titles;
  bool playing = false;
  int asked = 0;
  std::map<std::int64_t, int> wins;

  // Walks the titles as a ring of neighbours: with three titles, turns 0, 1 and 2 give 0-1, 1-2
  // and 2-0, and turn 3 gives 0-1 again. Fewer than two titles make no pair, so the round is
  // complete at once.
  json pair() const {
    const std::size_t n = titles.size();
    if (!playing || n < 2 || asked >= kPicksARound) return {{"pair", nullptr}, {"asked", asked}, {"complete", true}};
    const std::size_t i = std::size_t(asked) % n;
    return {{"pair", {titles[i], titles[(i + 1) % n]}}, {"asked", asked}, {"complete", false}};
  }
  json ranking() const {
    std::vector<json> order = titles;
    // A stable sort keeps titles with equal wins in fixture order, so the answer is predictable;
    // "learned" is the same whatever was picked.
    std::stable_sort(order.begin(), order.end(), [&](const json& a, const json& b) {
      return winsOf(a) > winsOf(b);
    });
    return {{"items", order}, {"learned", {{"genres", {{{"key", "drama"}, {"weight", 1}}, {{"key", "horror"}, {"weight", -1}}}}}}};
  }
  int winsOf(const json& t) const {
    auto it = wins.find(t.value("content_id", std::int64_t(0)));
    return it == wins.end() ? 0 : it->second;
  }
};

// Gives 0 when the key is missing or reading the body throws, so a bad body still uses up a turn
// in compare.
std::int64_t idIn(const RecordedRequest& r, const char* key) {
  try {
    return r.json().value(key, std::int64_t(0));
  } catch (...) {
    return 0;
  }
}

}  // namespace

void installTasteRoutes(FakeService& svc, const json& section) {
  auto taste = std::make_shared<Taste>();
  for (const json& t : section.value("titles", json::array())) taste->titles.push_back(t);
  svc.on("GET", "/svc/api/taste/status").handle([taste](const RecordedRequest&) {
    // "complete" follows the playing flag alone: after the fifth turn the pair route reports
    // completion, while this one does so only after done.
    return jsonAnswer({{"eligible", true}, {"complete", !taste->playing}, {"asked", taste->asked}, {"items", taste->titles}});
  });
  svc.on("POST", "/svc/api/taste/start").handle([taste](const RecordedRequest& r) {
    taste->playing = true;
    taste->asked = 0;
    json answer = {{"eligible", true}, {"asked", 0}, {"items", taste->titles}};
    try {
      if (const json body = r.json(); body.contains("theme")) answer["theme"] = body["theme"];
    } catch (...) {
    }
    return jsonAnswer(answer);
  });
  svc.on("GET", "/svc/api/taste/pair").handle([taste](const RecordedRequest&) { return jsonAnswer(taste->pair()); });
  svc.on("POST", "/svc/api/taste/compare").handle([taste](const RecordedRequest& r) {
    ++taste->wins[idIn(r, "winnerId")];
    // Counted before the pair is built, so the answer holds the next pair, or null after the fifth
    // turn.
    ++taste->asked;
    return jsonAnswer(taste->pair());
  });
  svc.on("POST", "/svc/api/taste/skip").handle([taste](const RecordedRequest&) {
    ++taste->asked;
    return jsonAnswer(taste->pair());
  });
  svc.on("GET", "/svc/api/taste/ranking").handle([taste](const RecordedRequest&) { return jsonAnswer(taste->ranking()); });
  svc.on("POST", "/svc/api/taste/done").handle([taste](const RecordedRequest&) {
    taste->playing = false;
    return jsonAnswer(json::object());
  });
  svc.on("GET", "/svc/api/taste/top").handle([taste](const RecordedRequest&) {
    json ranked = taste->ranking();
    return jsonAnswer({{"items", ranked["items"]}, {"total", taste->titles.size()}});
  });
  svc.on("GET", "/svc/api/taste/picks").handle([taste](const RecordedRequest&) {
    const json picks = taste->titles;
    // The check for an empty list must come first, as the ranking then has no item 0.
    const json first = taste->titles.empty() ? json::object() : taste->ranking()["items"][0];
    return jsonAnswer({{"winner", {{"title", first.value("title", "")}}}, {"fromWinner", picks}});
  });
  svc.on("GET", "/svc/api/me/onboarding-titles").handle([taste](const RecordedRequest& r) {
    // Negative or non-numeric offsets become 0. With 30 titles, offset 24 gives the last 6 and
    // "hasMore" false, since 24 + 6 is not below 30.
    const std::size_t offset = std::size_t(std::max(0, std::atoi(r.param("offset").value_or("0").c_str())));
    json items = json::array();
    for (std::size_t i = offset; i < taste->titles.size() && items.size() < 24; ++i) items.push_back(taste->titles[i]);
    return jsonAnswer({{"items", items}, {"hasMore", offset + items.size() < taste->titles.size()}});
  });
}

}  // namespace bl::fake
