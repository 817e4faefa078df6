/*
 * Runs watch parties in memory: previews, starts, joins, playback actions, heartbeats and live
 * event streams. A catch-all route passes each party call to partyCall, which finds the party by
 * its code, serves the reads that need no account, then asks for a signed-in user before handing
 * over to the function for that call. The handlers share one Parties object through a shared_ptr.
 * Most changes end in changed, which raises the version and sends the whole state to the party's
 * stream; a listed member going away or coming back sends only the member list. Clients that
 * missed an event catch up by sending their version with a heartbeat.
 */
#include "testing/fake_service/party_screen_routes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/async/clock.h"

namespace bl::fake {
namespace {

using nlohmann::json;

constexpr std::string_view kRoot = "/svc/api/watch-party/";

struct Party {
  json preview;
  json state;
  // Shared with the answers of open event streams, so one send on it serves the whole party.
  std::shared_ptr<EventStream> events = std::make_shared<EventStream>();
  // Members who left: listed, not present, in the state that said so; the next change drops them.
  std::set<std::string> gone;
  std::set<std::string> removed;  // by the host; they cannot join again
};

// The fixture sections are only read after installation; byCode and made change as parties start.
struct Parties {
  json available;
  json titles;
  json refuse;
  PartyAsker asker;
  // The share targets' items, for the chat a party starts in.
  json targets;
  // A std::map keeps references to its entries valid while others are added, so a Party& holds
  // through a call.
  std::map<std::string, Party> byCode;
  int made = 0;
};

// A user object without an id counts as "viewer", so two such users would be the same member.
std::string idOf(const json& user) { return user.value("id", "viewer"); }
std::string nameOf(const json& user) { return user.value("name", "You"); }

std::string eventText(const char* name, const json& data) {
  // The blank line ends the event. dump writes line breaks inside strings as escapes, so the data
  // stays on its one line.
  return std::string("event: ") + name + "\ndata: " + data.dump() + "\n\n";
}

// A state without a status counts as not live, so joining it answers 410.
bool isLive(const Party& p) { return p.state.value("status", "") == "live"; }

json stateNow(const Party& p) {
  json s = p.state;
  // Stamped on a copy, so it tells when this answer was made, while "at" stays the moment that
  // "pos" belongs to.
  s["now"] = base::clock().wallMs();
  return s;
}

// The pointer leads into the members array, so adding a member or replacing the array makes it
// stale. A missing list is first made an empty array, which the callers' later loops and push_back
// rely on.
json* memberOf(Party& p, const std::string& id) {
  json& members = p.state["members"];
  if (!members.is_array()) members = json::array();
  for (json& m : members)
    if (m.value("id", "") == id) return &m;
  return nullptr;
}

std::size_t presentCount(const Party& p) {
  const json members = p.state.value("members", json::array());
  return static_cast<std::size_t>(
      std::count_if(members.begin(), members.end(), [](const json& m) { return m.value("present", false); }));
}

// The party's position now, in seconds.
double positionNow(const json& s, std::int64_t now) {
  const double pos = s.value("pos", 0.0);
  if (!s.value("playing", false)) return pos;
  // "at" is in milliseconds. With pos 60, rate 1.5 and 4000 ms gone by, the result is 60 + 4 * 1.5
  // = 66. A time before "at" counts as no time passed, so the position never runs backwards.
  const double elapsed = static_cast<double>(now - s.value("at", now)) / 1000.0;
  return pos + std::max(0.0, elapsed) * s.value("rate", 1.0);
}

void broadcastState(Party& p) { p.events->send(stateNow(p).dump(), "state"); }

// A change of the state: its version goes up, the members who left before go, and every stream hears it.
void changed(Party& p, const std::string& action = {}, const std::string& by = {}) {
  // Someone in gone who is present again is kept. The set is emptied afterwards, so each departure
  // is handled once.
  if (!p.gone.empty()) {
    json kept = json::array();
    for (const json& m : p.state.value("members", json::array()))
      if (!p.gone.count(m.value("id", "")) || m.value("present", false)) kept.push_back(m);
    p.state["members"] = kept;
    p.gone.clear();
  }
  // Raised before the broadcast, so the streams get the new state under its new number.
  p.state["v"] = p.state.value("v", 0) + 1;
  // Without an action, as on a join, the earlier "last" entry stays in the state.
  if (!action.empty()) p.state["last"] = {{"action", action}, {"by", by}, {"at", base::clock().wallMs()}};
  broadcastState(p);
}

// Sends the member list alone and leaves the version as it is, so a heartbeat does not count it as
// a missed state.
void broadcastPresence(Party& p) { p.events->send(p.state.value("members", json::array()).dump(), "presence"); }

json previewFor(Party& p, const std::optional<json>& user) {
  json out = p.preview;
  // The running state's status wins over the one written in the preview, so an ended party also
  // previews as ended.
  out["status"] = p.state.value("status", out.value("status", ""));
  // Without a member list in the state, the preview keeps its own number.
  if (p.state.contains("members")) out["watching"] = presentCount(p);
  json& viewer = out["viewer"];
  if (!viewer.is_object()) viewer = json::object();
  if (!user) {
    viewer["inParty"] = false;
    return out;
  }
  // Being listed is enough: a member who is only away is still in the party.
  viewer["inParty"] = memberOf(p, idOf(*user)) != nullptr;
  if (const auto premium = user->find("isPremium"); premium != user->end() && premium->is_boolean())
    viewer["premium"] = *premium;
  return out;
}

Answer start(Parties& all, const json& user, const RecordedRequest& r) {
  json body = json::parse(r.body, nullptr, false);
  if (!body.is_object()) body = json::object();
  const std::int64_t id = body.value("contentId", std::int64_t{0});
  const std::string key = std::to_string(id);
  // Refusals are keyed by title id and checked before anything is made, so a refused start uses up
  // no code.
  if (all.refuse.contains(key)) {
    const json& no = all.refuse[key];
    return jsonAnswer(
        {{"code", no.value("code", "")}, {"error", no.value("message", "")}, {"message", no.value("message", "")}},
        no.value("status", 403));
  }
  // Shaped as the site's codes: ten of a-z and 2-9.
  const int n = all.made++;
  // The counter is written as two base-26 letters: 0 gives "newpartyaa", 27 gives "newpartybb".
  // That makes 676 different codes.
  const std::string code = std::string("newparty") + char('a' + n / 26 % 26) + char('a' + n % 26);
  // A title missing from the fixtures is named by its id, such as "Title 105".
  const json title = all.titles.value(key, json::object());
  json item = {{"contentId", id}, {"title", title.value("title", "Title " + key)}};
  if (title.contains("poster")) item["poster"] = title["poster"];
  for (const char* k : {"season", "episode", "label"})
    if (body.contains(k)) item[k] = body[k];
  // The host is listed as present from the start, so the actions that need membership work without
  // a join.
  const json host = {{"id", idOf(user)},
                     {"name", nameOf(user)},
                     {"premium", user.value("isPremium", false)},
                     {"host", true},
                     {"present", true}};
  Party p;
  p.state = {{"id", code},       {"v", 1},
             {"hostId", idOf(user)}, {"status", "live"},
             {"item", item},     {"members", json::array({host})},
             {"playing", false}, {"pos", body.value("pos", 0.0)},
             {"at", base::clock().wallMs()}};
  if (body.contains("circleId")) p.state["circleId"] = body["circleId"];
  // A party started in one chat lives there: its circle and kind are the chosen target's.
  const json invite = body.value("invite", json::array());
  // Only a single invite places the party. "circle:12" must match a known target's key; the 7
  // characters of "circle:" are then cut off and 12 becomes the circle's id.
  if (invite.size() == 1 && invite[0].is_string())
    for (const json& t : all.targets)
      if (const std::string k = t.value("key", ""); k == invite[0].get<std::string>() && k.rfind("circle:", 0) == 0) {
        p.state["circleId"] = std::stoll(k.substr(7));
        p.state["circleKind"] = t.value("kind", "circle");
      }
  // Later previews are built from this; previewFor replaces the viewer's "premium" when the
  // asker's account states its own.
  p.preview = {{"item", item},
               {"host", {{"name", nameOf(user)}}},
               {"viewer", {{"premium", true}, {"canJoin", true}, {"inCircle", true}}}};
  all.byCode[code] = std::move(p);
  return jsonAnswer({{"code", code}});
}

// An ended party is refused first, then a removed user. A listed member who was away becomes
// present and only the member list is sent; one already present causes no event. A newcomer is
// added and raises the version.
Answer join(Party& p, const json& user) {
  if (!isLive(p)) return jsonAnswer({{"error", "This watch party has ended."}}, 410);
  const std::string id = idOf(user);
  if (p.removed.count(id)) return jsonAnswer({{"message", "The host removed you from this party."}}, 403);
  // One who left goes from the list first, so that coming back is a join.
  if (p.gone.count(id)) changed(p);
  if (json* m = memberOf(p, id)) {
    if (!m->value("present", false)) {
      (*m)["present"] = true;
      broadcastPresence(p);
    }
  } else {
    // members is surely an array here, because memberOf has just made it one if it was not.
    p.state["members"].push_back({{"id", id},
                                  {"name", nameOf(user)},
                                  {"premium", user.value("isPremium", false)},
                                  {"present", true}});
    changed(p);
  }
  return jsonAnswer({{"state", stateNow(p)}});
}

// The first other member here with Premium, or the first one here in a party of a free host.
const json* successorOf(Party& p, const std::string& leaving) {
  // Remembers the first member present while the search for one with Premium goes on. A null
  // result makes leave end the party.
  const json* first = nullptr;
  for (const json& m : p.state["members"]) {
    if (m.value("id", "") == leaving || !m.value("present", false)) continue;
    if (m.value("premium", false)) return &m;
    if (!first) first = &m;
  }
  return p.state.value("freeHost", false) ? first : nullptr;
}

void setHost(Party& p, const std::string& id) {
  p.state["hostId"] = id;
  // Rewrites the flag on every member, so that it agrees with hostId and the old host loses it.
  for (json& m : p.state["members"]) m["host"] = m.value("id", "") == id;
}

// The party stays in the map after it ends, so its preview and state can still be read, while
// joins and actions answer 410.
void end(Party& p, const std::string& reason, const std::string& by) {
  p.state["status"] = "ended";
  p.state["endedReason"] = reason;
  p.state["playing"] = false;
  p.state["pos"] = positionNow(p.state, base::clock().wallMs());
  changed(p, "end", by);
}

Answer leave(Party& p, const json& user) {
  const std::string id = idOf(user);
  json* m = memberOf(p, id);
  // Leaving a party one is not in, or one that has ended, changes nothing and is not an error.
  if (!m || !isLive(p)) return jsonAnswer(json::object());
  (*m)["present"] = false;
  if (p.state.value("hostId", "") != id) {
    changed(p, "left", id);
  } else if (const json* next = successorOf(p, id)) {
    setHost(p, next->value("id", ""));
    changed(p, "host_left", id);
  } else {
    end(p, "host_left", id);
  }
  // Added only after the change went out, because changed drops those in gone. This broadcast
  // therefore still lists the member as not present, and the next one leaves them out.
  p.gone.insert(id);
  return jsonAnswer(json::object());
}

Answer refusedAct(const std::string& message) { return jsonAnswer({{"message", message}}, 403); }

// What an allowed action does to the state; the last action's name, or none for no change.
std::optional<std::string> applyAction(Parties& all, Party& p, const std::string& who, const json& body) {
  json& s = p.state;
  const std::string type = body.value("type", "");
  const std::int64_t now = base::clock().wallMs();
  // An action without a numeric position applies to where playback stands now.
  const double pos = body.contains("pos") && body["pos"].is_number() ? body["pos"].get<double>()
                                                                     : positionNow(s, now);
  if (type == "play" || type == "pause" || type == "seek" || type == "rate") {
    // The time played so far is settled at the old rate before the new one is stored. From 60, ten
    // seconds at rate 1 make 70, and the new rate counts from there; otherwise those ten seconds
    // would be counted again at the new rate.
    s["pos"] = type == "rate" ? positionNow(s, now) : pos;
    s["at"] = now;
    // A seek or a rate change leaves the party playing or paused as it was.
    if (type != "seek" && type != "rate") s["playing"] = type == "play";
    if (type == "rate" && body.contains("rate")) s["rate"] = body["rate"];
    s.erase("hold");
    return type;
  }
  if (type == "item") {
    json item = body.value("item", json::object());
    const json title = all.titles.value(std::to_string(item.value("contentId", std::int64_t{0})), json::object());
    // The name comes from the fixtures whatever the client sent, and is empty for an unknown id.
    // The new title then starts paused at 0.
    item["title"] = title.value("title", "");
    if (title.contains("poster")) item["poster"] = title["poster"];
    s["item"] = item;
    s["pos"] = 0;
    s["at"] = now;
    s["playing"] = false;
    return type;
  }
  if (type == "control" || type == "pick") {
    const std::string mode = body.value("mode", "");
    s[type] = mode;
    // The mode is part of the action's name, as in "control:everyone".
    return type + ":" + mode;
  }
  const std::string target = body.value("userId", "");
  // A target who is not a member falls through to the end, so nothing changes and no event is
  // sent.
  if (type == "host" && memberOf(p, target)) {
    setHost(p, target);
    return type;
  }
  // The host cannot remove themselves. Besides leaving the list, the target goes into removed,
  // which makes join refuse them later.
  if (type == "kick" && target != who && memberOf(p, target)) {
    json kept = json::array();
    for (const json& m : s["members"])
      if (m.value("id", "") != target) kept.push_back(m);
    s["members"] = kept;
    p.removed.insert(target);
    return type;
  }
  return std::nullopt;
}

Answer act(Parties& all, Party& p, const json& user, const RecordedRequest& r) {
  if (!isLive(p)) return jsonAnswer({{"message", "This watch party has ended."}}, 410);
  const std::string id = idOf(user);
  json* me = memberOf(p, id);
  // One who left may still be listed until the next change, so gone is checked as well.
  if (!me || p.gone.count(id)) return refusedAct("You are not in this party.");
  const json body = json::parse(r.body, nullptr, false);
  if (!body.is_object()) return jsonAnswer({{"message", "Not an action"}}, 400);
  const std::string type = body.value("type", "");
  const bool host = p.state.value("hostId", "") == id;
  // The flag is stored without an event or a new version; others see it with the next state or
  // member list sent.
  if (type == "ready" || type == "buffering") {
    (*me)["buffering"] = type == "buffering";
    return jsonAnswer({{"ok", true}});
  }
  // The defaults differ: with nothing set, only the host steers playback, but everyone may pick a
  // title.
  if ((type == "play" || type == "pause" || type == "seek" || type == "rate") && !host &&
      p.state.value("control", "host") != "everyone")
    return refusedAct("Only the host controls playback.");
  if (type == "item" && !host && p.state.value("pick", "everyone") == "host")
    return refusedAct("Only the host picks what to watch.");
  if ((type == "control" || type == "pick" || type == "host" || type == "kick" || type == "end") && !host)
    return refusedAct("Only the host can do that.");
  if (type == "end") {
    end(p, "ended_by_host", id);
    return jsonAnswer({{"ok", true}});
  }
  // An action that had no effect raises no version and sends nothing, yet is still answered ok.
  if (const std::optional<std::string> last = applyAction(all, p, id, body)) changed(p, *last, id);
  return jsonAnswer({{"ok", true}});
}

Answer heartbeat(Party& p, const json& user, const RecordedRequest& r) {
  const json body = json::parse(r.body, nullptr, false);
  json* me = memberOf(p, idOf(user));
  // A beat brings back a member who was away, but not one who left: that takes a join.
  if (me && isLive(p) && !me->value("present", false) && !p.gone.count(idOf(user))) {
    (*me)["present"] = true;
    broadcastPresence(p);
  }
  json answer = {{"status", isLive(p) ? "live" : "ended"},
                 {"member", me != nullptr},
                 {"now", base::clock().wallMs()},
                 {"looking", p.preview.value("looking", 0)}};
  // A member behind the party's version gets the state with the beat.
  const std::int64_t v = body.is_object() ? body.value("v", std::int64_t{-1}) : -1;
  // A beat without a version, or with an unreadable body, counts as -1 and so gets the state.
  if (v < p.state.value("v", std::int64_t{0})) answer["state"] = stateNow(p);
  return jsonAnswer(answer);
}

// Unlike leave, this does not touch gone or the host, so the next heartbeat can undo it. A
// repeated call sends no event.
Answer away(Party& p, const json& user) {
  if (json* me = memberOf(p, idOf(user)); me && me->value("present", false)) {
    (*me)["present"] = false;
    broadcastPresence(p);
  }
  return jsonAnswer(json::object());
}

Answer eventStream(Party& p) {
  Answer a;
  a.events = true;
  a.stream = p.events;
  // The opening events travel in the body, so a new listener has the state at once and need not
  // wait for a change.
  a.body = eventText("hello", {{"now", base::clock().wallMs()}}) + eventText("state", stateNow(p));
  return a;
}

Answer shared(Party& p, const json& user, const RecordedRequest& r, const char* event) {
  const json body = json::parse(r.body, nullptr, false);
  if (!body.is_object() || !memberOf(p, idOf(user))) return jsonAnswer({{"message", "You are not in this party."}}, 403);
  json data = body;
  // Set after copying the body, so a sender cannot post under another's id, name or time. The line
  // is passed on but not stored.
  data["userId"] = idOf(user);
  data["name"] = nameOf(user);
  data["at"] = base::clock().wallMs();
  p.events->send(data.dump(), event);
  return jsonAnswer(json::object());
}

Answer partyCall(Parties& all, const RecordedRequest& r) {
  const std::string rest = r.path.substr(kRoot.size());
  // "LIVE1/action" splits into the code "LIVE1" and the call "action"; a bare "LIVE1" leaves the
  // call empty, which means the preview.
  const std::string code = rest.substr(0, rest.find('/'));
  const std::string what = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
  auto it = all.byCode.find(code);
  if (it == all.byCode.end()) return jsonAnswer({{"error", "That watch party could not be found."}}, 404);
  Party& p = it->second;
  const std::optional<json> user = all.asker(r);
  if (what.empty()) return jsonAnswer(previewFor(p, user));
  if (what == "recap") return jsonAnswer({{"error", "No recap yet."}}, 404);
  if (what == "state") return jsonAnswer({{"state", stateNow(p)}});
  if (what == "events") return eventStream(p);
  // The preview, state and event stream above work signed out; what follows acts for an account.
  if (!user) return jsonAnswer({{"message", "Sign in first"}}, 401);
  if (what == "join") return join(p, *user);
  if (what == "heartbeat") return heartbeat(p, *user, r);
  if (what == "leave") return leave(p, *user);
  if (what == "away") return away(p, *user);
  if (what == "action") return act(all, p, *user, r);
  if (what == "react") return shared(p, *user, r, "reaction");
  if (what == "chat") return shared(p, *user, r, "chat");
  // A signed-in call of an unknown name gets an empty object.
  return jsonAnswer(json::object());
}

}  // namespace

void installPartyScreenRoutes(FakeService& svc, const json& section, PartyAsker asker) {
  auto all = std::make_shared<Parties>();
  all->available = section.value("available", json::object());
  all->titles = section.value("titles", json::object());
  all->refuse = section.value("refuse", json::object());
  all->asker = std::move(asker);
  if (const auto t = section.find("shareTargets"); t != section.end() && t->is_object())
    all->targets = t->value("items", json::array());
  const auto parties = section.find("parties");
  if (parties != section.end() && parties->is_object())
    for (const auto& [code, p] : parties->items()) {
      // Indexing creates the party together with an event stream of its own.
      Party& party = all->byCode[code];
      party.preview = p.value("preview", json::object());
      party.state = p.value("state", json::object());
    }

  // The last route that matches answers, so the catch-all of party calls comes first.
  svc.on("*", "/svc/api/watch-party/*").handle([all](const RecordedRequest& r) { return partyCall(*all, r); });
  svc.on("GET", "/svc/api/watch-party/available").json(all->available);
  if (section.contains("shareTargets")) svc.on("GET", "/svc/api/social/share-targets").json(section["shareTargets"]);
  svc.on("GET", "/svc/api/watch-party/clock").handle([](const RecordedRequest&) {
    return jsonAnswer({{"now", base::clock().wallMs()}});
  });
  svc.on("POST", "/svc/api/watch-party/").handle([all](const RecordedRequest& r) {
    const std::optional<json> user = all->asker(r);
    return user ? start(*all, *user, r) : jsonAnswer({{"message", "Sign in first"}}, 401);
  });
}

}  // namespace bl::fake
