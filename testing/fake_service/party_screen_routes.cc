#include "testing/fake_service/party_screen_routes.h"

#include <map>
#include <memory>
#include <string>

#include "base/async/clock.h"

namespace bl::fake {
namespace {

using nlohmann::json;

constexpr std::string_view kRoot = "/svc/api/watch-party/";

struct Party {
  json preview;
  json state;
};

struct Parties {
  json available;
  json titles;
  json refuse;
  json viewer;
  // The share targets' items, for the chat a party starts in.
  json targets;
  std::map<std::string, Party> byCode;
  int made = 0;
};

std::string eventText(const char* name, const json& data) {
  return std::string("event: ") + name + "\ndata: " + data.dump() + "\n\n";
}

json stateNow(const Party& p) {
  json s = p.state;
  s["now"] = base::clock().wallMs();
  return s;
}

void addViewer(Parties& all, Party& p) {
  const std::string id = all.viewer.value("id", "viewer");
  json& members = p.state["members"];
  if (!members.is_array()) members = json::array();
  for (json& m : members)
    if (m.value("id", "") == id) {
      m["present"] = true;
      return;
    }
  members.push_back({{"id", id},
                     {"name", all.viewer.value("name", "You")},
                     {"premium", all.viewer.value("isPremium", false)},
                     {"present", true}});
  p.state["v"] = p.state.value("v", 0) + 1;
}

Answer start(Parties& all, const RecordedRequest& r) {
  const json body = json::parse(r.body, nullptr, false);
  const std::int64_t id = body.is_object() ? body.value("contentId", std::int64_t{0}) : 0;
  const std::string key = std::to_string(id);
  if (all.refuse.contains(key)) {
    const json& no = all.refuse[key];
    return jsonAnswer(
        {{"code", no.value("code", "")}, {"error", no.value("message", "")}, {"message", no.value("message", "")}},
        no.value("status", 403));
  }
  // Shaped as the site's codes: ten of a-z and 2-9.
  const int n = all.made++;
  const std::string code = std::string("newparty") + char('a' + n / 26 % 26) + char('a' + n % 26);
  const json title = all.titles.value(key, json::object());
  json item = {{"contentId", id}, {"title", title.value("title", "Title " + key)}};
  if (title.contains("poster")) item["poster"] = title["poster"];
  Party p;
  p.state = {{"id", code},       {"v", 1},       {"hostId", all.viewer.value("id", "viewer")},
             {"status", "live"}, {"item", item}, {"members", json::array()},
             {"playing", false}, {"pos", 0},     {"at", base::clock().wallMs()}};
  // A party started in one chat lives there: its circle and kind are the chosen target's.
  const json invite = body.is_object() ? body.value("invite", json::array()) : json::array();
  if (invite.size() == 1 && invite[0].is_string())
    for (const json& t : all.targets)
      if (const std::string k = t.value("key", ""); k == invite[0].get<std::string>() && k.rfind("circle:", 0) == 0) {
        p.state["circleId"] = std::stoll(k.substr(7));
        p.state["circleKind"] = t.value("kind", "circle");
      }
  p.preview = {{"status", "live"},
               {"item", item},
               {"host", {{"name", all.viewer.value("name", "You")}}},
               {"watching", 1},
               {"viewer", {{"inParty", true}, {"premium", true}, {"canJoin", true}, {"inCircle", true}}}};
  all.byCode[code] = std::move(p);
  return jsonAnswer({{"code", code}});
}

Answer partyCall(Parties& all, const RecordedRequest& r) {
  const std::string rest = r.path.substr(kRoot.size());
  const std::string code = rest.substr(0, rest.find('/'));
  const std::string what = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
  auto it = all.byCode.find(code);
  if (it == all.byCode.end()) return jsonAnswer({{"error", "That watch party could not be found."}}, 404);
  Party& p = it->second;
  const bool live = p.state.value("status", "") == "live";
  if (what.empty()) return jsonAnswer(p.preview);
  if (what == "join") {
    if (!live) return jsonAnswer({{"error", "This watch party has ended."}}, 410);
    addViewer(all, p);
    p.preview["viewer"]["inParty"] = true;
    return jsonAnswer({{"state", stateNow(p)}});
  }
  if (what == "state") return jsonAnswer({{"state", stateNow(p)}});
  if (what == "heartbeat")
    return jsonAnswer({{"status", live ? "live" : "ended"},
                       {"member", true},
                       {"now", base::clock().wallMs()},
                       {"looking", p.preview.value("looking", 0)}});
  if (what == "events") {
    Answer a;
    a.events = true;
    a.body = eventText("hello", {{"now", base::clock().wallMs()}}) + eventText("state", stateNow(p));
    return a;
  }
  if (what == "leave") {
    const std::string id = all.viewer.value("id", "viewer");
    json kept = json::array();
    for (const json& m : p.state.value("members", json::array()))
      if (m.value("id", "") != id) kept.push_back(m);
    p.state["members"] = kept;
    p.preview["viewer"]["inParty"] = false;
  }
  if (what == "recap") return jsonAnswer({{"error", "No recap yet."}}, 404);
  return jsonAnswer(json::object());
}

}  // namespace

void installPartyScreenRoutes(FakeService& svc, const json& section, json viewer) {
  auto all = std::make_shared<Parties>();
  all->available = section.value("available", json::object());
  all->titles = section.value("titles", json::object());
  all->refuse = section.value("refuse", json::object());
  all->viewer = std::move(viewer);
  if (const auto t = section.find("shareTargets"); t != section.end() && t->is_object())
    all->targets = t->value("items", json::array());
  const auto parties = section.find("parties");
  if (parties != section.end() && parties->is_object())
    for (const auto& [code, p] : parties->items())
      all->byCode[code] =
          Party{.preview = p.value("preview", json::object()), .state = p.value("state", json::object())};

  // The last route that matches answers, so the catch-all of party calls comes first.
  svc.on("*", "/svc/api/watch-party/*").handle([all](const RecordedRequest& r) { return partyCall(*all, r); });
  svc.on("GET", "/svc/api/watch-party/available").json(all->available);
  if (section.contains("shareTargets")) svc.on("GET", "/svc/api/social/share-targets").json(section["shareTargets"]);
  svc.on("GET", "/svc/api/watch-party/clock").handle([](const RecordedRequest&) {
    return jsonAnswer({{"now", base::clock().wallMs()}});
  });
  svc.on("POST", "/svc/api/watch-party/").handle([all](const RecordedRequest& r) { return start(*all, r); });
}

}  // namespace bl::fake
