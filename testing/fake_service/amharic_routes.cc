/*
 * Serves the Amharic edition's routes from one Edition object, which the handlers hold through a
 * shared_ptr so that it outlives the install call. Line-ups are stored as title ids and turned
 * into titles again at each request by lineUp and titlesOf. The set of claimed devices is the one
 * part that requests change: the claim route adds to it and the promo route reads it.
 */
#include "testing/fake_service/amharic_routes.h"

#include <memory>
#include <set>
#include <string>

namespace bl::fake {

namespace {

using nlohmann::json;

struct Edition {
  json state;
  json titles;
  std::set<std::string> claimed;
};

// The titles are keyed by text while a line-up may give ids as numbers, so 101 and "101" both
// become "101".
std::string keyOf(const json& id) { return id.is_string() ? id.get<std::string>() : std::to_string(id.get<long long>()); }

json titlesOf(const Edition& e, const json& ids) {
  json out = json::array();
  if (!ids.is_array()) return out;
  // An id with no title is skipped, so the result keeps the order of the ids but can be shorter.
  for (const json& id : ids)
    if (auto t = e.titles.find(keyOf(id)); t != e.titles.end()) out.push_back(*t);
  return out;
}

// A line-up with its title ids turned into the titles.
json lineUp(const Edition& e, const char* name) {
  json tabs = json::object();
  // items() refers to the object it walks, so the copy that value() returns needs a name that
  // lives as long as the loop.
  const json lineUps = e.state.value(name, json::object());
  for (const auto& [key, tab] : lineUps.items()) {
    json rows = json::array();
    const json given = tab.value("rows", json::array());
    for (const json& row : given) {
      json r = row;
      r["items"] = titlesOf(e, row.value("items", json::array()));
      rows.push_back(r);
    }
    tabs[key] = {{"hero", titlesOf(e, tab.value("hero", json::array()))}, {"rows", rows}};
  }
  return {{"tabs", tabs}};
}

json bodyOf(const RecordedRequest& r) {
  // Parsing without exceptions gives a discarded value for bad JSON. That is not an object, so
  // callers get an empty object and their value() calls fall back to defaults.
  const json body = json::parse(r.body, nullptr, false);
  return body.is_object() ? body : json::object();
}

}  // namespace

void installAmharicRoutes(FakeService& svc, const json& amharic, const json& titles) {
  auto e = std::make_shared<Edition>(Edition{.state = amharic, .titles = titles});
  svc.on("GET", "/svc/api/am/catalog").handle([e](const RecordedRequest&) {
    json list = json::array();
    const json catalog = e->state.value("catalog", json::object());
    for (const auto& [id, state] : catalog.items())
      list.push_back({{"id", std::stoll(id)}, {"state", state}});
    return jsonAnswer({{"titles", list}});
  });
  svc.on("GET", "/svc/api/am/home").handle([e](const RecordedRequest&) { return jsonAnswer(lineUp(*e, "home")); });
  svc.on("GET", "/svc/api/am/browse").handle([e](const RecordedRequest&) { return jsonAnswer(lineUp(*e, "browse")); });
  svc.on("POST", "/svc/api/am/stats").handle([](const RecordedRequest&) { return jsonAnswer({{"ok", true}}); });
  svc.on("GET", "/svc/api/am/promo").handle([e](const RecordedRequest& r) {
    const bool had = e->claimed.count(r.param("device").value_or("")) > 0;
    return jsonAnswer({{"days", had ? 0 : e->state.value("promoDays", 0)}});
  });
  svc.on("POST", "/svc/api/am/promo/claim").handle([e](const RecordedRequest& r) {
    const std::string device = bodyOf(r).value("device", "");
    // The insert both tests and records: second is false when the device is already in the set.
    if (!e->claimed.insert(device).second) return jsonAnswer({{"error", "trial_used"}}, 409);
    return jsonAnswer({{"expiresAt", "2100-01-01T00:00:00Z"}});
  });
  svc.on("GET", "/svc/api/payments/orders/*/phone").handle([](const RecordedRequest&) {
    return jsonAnswer({{"ask", "phone"}, {"state", "reference"}});
  });
  svc.on("POST", "/svc/api/payments/orders/*/phone").handle([e](const RecordedRequest& r) {
    if (bodyOf(r).value("phone", "") == e->state.value("payerPhone", ""))
      return jsonAnswer({{"state", "credited"}, {"expiresAt", "2100-01-01T00:00:00Z"}});
    return jsonAnswer({{"state", "not_paid"}});
  });
}

}  // namespace bl::fake
