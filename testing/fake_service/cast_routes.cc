/*
 * Plays a set of TVs in memory, with their state kept in one Tvs object that the handlers share. A
 * command is matched to its TV by the id in the path, apply changes the stored state, and a fresh
 * report goes out on that TV's event stream. The borrow and pairing routes do not create TVs:
 * these are set up at installation, and the routes switch their listed flag. installCastRoutes
 * must therefore fill byId before it registers the event routes, as it makes one for each entry.
 */
#include "testing/fake_service/cast_routes.h"

#include <map>
#include <memory>
#include <string>

#include "base/async/clock.h"

namespace bl::fake {
namespace {

using nlohmann::json;

struct Tv {
  json device;
  // Counts accepted commands. It goes into the reports as well as the answers, so a report can be
  // matched to the command it includes.
  std::int64_t seq = 0;
  // Set when the event route is registered; the command route sends through it.
  Route* events = nullptr;
  bool listed = true;  // a TV to borrow joins the list once connected
};

// A TV that shows a code to pair: "open", then "approved", then "connected".
struct Pairing {
  // Empty when the fixtures offer no pairing; both pairing routes then answer 404.
  std::string code;
  json device;
  // Status reads since the last approval.
  int reads = 0;
  bool approved = false;
};

struct Tvs {
  bool available = true;
  json borrow;  // {"code", "device", "premium"}
  Pairing pairing;
  json titles = json::object();
  std::map<std::string, Tv> byId;
  // The map sorts by id, so this keeps the fixtures' order for the device list.
  std::vector<std::string> order;
};

Answer jsonOf(const json& body, int status = 200) { return jsonAnswer(body, status); }

std::string eventText(const char* name, const json& data) {
  // In server-sent events a blank line ends the event. dump() without indentation writes a single
  // line, so one data field is enough.
  return std::string("event: ") + name + "\ndata: " + data.dump() + "\n\n";
}

// The TV's report now: its state with the time and the last command applied.
json report(const Tv& tv) {
  // Works on a copy, so the stored "at" is left for catchUp to count from.
  json state = tv.device.value("state", json::object());
  state["seq"] = tv.seq;
  state["at"] = base::clock().wallMs();
  return state;
}

// Moves a playing report's position up to now, so a command starts from where the TV is.
void catchUp(json& state) {
  // With nothing loaded or while paused, time does not move the position.
  if (!state.contains("contentId") || state.value("paused", false)) return;
  // Milliseconds become seconds: with "at" 10000 and the clock at 13500, 3.5 is added. Without an
  // "at" nothing is added.
  const double elapsed = static_cast<double>(base::clock().wallMs() - state.value("at", base::clock().wallMs())) / 1000;
  if (elapsed > 0) state["position"] = state.value("position", 0.0) + elapsed;
}

void apply(Tvs& tvs, Tv& tv, const json& command) {
  json& state = tv.device["state"];
  if (!state.is_object()) state = json::object();
  // Has to come before the command is carried out. If "pause" were set first, catchUp would return
  // early and the time played since the last command would be lost.
  catchUp(state);
  const std::string type = command.value("type", "");
  const double duration = state.value("duration", 0.0);
  if (type == "play" || type == "pause") state["paused"] = type == "pause";
  if (type == "seek") state["position"] = command.value("to", 0.0);
  if (type == "skip") {
    // With a duration of 5400, position 5390 and a skip of 30 end at 5400; position 20 and a skip
    // of -30 end at 0. A duration of 0 sets no upper limit.
    double to = state.value("position", 0.0) + command.value("by", 0);
    if (duration > 0) to = std::min(to, duration);
    state["position"] = std::max(0.0, to);
  }
  if (type == "audio") state["audioIndex"] = command.value("index", 0);
  if (type == "subs") state["subIndex"] = command.value("index", -1);
  if (type == "stop") state = json::object();
  if (type == "load") {
    const auto id = command.value("contentId", 0);
    const std::string key = std::to_string(id);
    // Replaces the whole state, so the audio, subtitle and season choices of the previous title do
    // not carry over.
    state = {{"contentId", id},
             {"title", tvs.titles.value(key, "Title " + key)},
             {"position", command.value("position", 0)},
             {"duration", 5400},
             {"audio", {"Original", "English"}},
             {"subs", {"English", "Amharic"}},
             {"paused", false}};
    if (command.contains("seasonKey")) state["seasonKey"] = command["seasonKey"];
  }
  // The position is now right for this moment. Without the new stamp, the next catchUp would add
  // the same seconds again.
  state["at"] = base::clock().wallMs();
}

std::string codeOf(const RecordedRequest& r) {
  const json body = json::parse(r.body, nullptr, false);
  return body.is_object() ? body.value("code", "") : "";
}

// Codes the demo refuses, the same for both pages: switched off, too many tries.
std::optional<Answer> refusalOf(const std::string& code) {
  if (code == "SHUT23") return jsonOf({{"code", "off"}}, 404);
  if (code == "MANY23") {
    Answer a = jsonOf({{"code", "rate_limited"}}, 429);
    a.headers.push_back({"retry-after", "90"});
    return a;
  }
  return std::nullopt;
}

using SignedIn = std::function<bool(const RecordedRequest&)>;

// Answers 401 to a request without a live session.
Route::Handler live(const SignedIn& signedIn, Route::Handler handler) {
  return [signedIn, handler = std::move(handler)](const RecordedRequest& r) {
    // An empty signedIn function lets every request through.
    if (signedIn && !signedIn(r)) return jsonOf({{"message", "Sign in first"}}, 401);
    return handler(r);
  };
}

void installCodeRoutes(FakeService& svc, const std::shared_ptr<Tvs>& tvs, const SignedIn& signedIn) {
  // Borrowing: the section's code borrows its TV; "FREE23" names a TV that needs Premium.
  auto borrow = [tvs](const RecordedRequest& r, bool connecting) {
    const std::string code = codeOf(r);
    if (auto refused = refusalOf(code)) return *refused;
    const json& b = tvs->borrow;
    // Answered the same for a look and for a connect, and no stored TV is touched.
    if (code == "FREE23") return jsonOf({{"device", {{"id", "free"}, {"name", "Hotel TV"}}}, {"premium", false}});
    if (!b.contains("device") || code != b.value("code", "")) return jsonOf({{"code", "unknown"}}, 404);
    Tv& tv = tvs->byId[b["device"].value("id", "")];
    // A look ends here, so the TV is listed only by the second route.
    if (!connecting) return jsonOf({{"device", b["device"]}, {"premium", b.value("premium", true)}});
    tv.listed = true;
    return jsonOf({{"device", b["device"]}});
  };
  svc.on("POST", "/svc/api/cast/borrow/look")
      .handle(live(signedIn, [borrow](const RecordedRequest& r) { return borrow(r, false); }));
  svc.on("POST", "/svc/api/cast/borrow").handle(live(signedIn, [borrow](const RecordedRequest& r) { return borrow(r, true); }));

  // Pairing: open until approved, then approved for one read, then connected and in the list.
  svc.on("POST", "/svc/api/auth-helper/tv-pair/status").handle(live(signedIn, [tvs](const RecordedRequest& r) {
    const std::string code = codeOf(r);
    if (auto refused = refusalOf(code)) return *refused;
    Pairing& p = tvs->pairing;
    if (p.code.empty() || code != p.code) return jsonOf({{"code", "unknown"}}, 404);
    if (!p.approved) return jsonOf({{"status", "open"}, {"expiresIn", 300}});
    // The first read after approval makes this 1 and answers "approved"; the second makes it 2,
    // lists the TV and answers "connected".
    if (++p.reads < 2) return jsonOf({{"status", "approved"}});
    tvs->byId[p.device.value("id", "")].listed = true;
    return jsonOf({{"status", "connected"}, {"premium", true}});
  }));
  svc.on("POST", "/svc/api/auth-helper/tv-pair/approve").handle(live(signedIn, [tvs](const RecordedRequest& r) {
    Pairing& p = tvs->pairing;
    if (p.code.empty() || codeOf(r) != p.code) return jsonOf({{"code", "unknown"}}, 404);
    p.approved = true;
    // Approving again starts the count over, so the next read says "approved" once more.
    p.reads = 0;
    return jsonOf({{"ok", true}});
  }));
}

}  // namespace

void installCastRoutes(FakeService& svc, const json& section, std::function<bool(const RecordedRequest&)> signedIn) {
  auto tvs = std::make_shared<Tvs>();
  tvs->available = section.value("available", true);
  tvs->titles = section.value("titles", json::object());
  for (const json& d : section.value("devices", json::array())) {
    const std::string id = d.value("id", "");
    tvs->byId[id] = Tv{.device = d};
    tvs->order.push_back(id);
  }
  // The TVs behind the codes are there from the start, listed once connected.
  tvs->borrow = section.value("borrow", json::object());
  if (tvs->borrow.contains("device")) {
    json d = tvs->borrow["device"];
    // The release route takes only TVs with this mark off the list.
    d["borrowed"] = true;
    d["online"] = true;
    d["state"] = json::object();
    const std::string id = d.value("id", "");
    tvs->byId[id] = Tv{.device = d, .listed = false};
    tvs->order.push_back(id);
  }
  const json pair = section.value("pair", json::object());
  tvs->pairing.code = pair.value("code", "");
  if (pair.contains("device")) {
    json d = pair["device"];
    d["online"] = true;
    d["state"] = json::object();
    const std::string id = d.value("id", "");
    tvs->byId[id] = Tv{.device = d, .listed = false};
    tvs->order.push_back(id);
    // The status route needs the device's id to list the TV.
    tvs->pairing.device = d;
  }

  svc.on("GET", "/svc/api/cast/devices").handle([tvs](const RecordedRequest&) {
    json list = json::array();
    for (const auto& id : tvs->order) {
      if (!tvs->byId[id].listed) continue;
      json d = tvs->byId[id].device;
      // A device whose fixture has no state is listed without one until its first command, when
      // apply creates it.
      if (d.contains("state")) d["state"] = report(tvs->byId[id]);
      list.push_back(d);
    }
    return jsonOf({{"available", tvs->available}, {"now", base::clock().wallMs()}, {"devices", list}});
  });

  for (auto& [id, tv] : tvs->byId) {
    // Entries of a std::map do not move when others are added, so the pointer stays good as long
    // as the shared Tvs lives, which the other handlers keep alive.
    Tv* self = &tv;
    self->events = &svc.on("GET", "/svc/api/cast/devices/" + id + "/events").handle([self](const RecordedRequest&) {
      Answer a;
      a.events = true;
      a.body = eventText(
          "hello",
          {{"now", base::clock().wallMs()},
           {"device", {{"name", self->device.value("name", "")}, {"online", self->device.value("online", false)}}}});
      // The stream of a TV that is offline carries the hello alone.
      if (self->device.value("online", false)) a.body += eventText("state", report(*self));
      return a;
    });
  }

  svc.on("POST", "/svc/api/cast/devices/*/command").handle([tvs](const RecordedRequest& r) {
    const std::string rest = r.path.substr(std::string("/svc/api/cast/devices/").size());
    // "den/command" is cut at the slash and leaves "den".
    const std::string id = rest.substr(0, rest.find('/'));
    auto it = tvs->byId.find(id);
    if (it == tvs->byId.end()) return jsonOf({{"code", "unknown"}}, 404);
    Tv& tv = it->second;
    if (!tv.device.value("online", false)) return jsonOf({{"code", "offline"}}, 409);
    json command = json::parse(r.body, nullptr, false);
    if (!command.is_object()) return jsonOf({{"error", "bad command"}}, 400);
    // Raised after the checks, so a refused command uses up no number, and before the report, so
    // that the event and the answer carry the same one.
    ++tv.seq;
    apply(*tvs, tv, command);
    tv.events->stream().send(report(tv).dump(), "state");
    return jsonOf({{"seq", tv.seq}});
  });

  svc.on("POST", "/svc/api/cast/devices/*/release").handle([tvs](const RecordedRequest& r) {
    const std::string rest = r.path.substr(std::string("/svc/api/cast/devices/").size());
    auto it = tvs->byId.find(rest.substr(0, rest.find('/')));
    // The TV stays in byId, so its code can borrow it again. An unknown id, or a TV that was not
    // borrowed, changes nothing and gets the same answer.
    if (it != tvs->byId.end() && it->second.device.value("borrowed", false)) it->second.listed = false;
    return jsonOf(json::object());
  });
  installCodeRoutes(svc, tvs, signedIn);
}

}  // namespace bl::fake
