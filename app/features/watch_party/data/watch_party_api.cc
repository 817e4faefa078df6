/*
 * Turns each watch-party action into one JSON request and reads the answer into a typed result. A
 * call builds its path from kRoot or partyPath, goes through get or post, and keeps the decoded
 * Json in its own coroutine frame while the fields are read. Calls that need a value throw when it
 * is absent, by way of missing or stateOf; others fall back to defaults or an empty optional, and
 * some drop the answer and pass on only request failures. The functions at the end supply reaction
 * lists and map refusals to enums.
 */
#include "features/watch_party/data/watch_party_api.h"

#include <glib.h>

#include <cmath>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/utils/path_segment.h"

namespace bl::party {

namespace {

using base::Json;

constexpr const char* kRoot = "/api/watch-party";

// For an answer that arrived but lacks what the call needs. No status is set, so callers can tell
// it from an HTTP error, and the message is the text of the failed action.
ApiException missing(const char* message) { return ApiException(message, {.failure = ApiFailure::none}); }

base::Task<Json> get(std::string path) {
  auto call = api().getJson(std::move(path), {.retry = false});
  Decoded answer = co_await call;
  // An answer with no decoded value becomes a default Json. That is not an object, so callers need
  // only the one is_object test to cover an absent body and a wrong shape.
  co_return answer.value_or(Json());
}

base::Task<Json> post(std::string path, Json body) {
  auto call = api().postJsonQuiet(std::move(path), std::move(body));
  Decoded answer = co_await call;
  co_return answer.value_or(Json());
}

// Returns a reference either to the argument or to one shared empty object, so key lookups need no
// shape check. Callers must keep the argument in a named local for as long as they use the result;
// a temporary would leave it dangling.
const Json& mapOrEmpty(const Json& j) {
  static const Json empty = Json::object();
  return j.is_object() ? j : empty;
}

// Unset fields are written as null here, whereas the request bodies below leave unset options out.
// The item's title is not sent.
Json itemJson(const PartyItem& item) {
  auto orNull = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  Json j = Json::object();
  j["contentId"] = item.contentId;
  j["season"] = orNull(item.season);
  j["episode"] = orNull(item.episode);
  j["label"] = orNull(item.label);
  return j;
}

Json tabBody(const std::string& tab) { return Json{{"tab", tab}}; }

}  // namespace

std::string WatchPartyApi::partyPath(const std::string& code) {
  // Escaping leaves dots as they are, so ".." would stay a parent step and
  // "/api/watch-party/../join" would resolve to "/api/join". An empty code would address the root
  // path instead of a party.
  if (code.empty() || code == "." || code == "..") {
    throw ApiException("That watch party could not be reached.", {.failure = ApiFailure::malformed});
  }
  return std::string(kRoot) + "/" + pathSegment(code);
}

base::Task<PartyAvailability> WatchPartyApi::available() {
  auto call = get(std::string(kRoot) + "/available");
  const Json answer = co_await call;
  const Json& j = mapOrEmpty(answer);
  PartyAvailability a;
  a.available = isTrueAt(j, "available");
  // Stays empty unless the value is a real boolean, so "not told" remains distinct from "may not
  // host". The string "true" counts as not told.
  if (const Json* c = base::member(j, "canHost"); c && c->is_boolean()) a.canHost = c->get<bool>();
  if (const Json* r = base::member(j, "hostRules")) a.hostRules = PartyRules::maybe(*r);
  a.premium = isTrueAt(j, "premium");
  // Read whether or not premium is true. An object holding only maxPartyHours 3 gives hours 3 and
  // an empty maxMembers.
  if (const Json* limits = base::member(j, "limits"); limits && limits->is_object()) {
    a.premiumLimits =
        PartyLimits{.hours = realAt(*limits, "maxPartyHours"), .maxMembers = numericAt(*limits, "maxMembers")};
  }
  a.voice = isTrueAt(j, "voice");
  co_return a;
}

// Unset options are omitted from the body, and the keys go out in the order they are added here.
// The tab is the fixed word "start", since this call takes no tab from its caller.
base::Task<std::string> WatchPartyApi::create(std::int64_t contentId, CreateOptions o) {
  Json body = Json::object();
  body["contentId"] = contentId;
  if (o.circleId) body["circleId"] = *o.circleId;
  if (o.newCircleName) body["newCircleName"] = *o.newCircleName;
  if (o.invite) body["invite"] = *o.invite;
  if (o.season) body["season"] = *o.season;
  if (o.episode) body["episode"] = *o.episode;
  if (o.label) body["label"] = *o.label;
  if (o.pos) body["pos"] = *o.pos;
  body["tab"] = "start";
  auto call = post(std::string(kRoot) + "/", std::move(body));
  const Json answer = co_await call;
  std::optional<std::string> code;
  // The shape test comes first so that an array or an absent body ends in the message below. A
  // code that is present but not text raises a type error from textAt instead.
  if (answer.is_object()) code = textAt(answer, "code");
  if (!code) throw missing("The party could not start.");
  co_return *code;
}

base::Task<PartyPreview> WatchPartyApi::preview(std::string code) {
  auto call = get(partyPath(code));
  const Json answer = co_await call;
  if (!answer.is_object()) throw missing("That watch party could not be opened.");
  co_return PartyPreview::fromJson(answer);
}

namespace {
// Shared by join and state, which have nothing to return without a party state. {"state": 1} is
// refused here, while an object with a badly typed key gets through and fails inside
// PartyState::fromJson.
PartyState stateOf(const Json& answer) {
  const Json* s = answer.is_object() ? base::member(answer, "state") : nullptr;
  if (!s || !s->is_object()) throw missing("That watch party could not be reached.");
  return PartyState::fromJson(*s);
}
}  // namespace

// The strings are taken by value so that they live in the coroutine frame, however late the task
// runs after the caller's own strings are gone.
base::Task<PartyState> WatchPartyApi::join(std::string code, std::string tab) {
  auto call = post(partyPath(code) + "/join", tabBody(tab));
  const Json answer = co_await call;
  co_return stateOf(answer);
}

base::Task<PartyState> WatchPartyApi::state(std::string code) {
  auto call = get(partyPath(code) + "/state");
  const Json answer = co_await call;
  co_return stateOf(answer);
}

base::Task<HeartbeatAnswer> WatchPartyApi::heartbeat(std::string code, std::string tab, HeartbeatRequest beat) {
  Json body = tabBody(tab);
  body["buffering"] = beat.buffering;
  // Position and version are sent only when known; buffering and voice go out on every beat, even
  // when false.
  if (beat.pos) body["pos"] = *beat.pos;
  if (beat.v) body["v"] = *beat.v;
  body["voice"] = beat.voice;
  auto call = post(partyPath(code) + "/heartbeat", std::move(body));
  const Json answer = co_await call;
  const Json& j = mapOrEmpty(answer);
  HeartbeatAnswer a;
  const Json* status = base::member(j, "status");
  // The is_string test must come before get_ref, which requires that type. Any status other than
  // exactly "live" reads as not live.
  a.live = status && status->is_string() && status->get_ref<const std::string&>() == "live";
  a.looking = numericAt(j, "looking").value_or(0);
  a.member = isTrueAt(j, "member");
  a.now = numericAt(j, "now");
  // A beat without a usable state is still a valid answer, so unlike stateOf this leaves the field
  // empty instead of throwing.
  if (const Json* s = base::member(j, "state"); s && s->is_object()) a.state = PartyState::fromJson(*s);
  a.superseded = isTrueAt(j, "superseded");
  co_return a;
}

Json WatchPartyApi::actBody(const std::string& tab, const std::string& type, const ActOptions& o) {
  Json body = tabBody(tab);
  body["type"] = type;
  // Tests whether the option is set, not its value, so a position of 0.0 is still sent.
  if (o.pos) body["pos"] = *o.pos;
  if (o.rate) body["rate"] = *o.rate;
  if (o.mode) body["mode"] = *o.mode;
  if (o.userId) body["userId"] = *o.userId;
  if (o.item) body["item"] = itemJson(*o.item);
  return body;
}

// The answer is dropped; awaiting the call is what brings a request failure to the caller. The
// other calls returning Task<> work the same way.
base::Task<> WatchPartyApi::act(std::string code, std::string tab, std::string type, ActOptions options) {
  auto call = post(partyPath(code) + "/action", actBody(tab, type, options));
  co_await call;
}

base::Task<> WatchPartyApi::away(std::string code, std::string tab) {
  auto call = post(partyPath(code) + "/away", tabBody(tab));
  co_await call;
}

base::Task<> WatchPartyApi::leave(std::string code, std::string tab) {
  auto call = post(partyPath(code) + "/leave", tabBody(tab));
  co_await call;
}

base::Task<> WatchPartyApi::chat(std::string code, std::string text, std::optional<std::string> replyToId) {
  Json body{{"body", text}};
  if (replyToId) body["replyToId"] = *replyToId;
  auto call = post(partyPath(code) + "/chat", std::move(body));
  co_await call;
}

base::Task<> WatchPartyApi::react(std::string code, std::string emoji) {
  auto call = post(partyPath(code) + "/react", Json{{"emoji", emoji}});
  co_await call;
}

base::Task<bool> WatchPartyApi::claimMoment(std::string code, std::int64_t bucket) {
  auto call = post(partyPath(code) + "/moment/claim", Json{{"bucket", bucket}});
  const Json answer = co_await call;
  // Grants the claim only for a JSON true. An absent key, a non-object answer or the string "true"
  // all give false.
  co_return isTrueAt(mapOrEmpty(answer), "go");
}

base::Task<> WatchPartyApi::moment(std::string code, std::int64_t bucket, std::optional<std::string> cue,
                                   std::string jpeg, std::string kind) {
  // JSON text cannot carry raw bytes, hence the base64. The length is passed explicitly because
  // image data may contain zero bytes. GLib allocates the result, which is copied into the body
  // and then released with g_free.
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size());
  Json body = Json::object();
  body["bucket"] = bucket;
  // The cue key is present even without a cue, as an explicit null.
  body["cue"] = cue ? Json(*cue) : Json(nullptr);
  body["type"] = "image/jpeg";
  body["image"] = std::string(encoded);
  body["kind"] = kind;
  g_free(encoded);
  auto call = post(partyPath(code) + "/moment", std::move(body));
  co_await call;
}

