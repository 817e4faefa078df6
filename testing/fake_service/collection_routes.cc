/*
 * Answers the list, franchise, saved and progress requests of the fake service from one in-memory
 * collection loaded from fixture JSON. The installer at the end fills a shared Collection and then
 * registers the routes, whose handlers hold it by shared pointer, so a list created, edited, voted
 * on or saved by one request shows up in later reads. Stored lists and franchises keep bare title
 * ids; the card and page helpers build copies for the answers, looking the ids up in the title
 * table. Changes stay in memory and are not written back to the fixture. The title search is
 * registered last, and only if no search route is present yet, so a catalogue search has to be
 * installed before this.
 */
#include "testing/fake_service/collection_routes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"

namespace bl::fake {
namespace {

using nlohmann::json;

// The state the handlers share. Lists and franchises stay as raw JSON, so extra fixture fields
// pass through to the answers, and their order here is the default order of the answers.
struct Collection {
  // A list belongs to the viewer when its "owner" equals this.
  std::string owner = "demo";
  std::map<std::int64_t, json> titles;
  std::vector<json> lists;
  std::vector<json> franchises;
  std::set<std::int64_t> savedLists, savedFranchises, watched;
  // The last id handed out, not the next free one: it is raised before use, so the first list
  // created gets 1001 unless the fixture holds a higher id.
  std::int64_t nextId = 1000;
};

// Folds case byte by byte, so letters of several UTF-8 bytes keep their case. The unsigned char
// parameter matters: tolower on a negative char is undefined.
std::string lower(std::string t) {
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

// UTC time in whole seconds. The fixed-width form makes text order the same as time order, which
// the "new" sort of public lists relies on.
std::string nowIso() {
  const std::time_t s = static_cast<std::time_t>(base::clock().wallMs() / 1000);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Accepts the text only if all of it is one number: "12" gives 12, while "", "12x" and a value too
// large for 64 bits give nullopt.
std::optional<std::int64_t> number(std::string_view digits) {
  std::int64_t v = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// The path's segments after prefix ("12/items/101" -> {"12", "items", "101"}).
std::vector<std::string> segmentsAfter(const std::string& path, const std::string& prefix) {
  // The path must start with the prefix, since this cuts by length without comparing.
  std::vector<std::string> out;
  std::string rest = path.substr(prefix.size());
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = rest.find('/', at);
    if (end == std::string::npos) end = rest.size();
    // Empty segments are dropped, so a doubled or trailing slash does not shift the positions the
    // handlers test.
    if (end > at) out.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A missing parameter and a malformed one both give the fallback; negative numbers pass through,
// so callers clamp.
std::int64_t intParam(const RecordedRequest& r, const char* name, std::int64_t fallback) {
  auto v = r.param(name);
  auto n = v ? number(*v) : std::nullopt;
  return n.value_or(fallback);
}

Answer notFound() { return jsonAnswer({{"message", "Not found"}}, 404); }

// Returns a pointer into the lists vector, or null if no list has the id. Inserting or erasing a
// list invalidates it.
json* listById(Collection& c, std::int64_t id) {
  for (json& l : c.lists)
    if (l.value("id", std::int64_t(0)) == id) return &l;
  return nullptr;
}

// The title ids in stored order, duplicates included. A missing or non-array "items" counts as
// empty.
std::vector<std::int64_t> itemsOf(const json& owner) {
  std::vector<std::int64_t> out;
  if (auto it = owner.find("items"); it != owner.end() && it->is_array())
    for (const json& v : *it) out.push_back(v.get<std::int64_t>());
  return out;
}

// Up to five posters for a preview. Ids without a known title are skipped and do not use up a
// place: with seven ids of which the second is unknown, the posters are those of items 1, 3, 4, 5
// and 6.
std::vector<std::string> postersOf(const Collection& c, const json& owner) {
  std::vector<std::string> out;
  for (std::int64_t id : itemsOf(owner)) {
    auto t = c.titles.find(id);
    if (t != c.titles.end() && out.size() < 5) out.push_back(t->second.value("poster", ""));
  }
  return out;
}

// A list as cards show it.
json card(const Collection& c, const json& l) {
  json out = l;
  // Works on a copy, so the stored list keeps its ids. The count below covers every id, even those
  // with no known title.
  out.erase("items");
  out["itemCount"] = itemsOf(l).size();
  out["previewPosters"] = postersOf(c, l);
  return out;
}

// Keeps the order of the ids and skips unknown ones, so the result can be shorter than the input.
json titlesOf(const Collection& c, const std::vector<std::int64_t>& ids) {
  json out = json::array();
  for (std::int64_t id : ids)
    if (auto t = c.titles.find(id); t != c.titles.end()) out.push_back(t->second);
  return out;
}

// Filters, sorts, then cuts the page, so "total" counts all matches and not just the page.
Answer publicLists(const Collection& c, const RecordedRequest& r) {
  const std::string type = r.param("type").value_or("");
  const std::string sort = r.param("sort").value_or("votes");
  const std::string q = lower(r.param("q").value_or(""));
  std::vector<json> hits;
  for (const json& l : c.lists) {
    // A list without a visibility counts as private and stays out.
    if (l.value("visibility", "private") != "public") continue;
    if (!type.empty() && l.value("type", "MOVIE") != type) continue;
    // One joined text is searched, so a query may span fields: "noir ana" finds a list named
    // "Noir" owned by "ana".
    const std::string text = lower(l.value("name", "") + " " + l.value("owner", "") + " " + l.value("ownerName", ""));
    if (!q.empty() && text.find(q) == std::string::npos) continue;
    // Cards are collected rather than raw lists because the "items" sort reads "itemCount", which
    // card() adds.
    hits.push_back(card(c, l));
  }
  auto by = [&](const char* key) {
    // Highest first. The stable sort leaves ties in stored order, where lists created at run time
    // come first.
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const json& a, const json& b) { return a.value(key, json(0)) > b.value(key, json(0)); });
  };
  if (sort == "votes") by("score");
  if (sort == "saved") by("saves");
  if (sort == "items") by("itemCount");
  // Lists without "updatedAt" fall back to the number 0, and JSON values order numbers below
  // strings, so they end up last.
  if (sort == "new") by("updatedAt");
  if (sort == "az")
    std::stable_sort(hits.begin(), hits.end(), [](const json& a, const json& b) {
      return lower(a.value("name", "")) < lower(b.value("name", ""));
    });
  const auto offset = static_cast<std::size_t>(std::max<std::int64_t>(0, intParam(r, "offset", 0)));
  // At least one per page. With 30 matches and limit 24, offset 0 gives hasMore true (24 < 30) and
  // offset 24 gives the last six with false (48 < 30 fails).
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(1, intParam(r, "limit", 24)));
  json items = json::array();
  for (std::size_t i = offset; i < hits.size() && i < offset + limit; ++i) items.push_back(hits[i]);
  return jsonAnswer({{"items", items}, {"total", hits.size()}, {"hasMore", offset + limit < hits.size()}});
}

// One list with a page of its titles. Paging runs over the ids before the lookup, so a page with
// unknown ids is shorter but the next offset still lines up.
Answer listPage(const Collection& c, const json& l, const RecordedRequest& r) {
  const std::vector<std::int64_t> ids = itemsOf(l);
  const auto offset = static_cast<std::size_t>(std::max<std::int64_t>(0, intParam(r, "offset", 0)));
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(1, intParam(r, "limit", 100)));
  std::vector<std::int64_t> page;
  for (std::size_t i = offset; i < ids.size() && i < offset + limit; ++i) page.push_back(ids[i]);
  json out = card(c, l);
  out["content"] = titlesOf(c, page);
  out["hasMore"] = offset + limit < ids.size();
  return jsonAnswer(out);
}

// Name, description and visibility from a create or edit.
void applyFields(json& l, const json& body) {
  // Fields absent from the body keep their value. The contains() test must come first, as reading
  // a missing key of a const JSON object is undefined.
  if (body.contains("name") && body["name"].is_string()) l["name"] = body["name"];
  if (body.contains("description")) l["description"] = body["description"];
  if (body.contains("visibility") && body["visibility"].is_string()) l["visibility"] = body["visibility"];
  // Set on every call, even if the body changed nothing.
  l["updatedAt"] = nowIso();
}

void installLists(FakeService& svc, std::shared_ptr<Collection> c) {
  const std::string base = "/svc/api/lists";
  // The viewer's own lists.
  svc.on("GET", base).handle([c](const RecordedRequest& r) {
    json mine = json::array();
    for (const json& l : c->lists)
      if (l.value("owner", "") == c->owner) mine.push_back(card(*c, l));
    // A page by "limit" and "offset" when asked.
    const std::size_t offset = std::min<std::size_t>(std::stoul(r.param("offset").value_or("0")), mine.size());
    // Without a limit the page runs to the end of the viewer's lists.
    const std::size_t limit = std::stoul(r.param("limit").value_or(std::to_string(mine.size())));
    json items = json::array();
    for (std::size_t i = offset; i < mine.size() && i < offset + limit; ++i) items.push_back(mine[i]);
    // Uses the number actually returned: 10 lists, offset 4 and limit 3 give 7 < 10, so there is
    // more.
    return jsonAnswer({{"items", items}, {"total", mine.size()}, {"hasMore", offset + items.size() < mine.size()}});
  });
  svc.on("POST", base).handle([c](const RecordedRequest& r) {
    // With exceptions turned off, bad JSON parses to a discarded value, which is not an object and
    // so gets the 400 below.
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("name")) return jsonAnswer({{"message", "A list needs a name"}}, 400);
    // Defaults come first so that applyFields can override them, such as the private visibility.
    json l = {{"id", ++c->nextId},    {"owner", c->owner}, {"ownerName", "Demo Viewer"}, {"saves", 0},
              {"score", 0},           {"type", "MOVIE"},   {"visibility", "private"},    {"items", json::array()},
              {"createdAt", nowIso()}};
    applyFields(l, body);
    // New lists go to the front, so they lead the viewer's lists and win ties in the public sorts.
    c->lists.insert(c->lists.begin(), l);
    return jsonAnswer(card(*c, l));
  });
  // One handler takes every method under a list id and picks the action by method and number of
  // segments; what matches no branch falls through to the 404 at the end.
  svc.on("*", base + "/[0-9]*").handle([c, base](const RecordedRequest& r) {
    const std::vector<std::string> parts = segmentsAfter(r.path, base + "/");
    const auto id = parts.empty() ? std::nullopt : number(parts[0]);
    json* l = id ? listById(*c, *id) : nullptr;
    if (!l) return notFound();
    if (parts.size() == 1) {
      if (r.method == "GET") return listPage(*c, *l, r);
      if (r.method == "PUT") {
        json body = json::parse(r.body, nullptr, false);
        if (!body.is_object()) return jsonAnswer({{"message", "Not a list"}}, 400);
        applyFields(*l, body);
        return jsonAnswer(card(*c, *l));
      }
      if (r.method == "DELETE") {
        // Compares with the parsed id and not through l, because remove_if moves elements and l
        // points into this vector. l must not be used after the erase.
        c->lists.erase(std::remove_if(c->lists.begin(), c->lists.end(),
                                      [&](const json& x) { return x.value("id", std::int64_t(0)) == *id; }),
                       c->lists.end());
        return jsonAnswer({{"ok", true}});
      }
    }
    if (parts.size() >= 2 && parts[1] == "items") {
      json& items = (*l)["items"];
      if (r.method == "POST") {
        json body = json::parse(r.body, nullptr, false);
        // 0 stands for "no title given", so an id of 0 is refused.
        const std::int64_t contentId = body.is_object() ? body.value("contentId", std::int64_t(0)) : 0;
        if (!contentId) return jsonAnswer({{"message", "No title"}}, 400);
        // Adding a title twice keeps one entry and still answers ok. JSON numbers compare by
        // value, so a signed id matches an unsigned one parsed from the fixture.
        if (std::find(items.begin(), items.end(), json(contentId)) == items.end()) items.push_back(contentId);
        (*l)["updatedAt"] = nowIso();
        return jsonAnswer({{"ok", true}});
      }
      if (r.method == "DELETE" && parts.size() == 3) {
        const auto contentId = number(parts[2]);
        items.erase(std::remove(items.begin(), items.end(), json(contentId.value_or(0))), items.end());
        return jsonAnswer({{"ok", true}});
      }
    }
    if (parts.size() == 2 && parts[1] == "vote") {
      // One viewer: the vote replaces the last one.
      const std::int64_t before = l->value("myVote", std::int64_t(0));
      // Stays 0 for methods other than POST, which takes the vote back. With score 12 and an
      // earlier vote of 1, a vote of -1 gives 12 - 1 - 1 = 10, and a DELETE instead gives 11.
      std::int64_t vote = 0;
      if (r.method == "POST") {
        json body = json::parse(r.body, nullptr, false);
        vote = body.is_object() ? body.value("value", std::int64_t(0)) : 0;
      }
      (*l)["score"] = l->value("score", std::int64_t(0)) - before + vote;
      (*l)["myVote"] = vote;
      return jsonAnswer({{"ok", true}, {"score", (*l)["score"]}});
    }
    return notFound();
  });
  svc.on("GET", base + "/public").handle([c](const RecordedRequest& r) { return publicLists(*c, r); });
}

// The count covers every id, while the entries hold just the name and poster of titles that are
// known.
json franchiseCard(const Collection& c, const json& f) {
  json out = f;
  out.erase("items");
  out["titleCount"] = itemsOf(f).size();
  json entries = json::array();
  for (std::int64_t id : itemsOf(f))
    if (auto t = c.titles.find(id); t != c.titles.end())
      entries.push_back({{"title", t->second.value("title", "")}, {"poster", t->second.value("poster", "")}});
  out["entries"] = entries;
  return out;
}

void installFranchises(FakeService& svc, std::shared_ptr<Collection> c) {
  svc.on("GET", "/svc/api/franchise/*").handle([c](const RecordedRequest& r) {
    const std::string slug = r.path.substr(std::string("/svc/api/franchise/").size());
    for (const json& f : c->franchises)
      if (f.value("slug", "") == slug) {
        json out = f;
        out.erase("items");
        // The full content in one answer; franchises are not paged here.
        out["content"] = titlesOf(*c, itemsOf(f));
        return jsonAnswer(out);
      }
    return notFound();
  });
  svc.on("GET", "/svc/api/franchise/cards").handle([c](const RecordedRequest&) {
    json out = json::array();
    for (const json& f : c->franchises) out.push_back(franchiseCard(*c, f));
    return jsonAnswer({{"franchises", out}});
  });
}

// Titles whose name holds the text, for the add-titles sheet. Where the catalogue's search
// (titles and franchises by name, by type, paged) is installed already, it answers instead.
void installSearch(FakeService& svc, std::shared_ptr<Collection> c) {
  if (svc.serves("/svc/api/search")) return;
  svc.on("GET", "/svc/api/search").handle([c](const RecordedRequest& r) {
    const std::string q = lower(r.param("q").value_or(""));
    // An empty query gives no results rather than the whole table. Matches come in id order, as
    // the map is sorted by id.
    json results = json::array();
    for (const auto& [id, t] : c->titles)
      if (!q.empty() && lower(t.value("title", "")).find(q) != std::string::npos) results.push_back(t);
    return jsonAnswer({{"results", results}, {"hasMore", false}});
  });
}

void installSaved(FakeService& svc, std::shared_ptr<Collection> c) {
  svc.on("GET", "/svc/api/saved/lists").handle([c](const RecordedRequest&) {
    json out = json::array();
    // Walks the stored lists rather than the saved ids, so the answer follows list order, not the
    // order of saving, and saved ids without a list are left out.
    for (const json& l : c->lists)
      if (c->savedLists.contains(l.value("id", std::int64_t(0)))) out.push_back(card(*c, l));
    return jsonAnswer(out);
  });
  svc.on("GET", "/svc/api/saved/franchises").handle([c](const RecordedRequest&) {
    json out = json::array();
    for (const json& f : c->franchises)
      if (c->savedFranchises.contains(f.value("id", std::int64_t(0)))) out.push_back(franchiseCard(*c, f));
    return jsonAnswer(out);
  });
  for (const char* kind : {"lists", "franchises"}) {
    // A flag captured by value lets one handler body serve both routes and choose the matching
    // set.
    const bool lists = std::string(kind) == "lists";
    svc.on("*", std::string("/svc/api/saved/") + kind + "/[0-9]*").handle([c, lists](const RecordedRequest& r) {
      // The id is what follows the last slash; anything but a plain number answers 404.
      const auto id = number(r.path.substr(r.path.rfind('/') + 1));
      if (!id) return notFound();
      std::set<std::int64_t>& saved = lists ? c->savedLists : c->savedFranchises;
      if (r.method == "POST") saved.insert(*id);
      if (r.method == "DELETE") saved.erase(*id);
      if (lists)
        if (json* l = listById(*c, *id))
          (*l)["saves"] = l->value("saves", std::int64_t(0)) + (r.method == "POST" ? 1 : -1);
      return jsonAnswer({{"ok", true}});
    });
  }
  svc.on("POST", "/svc/api/interactions/collection-progress").handle([c](const RecordedRequest& r) {
    json body = json::parse(r.body, nullptr, false);
    // Both keys are present even when the body cannot be read, so the caller gets empty objects
    // instead of an error.
    json out = {{"lists", json::object()}, {"franchises", json::object()}};
    // Counts the watched titles of one list or franchise: items 101, 102, 103 with 101 and 103
    // watched give 2.
    auto count = [&](const json& owner) {
      std::int64_t n = 0;
      for (std::int64_t id : itemsOf(owner)) n += c->watched.contains(id);
      return n;
    };
    if (body.is_object()) {
      // Ids that match no list are left out of the answer instead of reported as 0.
      for (const json& id : body.value("listIds", json::array()))
        if (json* l = listById(*c, id.get<std::int64_t>()))
          out["lists"][std::to_string(id.get<std::int64_t>())] = count(*l);
      for (const json& id : body.value("franchiseIds", json::array()))
        for (const json& f : c->franchises)
          if (f.value("id", std::int64_t(0)) == id.get<std::int64_t>())
            out["franchises"][std::to_string(id.get<std::int64_t>())] = count(f);
    }
    return jsonAnswer(out);
  });
}

}  // namespace

