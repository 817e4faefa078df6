/*
 * Serves the viewer's marks, statistics, taste, milestones and follows, and other viewers'
 * profiles and reviews, from one in-memory record. installMeRoutes fills the record from the
 * fixtures and hands the same shared pointer to three installers, whose handlers capture it, so a
 * mark posted on one route shows in the lists and totals read on another. Handlers about the
 * viewer ask the signedIn callback first and answer 401 when it says no; the profile and review
 * pages do not ask. Marks, picks and reviews refer to titles by id, and the title's data is looked
 * up when an answer is built.
 */
#include "testing/fake_service/me_routes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bl::fake {

namespace {

using nlohmann::json;

// Held by a shared_ptr in the handlers, so it lives as long as any route that captured it.
struct Me {
  std::map<std::string, std::vector<long long>> marks;  // newest first
  json stats, taste, milestones, profiles;
  std::map<long long, json> titles;
};

Answer notSignedIn() { return jsonAnswer({{"message", "Sign in first"}}, 401); }

// With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole text comes
// back.
std::string lastSegment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// "%20" and the like back to their characters.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Two characters must follow the percent sign: in "a%20b" the "20" is read as hex 32, a space,
    // and i skips past it. A cut-off "%2" at the end is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Keeps the order of the ids and drops those without a known title, so the result can be shorter
// than the list given.
json titlesOf(const Me& m, const json& ids) {
  json out = json::array();
  for (const json& id : ids)
    if (auto t = m.titles.find(id.get<long long>()); t != m.titles.end()) out.push_back(t->second);
  return out;
}

// The fixture's totals are a base and the marks are added on top: a base of 40 watched with 3
// marks reads 43. The sum is made on a copy, so reading twice does not add the marks twice.
json statsNow(const Me& m) {
  json s = m.stats;
  json& totals = s["totals"];
  for (const char* kind : {"watched", "watchlist", "liked"}) {
    auto it = m.marks.find(kind);
    totals[kind] = totals.value(kind, 0LL) + static_cast<long long>(it == m.marks.end() ? 0 : it->second.size());
  }
  // Marks carry no date, so each watched mark counts as this year's.
  totals["watchedThisYear"] = totals.value("watchedThisYear", 0LL) +
                              static_cast<long long>(m.marks.count("watched") ? m.marks.at("watched").size() : 0);
  return s;
}

void installMarks(FakeService& svc, std::shared_ptr<Me> m, std::function<bool(const RecordedRequest&)> in) {
  svc.on("GET", "/svc/api/interactions").handle([m, in](const RecordedRequest& r) {
    if (!in(r)) return notSignedIn();
    json out = json::object();
    // Indexing the map makes an empty list for a kind with no marks, so the answer has all three
    // keys.
    for (const char* kind : {"watched", "watchlist", "liked"}) out[kind] = m->marks[kind];
    return jsonAnswer(out);
  });
  // The handlers run long after this loop has ended, so each captures its own copy of kind.
  for (const std::string kind : {"watched", "watchlist", "liked"}) {
    const std::string base = "/svc/api/interactions/" + kind;
    svc.on("GET", base).handle([m, in, kind](const RecordedRequest& r) {
      if (!in(r)) return notSignedIn();
      json items = titlesOf(*m, m->marks[kind]);
      // The cut comes after the lookup, so ids without a title do not use up places. Without a
      // limit the whole list is answered.
      if (auto limit = r.param("limit"); limit && items.size() > std::stoul(*limit))
        items.erase(items.begin() + static_cast<long>(std::stoul(*limit)), items.end());
      return jsonAnswer({{"items", items}});
    });
    svc.on("POST", base).handle([m, in, kind](const RecordedRequest& r) {
      if (!in(r)) return notSignedIn();
      // With exceptions turned off, a malformed body parses to a discarded value, which is not an
      // object and so gets the 400.
      const json body = json::parse(r.body, nullptr, false);
      if (!body.is_object() || !body.contains("contentId")) return jsonAnswer({{"message", "No title"}}, 400);
      auto& ids = m->marks[kind];
      const long long id = body["contentId"].get<long long>();
      // A repeated post keeps the mark's old place; a new one goes to the front, which keeps the
      // list newest first.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.insert(ids.begin(), id);
      // Watched titles leave the watchlist.
      if (kind == "watched") std::erase(m->marks["watchlist"], id);
      return jsonAnswer({{"ok", true}});
    });
    // Clearing the kind from the settings: every mark goes, and the answer counts them.
    svc.on("DELETE", base).handle([m, in, kind](const RecordedRequest& r) {
      if (!in(r)) return notSignedIn();
      // exchange empties the list and returns the old one, so the count is of the marks that were
      // there.
      const auto removed = static_cast<long long>(std::exchange(m->marks[kind], {}).size());
      return jsonAnswer({{"removed", removed}});
    });
    svc.on("DELETE", base + "/*").handle([m, in, kind](const RecordedRequest& r) {
      if (!in(r)) return notSignedIn();
      std::erase(m->marks[kind], std::stoll(lastSegment(r.path)));
      return jsonAnswer({{"ok", true}});
    });
  }
}

void installStats(FakeService& svc, std::shared_ptr<Me> m, std::function<bool(const RecordedRequest&)> in) {
  svc.on("GET", "/svc/api/me/stats").handle([m, in](const RecordedRequest& r) {
    return in(r) ? jsonAnswer(statsNow(*m)) : notSignedIn();
  });
  svc.on("GET", "/svc/api/me/taste").handle([m, in](const RecordedRequest& r) {
    if (!in(r)) return notSignedIn();
    json items = json::array();
    for (const json& pick : m->taste.value("items", json::array()))
      if (auto t = m->titles.find(pick.value("id", 0LL)); t != m->titles.end()) {
        json item = t->second;
        item["why"] = pick.value("why", json::array());
        items.push_back(item);
      }
    return jsonAnswer({{"tags", m->taste.value("tags", json::array())}, {"items", items}});
  });
  svc.on("GET", "/svc/api/me/milestones").handle([m, in](const RecordedRequest& r) {
    if (!in(r)) return notSignedIn();
    json out = json::array();
    // Taken by value, so that erasing the ids from the overview leaves them stored for the
    // single-milestone route below.
    for (json ms : m->milestones) {
      ms.erase("items");
      out.push_back(ms);
    }
    return jsonAnswer({{"milestones", out}});
  });
  svc.on("GET", "/svc/api/me/milestones/*").handle([m, in](const RecordedRequest& r) {
    if (!in(r)) return notSignedIn();
    // A key with a space arrives as "%20" and would match no stored key unless unescaped.
    const std::string key = unescape(lastSegment(r.path));
    for (const json& ms : m->milestones)
      if (ms.value("key", "") == key) return jsonAnswer({{"items", titlesOf(*m, ms.value("items", json::array()))}});
    return jsonAnswer({{"message", "No such milestone"}}, 404);
  });
}

void installProfiles(FakeService& svc, std::shared_ptr<Me> m, std::function<bool(const RecordedRequest&)> in) {
  // Returns a pointer into the shared record, or null for an unknown handle. It unescapes the
  // handle itself, so callers pass the raw path text.
  auto profileOf = [m](const std::string& handle) -> json* {
    auto it = m->profiles.find(unescape(handle));
    return it == m->profiles.end() ? nullptr : &*it;
  };
  // Profiles are keyed by handle but the social routes carry the user's id, hence the search.
  auto byId = [m](const std::string& id) -> json* {
    for (auto& [handle, p] : m->profiles.items())
      if (p["user"].value("id", "") == id) return &p;
    return nullptr;
  };
  svc.on("GET", "/svc/api/profile/*").handle([m, profileOf](const RecordedRequest& r) {
    const std::string rest = r.path.substr(std::string("/svc/api/profile/").size());
    const bool stats = rest.ends_with("/stats");
    // "/stats" is 6 characters long, so "hana_reads/stats" is cut from 16 to the 10 of the handle.
    json* p = profileOf(stats ? rest.substr(0, rest.size() - 6) : rest);
    if (!p) return jsonAnswer({{"message", "User not found"}}, 404);
    if (!stats) return jsonAnswer({{"user", (*p)["user"]}, {"lists", p->value("lists", json::array())}});
    json s = p->value("stats", json::object());
    s["recentlyWatched"] = titlesOf(*m, p->value("recentlyWatched", json::array()));
    return jsonAnswer(s);
  });
  svc.on("GET", "/svc/api/reviews/user/*").handle([m, profileOf](const RecordedRequest& r) {
    // An unknown handle gives an empty list here, not the 404 of the profile route.
    json* p = profileOf(lastSegment(r.path));
    json items = json::array();
    if (p)
      for (json review : p->value("reviews", json::array())) {
        // A review of an unknown title is still listed, only without the added content, and counts
        // towards the five.
        if (auto t = m->titles.find(review.value("contentId", 0LL)); t != m->titles.end())
          review["content"] = {{"title", t->second.value("title", "")},
                               {"poster", t->second.value("poster", "")},
                               {"content_type", t->second.value("content_type", "MOVIE")}};
        items.push_back(review);
        if (items.size() == 5) break;
      }
    return jsonAnswer({{"items", items}});
  });
  svc.on("GET", "/svc/api/social/relationship/*").handle([in, byId](const RecordedRequest& r) {
    if (!in(r)) return notSignedIn();
    json* p = byId(unescape(lastSegment(r.path)));
    return jsonAnswer({{"following", p && p->value("following", false)}});
  });
  for (const char* method : {"POST", "DELETE"})
    svc.on(method, "/svc/api/social/follow/*").handle([in, byId](const RecordedRequest& r) {
      if (!in(r)) return notSignedIn();
      // POST sets the follow and DELETE clears it. An unknown id changes nothing and is still
      // answered ok.
      if (json* p = byId(unescape(lastSegment(r.path)))) (*p)["following"] = r.method == "POST";
      return jsonAnswer({{"ok", true}});
    });
}

}  // namespace

void installMeRoutes(FakeService& svc, const json& me, const json& titles,
                     std::function<bool(const RecordedRequest&)> signedIn) {
  auto m = std::make_shared<Me>();
  if (const auto marks = me.find("marks"); marks != me.end() && marks->is_object())
    for (auto it = marks->begin(); it != marks->end(); ++it) m->marks[it.key()] = it->get<std::vector<long long>>();
  m->stats = me.value("stats", json::object());
  m->taste = me.value("taste", json::object());
  m->milestones = me.value("milestones", json::array());
  m->profiles = me.value("profiles", json::object());
  // JSON object keys are text, so "101" becomes the number 101 that the marks and picks use.
  for (const auto& [id, t] : titles.items()) m->titles[std::stoll(id)] = t;
  installMarks(svc, m, signedIn);
  installStats(svc, m, signedIn);
  installProfiles(svc, m, signedIn);
}

}  // namespace bl::fake