base::Task<> WatchPartyApi::log(std::string code, std::string tab, Json events) {
  Json body = tabBody(tab);
  body["source"] = "app";
  body["events"] = std::move(events);
  auto call = post(partyPath(code) + "/log", std::move(body));
  co_await call;
}

base::Task<VoiceAccess> WatchPartyApi::voice(std::string code) {
  auto call = post(partyPath(code) + "/voice", Json::object());
  const Json answer = co_await call;
  const Json& j = mapOrEmpty(answer);
  auto url = textAt(j, "url");
  auto token = textAt(j, "token");
  // A url without a token, or the reverse, is of no use for connecting, so both are required.
  if (!url || !token) throw missing("Voice is not available right now.");
  co_return VoiceAccess{.token = *token, .url = *url};
}

base::Task<std::optional<std::int64_t>> WatchPartyApi::clock() {
  auto call = get(std::string(kRoot) + "/clock");
  const Json answer = co_await call;
  const Json* now = answer.is_object() ? base::member(answer, "now") : nullptr;
  // A missing or non-numeric time gives an empty result, while a failed request still throws.
  if (!now || !now->is_number()) co_return std::nullopt;
  const double d = now->get<double>();
  // Converting NaN or infinity to an integer is undefined, so those stop here. The fraction is
  // then cut off: 1234.9 becomes 1234.
  if (!std::isfinite(d)) co_return std::nullopt;
  co_return static_cast<std::int64_t>(std::trunc(d));
}

