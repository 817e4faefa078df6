/*
 * Answers support reports, title requests and the title lists of people and studios from state
 * held in memory. The installer copies the fixture data into one shared record that the handlers
 * capture, so it lives as long as they do, and a request posted on one route shows in the list of
 * another. A posted request passes the session and Premium checks, then a search of the catalogue,
 * then one of the earlier requests, and is stored only when both find nothing.
 */
#include "testing/fake_service/support_routes.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace bl::fake {

namespace {

using nlohmann::json;

Answer answer(const json& body, int status = 200) {
  Answer a;
  a.status = status;
  a.headers.emplace_back("content-type", "application/json");
  a.body = body.dump();
  return a;
}

// Lower case without outer spaces, the form in which names and IMDb ids are compared. A text of
// spaces alone becomes empty: the first erase then gets npos and clears it all.
std::string folded(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// "/svc/api/people/6010/titles" → "6010".
std::string idIn(const std::string& path, const std::string& prefix) {
  std::string rest = path.substr(prefix.size());
  return rest.substr(0, rest.find('/'));
}

struct Requests {
  json support;
  json titles;
  json mine = json::array();
  long long nextId = 1;
  long long nextReport = 1;
};

// Ids may be numbers or strings, but the catalogue is keyed by text, so 101 is looked up as "101".
// An id without a title is left out, and "total" counts only those found.
json titlesOf(const Requests& s, const json& ids) {
  json items = json::array();
  for (const json& id : ids) {
    const std::string key = id.is_string() ? id.get<std::string>() : std::to_string(id.get<long long>());
    if (auto t = s.titles.find(key); t != s.titles.end()) items.push_back(*t);
  }
  return {{"items", items}, {"total", items.size()}};
}

// The handler keeps the kind as a bare pointer, so pass a string that outlives the service, such
// as a literal.
void installCreditTitles(FakeService& svc, const std::shared_ptr<Requests>& s, const char* kind) {
  const std::string prefix = std::string("/svc/api/") + kind + "/";
  svc.on("GET", prefix + "*/titles").handle([s, kind, prefix](const RecordedRequest& r) {
    const json& table = s->support.value(kind, json::object());
    const auto ids = table.find(idIn(r.path, prefix));
    if (ids == table.end()) return answer({{"error", "Not found"}}, 404);
    return answer(titlesOf(*s, *ids));
  });
}

// The catalogue's title for an IMDb id or a name, or null.
json inCatalogue(const Requests& s, const std::string& imdb, const std::string& query) {
  const json& ids = s.support.value("imdb", json::object());
  // The id arrives folded, so the keys of "imdb" match only in lower case. An id whose title is
  // not in the catalogue falls through to the search by name.
  if (auto hit = ids.find(imdb); !imdb.empty() && hit != ids.end()) {
    if (auto t = s.titles.find(std::to_string(hit->get<long long>())); t != s.titles.end()) return *t;
  }
  if (query.empty()) return nullptr;
  for (const auto& [_, t] : s.titles.items()) {
    if (folded(t.value("title", "")) == folded(query)) return t;
  }
  return nullptr;
}

Answer request(Requests& s, const RecordedRequest& r) {
  // Parsing without exceptions turns malformed text into a discarded value, which is no object and
  // so gets the 400. An empty body counts as {} and fails at the check for a name instead.
  json body = json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
  if (!body.is_object()) return answer({{"error", "Bad request"}}, 400);
  const std::string imdb = folded(body.value("imdb_id", ""));
  const std::string query = body.value("query", "");
  if (imdb.empty() && folded(query).empty()) return answer({{"error", "Name a title or paste its link."}}, 400);
  if (json t = inCatalogue(s, imdb, query); !t.is_null()) {
    return answer({{"status", "available"}, {"content_id", t["content_id"]}, {"title", t["title"]}});
  }
  for (const json& earlier : s.mine) {
    // With an IMDb id only the ids are compared, so an earlier request stored by name alone does
    // not match.
    const bool same = imdb.empty() ? folded(earlier.value("title", "")) == folded(query)
                                   : earlier.value("imdb_id", "") == imdb;
    if (same) return answer({{"status", "duplicate"}, {"request", earlier}});
  }
  json made = {{"id", s.nextId++},
               {"title", imdb.empty() ? query : (query.empty() ? imdb : query)},
               {"status", "pending"},
               {"created_at", "2026-12-28T10:00:00Z"}};
  // Kept so that a later request with the same id is found as a duplicate.
  if (!imdb.empty()) made["imdb_id"] = imdb;
  s.mine.insert(s.mine.begin(), made);
  return answer({{"status", "requested"}, {"request", made}}, 201);
}

}  // namespace

void installSupportRoutes(FakeService& svc, const json& support, const json& titles,
                          std::function<bool(const RecordedRequest&)> signedIn, std::function<bool()> viewerIsPremium) {
  auto s = std::make_shared<Requests>();
  s->support = support;
  s->titles = titles;
  s->mine = support.value("requests", json::array());
  // New ids start above the highest in the fixture: with 1 and 4 there, the next is 5.
  for (const json& r : s->mine) s->nextId = std::max(s->nextId, r.value("id", 0LL) + 1);

  svc.on("POST", "/svc/api/support/reports").handle([s](const RecordedRequest&) {
    return answer({{"ok", true}, {"id", s->nextReport++}}, 201);
  });
  installCreditTitles(svc, s, "people");
  installCreditTitles(svc, s, "studios");

  const bool needPremium = support.value("requestsNeedPremium", false);
  svc.on("GET", "/svc/api/requests/mine").handle([s, signedIn](const RecordedRequest& r) {
    if (!signedIn(r)) return answer({{"error", "Sign in first"}}, 401);
    return answer({{"items", s->mine}});
  });
  svc.on("POST", "/svc/api/requests").handle([s, signedIn, viewerIsPremium, needPremium](const RecordedRequest& r) {
    if (!signedIn(r)) return answer({{"error", "Sign in first"}}, 401);
    // The need for Premium is fixed at installation, but the viewer's own state is asked for on
    // each request.
    if (needPremium && !viewerIsPremium())
      return answer({{"error", "Requests are part of Premium."}, {"code", "premium_required"}}, 403);
    return request(*s, r);
  });
}

}  // namespace bl::fake
