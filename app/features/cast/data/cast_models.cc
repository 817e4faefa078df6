/*
 * Turns the service's JSON into the cast records and cast commands back into JSON. Reading runs
 * from the device list to each device and on to its state, and each level decides how much a bad
 * value costs: a mistyped key throws out of the state, the device catches that and stays listed
 * without one, and an unreadable device is skipped. Writing starts from the command's type and
 * adds the fields of the one kind it holds.
 */
#include "features/cast/data/cast_models.h"

#include <cmath>

#include "base/log/log.h"
#include "core/api/api_json.h"

namespace bl {
namespace {

using base::Json;

// Unlike the other readers this one does not throw on a wrong kind: the text "true" or the number
// 1 simply reads as false.
bool flag(const Json& j, std::string_view key) {
  const Json* m = base::member(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

std::optional<CastFile> fileOf(const Json* v) {
  // The size is tested before the elements are touched. A malformed pair gives no file and does
  // not throw, so the rest of the state survives.
  if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return std::nullopt;
  const auto channel = apiInt((*v)[0]);
  const auto message = apiInt((*v)[1]);
  if (!channel || !message) return std::nullopt;
  return CastFile{*channel, *message};
}

}  // namespace

std::vector<std::string> CastState::labels(const Json* value) {
  std::vector<std::string> out;
  if (!value || !value->is_array()) return out;
  // The placeholder keeps every track at its place, so audioIndex and subIndex still point at the
  // right one; dropping an item would shift those after it.
  for (const Json& item : *value) out.push_back(item.is_string() ? item.get<std::string>() : "—");
  return out;
}

std::optional<CastState> CastState::maybe(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  CastState s;
  s.contentId = numericAt(j, "contentId");
  s.seasonKey = textAt(j, "seasonKey");
  s.title = textAt(j, "title");
  s.label = textAt(j, "label");
  s.position = realAt(j, "position").value_or(0);
  s.duration = realAt(j, "duration").value_or(0);
  // The view multiplies elapsed time by the rate, so a missing rate has to be 1 for the position
  // to move.
  s.rate = realAt(j, "rate").value_or(1);
  s.paused = flag(j, "paused");
  s.buffering = flag(j, "buffering");
  s.ended = flag(j, "ended");
  s.muted = flag(j, "muted");
  s.audio = labels(base::member(j, "audio"));
  s.audioIndex = numericAt(j, "audioIndex").value_or(0);
  s.subs = labels(base::member(j, "subs"));
  s.subIndex = numericAt(j, "subIndex").value_or(-1);
  (void)numericAt(j, "episodeIndex");  // read for its kind only
  s.hasNext = flag(j, "hasNext");
  s.hasPrev = flag(j, "hasPrev");
  s.error = textAt(j, "error");
  s.file = fileOf(base::member(j, "file"));
  s.shift = realAt(j, "shift").value_or(0);
  // An absent seq reads as 0, below a pending command numbered 12, so that command holds until its
  // window ends.
  s.seq = numericAt(j, "seq").value_or(0);
  s.at = numericAt(j, "at").value_or(0);
  s.party = textAt(j, "party");
  return s;
}

std::optional<CastDevice> CastDevice::maybe(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const Json* id = base::member(j, "id");
  const Json* name = base::member(j, "name");
  // The kinds are checked before the texts are taken. An empty id drops the device, but an empty
  // name is allowed.
  if (!id || !id->is_string() || id->get<std::string>().empty() || !name || !name->is_string()) return std::nullopt;
  CastDevice d{.id = id->get<std::string>(), .name = name->get<std::string>()};
  d.online = flag(j, "online");
  d.borrowed = flag(j, "borrowed");
  if (const Json* state = base::member(j, "state")) {
    // A throw leaves d.state unset because the assignment is never reached.
    try {
      d.state = CastState::maybe(*state);
    } catch (const base::JsonTypeError& e) {
      base::debugLog("cast", "state of " + d.id + " unread: " + e.what());
    }
  }
  return d;
}

CastDevices CastDevices::fromJson(const Json& j) {
  CastDevices out;
  if (!j.is_object()) return out;
  out.available = flag(j, "available");
  // The kind is checked first, so a text here counts as absent.
  if (const Json* now = base::member(j, "now"); now && now->is_number()) out.now = apiInt(*now);
  if (const Json* list = base::member(j, "devices"); list && list->is_array())
    for (const Json& item : *list)
      if (auto d = CastDevice::maybe(item)) out.devices.push_back(std::move(*d));
  return out;
}

// An absent argument keeps the current value; id and borrowed carry over unchanged.
ConnectedTv ConnectedTv::with(std::optional<std::string> newName, std::optional<bool> newOnline) const {
  ConnectedTv copy = *this;
  if (newName) copy.name = std::move(*newName);
  if (newOnline) copy.online = *newOnline;
  return copy;
}

std::string CastCommand::type() const {
  // Each kind needs its own overload, or std::visit does not compile. A press supplies its own
  // type text.
  struct {
    std::string operator()(const CastPress& p) const { return p.type; }
    std::string operator()(const CastSeek&) const { return "seek"; }
    std::string operator()(const CastSkip&) const { return "skip"; }
    std::string operator()(const CastAudio&) const { return "audio"; }
    std::string operator()(const CastSubs&) const { return "subs"; }
    std::string operator()(const CastLoad&) const { return "load"; }
  } visit;
  return std::visit(visit, _kind);
}

base::Json CastCommand::toJson() const {
  Json j = {{"type", type()}};
  // At most one of these casts succeeds. The value is a double, so 754 is written as 754.0.
  if (auto* seek = as<CastSeek>()) j["to"] = static_cast<double>(seek->to);
  if (auto* skip = as<CastSkip>()) j["by"] = skip->by;
  if (auto* audio = as<CastAudio>()) j["index"] = audio->index;
  if (auto* subs = as<CastSubs>()) j["index"] = subs->index;
  if (auto* load = as<CastLoad>()) {
    j["contentId"] = load->contentId;
    // Absent fields are left out, not sent as null.
    if (load->seasonKey) j["seasonKey"] = *load->seasonKey;
    if (load->episodeIndex) j["episodeIndex"] = *load->episodeIndex;
    if (load->season) j["season"] = *load->season;
    if (load->episode) j["episode"] = *load->episode;
    if (load->position) j["position"] = *load->position;
    if (load->audio) j["audio"] = *load->audio;
    if (load->subs) j["subs"] = *load->subs;
    j["from"] = "computer";
  }
  return j;
}

}  // namespace bl