base::Task<std::optional<Json>> WatchPartyApi::recap(std::string code) {
  Json answer;
  // The await has to sit inside the try, because a request failure surfaces there.
  try {
    auto call = get(partyPath(code) + "/recap");
    answer = co_await call;
  } catch (const ApiException& e) {
    // Only these two statuses mean "no recap". Everything else is rethrown unchanged, including
    // the exception partyPath raises for a bad code, which carries no status.
    if (e.status() == 404 || e.status() == 409) co_return std::nullopt;
    throw;
  }
  const Json* r = answer.is_object() ? base::member(answer, "recap") : nullptr;
  if (!r || !r->is_object()) co_return std::nullopt;
  // Copies the map out, since r points into the local answer.
  co_return *r;
}

const std::vector<std::string>& reactionSet() {
  // Order matters beyond the grid, because quickReactions takes its entries from the front. The
  // first entry is a heart followed by U+FE0F, which asks for the emoji form, so comparing it with
  // a bare U+2764 fails.
  static const std::vector<std::string> set = {"\u2764\uFE0F",
                                               "😂",
                                               "😮",
                                               "😢",
                                               "👍",
                                               "🔥",
                                               "👏",
                                               "😱",
                                               "🤣",
                                               "😭",
                                               "💀",
                                               "😍",
                                               "🥰",
                                               "😘",
                                               "🥺",
                                               "💔",
                                               "🤯",
                                               "😳",
                                               "😨",
                                               "🙈",
                                               "😬",
                                               "🤔",
                                               "👀",
                                               "🙄",
                                               "😡",
                                               "🤬",
                                               "🤮",
                                               "👎",
                                               "😴",
                                               "🍿",
                                               "🎉",
                                               "💯"};
  return set;
}

// Relies on the set holding at least eight entries.
std::vector<std::string> quickReactions() { return {reactionSet().begin(), reactionSet().begin() + 8}; }

std::optional<PartyStartRefusal> startRefusalOf(const ApiException& e) {
  const auto& code = e.code();
  if (code == "hls_only") return PartyStartRefusal::hlsOnly;
  if (code == "daily_cap") return PartyStartRefusal::dailyCap;
  // Two different codes lead to the same outcome. An unknown code falls through to an empty
  // result, leaving the caller to treat it as an ordinary error.
  if (code == "guest_daily_limit" || code == "premium_required") return PartyStartRefusal::needsPremium;
  return std::nullopt;
}

std::optional<PartyPassRefusal> passRefusalOf(const ApiException& e) {
  // Reads the exception's party field, not its code, so "hls_only" in one is not seen by the
  // function for the other.
  const auto& party = e.party();
  if (party == "hls_only") return PartyPassRefusal::hlsOnly;
  if (party == "alone") return PartyPassRefusal::alone;
  return std::nullopt;
}

}  // namespace bl::party