// Expects a JSON object; each missing section leaves its part of the state empty. Title keys are
// decimal ids written as text, and a key that does not start with a number throws.
void installCollectionRoutes(FakeService& svc, const nlohmann::json& collection) {
  auto c = std::make_shared<Collection>();
  c->owner = collection.value("owner", "demo");
  if (auto t = collection.find("titles"); t != collection.end())
    for (const auto& [id, title] : t->items()) c->titles[std::stoll(id)] = title;
  for (const json& l : collection.value("lists", json::array())) c->lists.push_back(l);
  for (const json& f : collection.value("franchises", json::array())) c->franchises.push_back(f);
  for (const json& id : collection.value("savedLists", json::array())) c->savedLists.insert(id.get<std::int64_t>());
  for (const json& id : collection.value("savedFranchises", json::array()))
    c->savedFranchises.insert(id.get<std::int64_t>());
  for (const json& id : collection.value("watched", json::array())) c->watched.insert(id.get<std::int64_t>());
  // Lifts the counter to the highest fixture id so new lists cannot collide: a fixture list 1500
  // makes the first new one 1501.
  for (const json& l : c->lists) c->nextId = std::max(c->nextId, l.value("id", std::int64_t(0)));
  installLists(svc, c);
  installFranchises(svc, c);
  installSaved(svc, c);
  installSearch(svc, c);
}

}  // namespace bl::fake
