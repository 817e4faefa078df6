/*
 * Turns the JSON of a watch party into plain value records and answers questions about them.
 * PartyState::fromJson drives the reading and hands nested parts to the item, member, hold and
 * rules readers; PartyPreview has its own shorter path. Two kinds of helper decide how strict a
 * key is: the typed ones throw on a wrong type and so abandon the whole record, the lenient ones
 * treat it as missing. The copy methods leave the original untouched.
 */
#include "features/watch_party/data/party_state.h"

#include <glib.h>

#include <array>
#include <cmath>

#include "core/api/api_json.h"

namespace bl::party {

namespace {

using base::Json;

// The lenient counterpart of typedAt: a value that is not a map counts as missing, so a malformed
// hold or viewer costs only that part.
const Json* mapAt(const Json& j, const char* key) {
  const Json* m = base::member(j, key);
  return m && m->is_object() ? m : nullptr;
}

// A map or a list key: absent or null is nothing, another type fails the record.
const Json* typedAt(const Json& j, const char* key, bool list) {
  const Json* m = presentMember(j, key);
  if (!m) return nullptr;
  if (list ? !m->is_array() : !m->is_object()) {
    throw base::JsonTypeError(std::string(key) + " is not " + (list ? "a list" : "a map"));
  }
  return m;
}

std::string textOr(const Json& j, const char* key) { return textAt(j, key).value_or(""); }
std::int64_t intOr(const Json& j, const char* key, std::int64_t fallback = 0) {
  return numericAt(j, key).value_or(fallback);
}

bool isText(const Json& j, const char* key, const char* value) {
  const Json* m = base::member(j, key);
  return m && m->is_string() && m->get_ref<const std::string&>() == value;
}

// Non-texts turned into their text.
std::string asText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Gives none instead of throwing on a wrong type, which keeps PartyRules readable. Cuts toward
// zero: 8.7 gives 8, -3.9 gives -3. The finite check comes first because casting an infinity or
// NaN to an integer is undefined.
std::optional<std::int64_t> looseInt(const Json& j, const char* key) {
  const Json* m = base::member(j, key);
  if (!m || !m->is_number()) return std::nullopt;
  const double d = m->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(d));
}

std::int64_t presentCount(const std::vector<PartyMember>& members) {
  std::int64_t n = 0;
  for (const auto& m : members) n += m.present ? 1 : 0;
  return n;
}

// fallbackColor picks an entry by hash modulo the size, so reordering, adding or removing entries
// gives users other colours.
constexpr std::array<std::uint32_t, 10> kFallbackColors = {0x4FC3F7, 0xFFD54F, 0x81C784, 0xBA68C8, 0xFFB74D,
                                                           0x4DB6AC, 0xF48FB1, 0x7986CB, 0xD4E157, 0xBCAAA4};

}  // namespace

bool isTrueAt(const Json& j, const char* key) {
  const Json* m = base::member(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

PartyItem PartyItem::fromJson(const Json& j) {
  PartyItem i;
  i.contentId = intOr(j, "contentId");
  i.title = textOr(j, "title");
  i.poster = textAt(j, "poster");
  i.backdrop = textAt(j, "backdrop");
  i.episodic = isText(j, "kind", "episodic");
  i.season = numericAt(j, "season");
  i.episode = numericAt(j, "episode");
  i.label = textAt(j, "label");
  return i;
}

PartyMember PartyMember::fromJson(const Json& j) {
  PartyMember m;
  m.id = textOr(j, "id");
  m.name = textOr(j, "name");
  m.image = textAt(j, "image");
  m.premium = isTrueAt(j, "premium");
  m.host = isTrueAt(j, "host");
  m.present = isTrueAt(j, "present");
  m.buffering = isTrueAt(j, "buffering");
  m.voice = isTrueAt(j, "voice");
  if (const Json* c = base::member(j, "color")) m.color = hexColor(*c);
  // Checked for their types, not kept.
  (void)textAt(j, "username");
  (void)realAt(j, "pos");
  return m;
}

PartyHold PartyHold::fromJson(const Json& j) {
  PartyHold h;
  h.until = intOr(j, "until");
  if (const Json* users = typedAt(j, "users", true)) {
    for (const auto& u : *users) h.users.push_back(asText(u));
  }
  (void)textAt(j, "reason");
  return h;
}

PartyRules PartyRules::fromJson(const Json& j) {
  PartyRules r;
  r.maxMembers = looseInt(j, "maxMembers");
  r.startsPerDay = looseInt(j, "startsPerDay");
  if (const Json* h = base::member(j, "partyHours"); h && h->is_number()) r.partyHours = h->get<double>();
  r.hlsOnly = isTrueAt(j, "hlsOnly");
  // Missing, mistyped, zero and negative values all end as 1, a threshold that never raises
  // waitingForCompany in withMembers.
  r.minPresent = std::max<std::int64_t>(1, looseInt(j, "minPresent").value_or(1));
  r.distinctNetworks = isTrueAt(j, "distinctNetworks");
  return r;
}

std::optional<PartyRules> PartyRules::maybe(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  return fromJson(j);
}

PartyState PartyState::fromJson(const Json& j) {
  PartyState s;
  s.id = textOr(j, "id");
  s.v = intOr(j, "v");
  s.circleId = intOr(j, "circleId");
  s.dm = isText(j, "circleKind", "dm");
  s.circleName = textAt(j, "circleName");
  s.hostId = textOr(j, "hostId");
  s.live = isText(j, "status", "live");
  s.endedReason = textAt(j, "endedReason");
  // The two fallbacks differ: an unknown control leaves steering to the host, an unknown pick lets
  // everyone choose.
  s.control = isText(j, "control", "everyone") ? PartyControl::everyone : PartyControl::host;
  s.pick = isText(j, "pick", "host") ? PartyControl::host : PartyControl::everyone;
  const Json* item = typedAt(j, "item", false);
  s.item = PartyItem::fromJson(item ? *item : Json::object());
  s.playing = isTrueAt(j, "playing");
  s.pos = realAt(j, "pos").value_or(0);
  s.at = intOr(j, "at");
  s.rate = realAt(j, "rate").value_or(1);
  if (const Json* hold = mapAt(j, "hold")) s.hold = PartyHold::fromJson(*hold);
  s.hostAwaySince = numericAt(j, "hostAwaySince");
  s.endsAt = intOr(j, "endsAt");
  if (const Json* last = mapAt(j, "last")) {
    s.lastAction = textAt(*last, "action");
    s.lastBy = textAt(*last, "by");
    s.lastAt = intOr(*last, "at");
  }
  // Another type than a list fails the record, while entries that are not maps are skipped. A
  // mistyped key inside an entry still throws through here.
  if (const Json* members = typedAt(j, "members", true)) {
    for (const auto& m : *members)
      if (m.is_object()) s.members.push_back(PartyMember::fromJson(m));
  }
  s.now = intOr(j, "now");
  if (const Json* colors = mapAt(j, "colors")) {
    for (const auto& [key, value] : colors->items()) {
      if (auto c = hexColor(value)) s.colors.emplace(key, *c);
    }
  }
  s.freeHost = isTrueAt(j, "freeHost");
  if (const Json* rules = base::member(j, "rules")) s.rules = PartyRules::maybe(*rules);
  s.waitingForCompany = isTrueAt(j, "waitingForCompany");
  s.sameNetwork = isTrueAt(j, "sameNetwork");
  return s;
}

PartyState PartyState::withClock(std::int64_t newAt, bool newPlaying, double newPos,
                                 std::optional<double> newRate) const {
  PartyState s = *this;
  s.at = newAt;
  s.playing = newPlaying;
  s.pos = newPos;
  if (newRate) s.rate = *newRate;
  s.hold.reset();
  return s;
}

PartyState PartyState::withMembers(std::vector<PartyMember> newMembers) const {
  PartyState s = *this;
  s.members = std::move(newMembers);
  const std::int64_t present = presentCount(s.members);
  // Only raised here, never lowered: with minPresent 3, two present set it, and a later copy with
  // four present keeps it. A minPresent of 1 does not raise it even when nobody is present.
  s.waitingForCompany = waitingForCompany || (rules && rules->minPresent > 1 && present < rules->minPresent);
  // The opposite direction: the flag can be cleared, when too few are present, but not set.
  // Without rules it keeps its value.
  s.sameNetwork = sameNetwork && (!rules || present >= rules->minPresent);
  return s;
}

// Nobody steers a party that is not live, the host included. The host is known by hostId, not by a
// member's host flag, so the member list plays no part.
bool PartyState::canControl(const std::string& userId) const {
  return live && (userId == hostId || control == PartyControl::everyone);
}

bool PartyState::canPick(const std::string& userId) const {
  return live && (userId == hostId || pick == PartyControl::everyone);
}

std::vector<PartyMember> PartyState::here() const {
  std::vector<PartyMember> out;
  for (const auto& m : members)
    if (m.present) out.push_back(m);
  return out;
}

std::optional<PartyMember> PartyState::host() const {
  for (const auto& m : members)
    if (m.host) return m;
  return std::nullopt;
}

// Sources in order: the party's colour map, the first member with this id that has a colour, then
// the hash. A matching member without a colour does not end the search, so a duplicate id further
// on can still supply one.
ui::Color PartyState::colorOf(const std::string& userId) const {
  if (auto it = colors.find(userId); it != colors.end()) return it->second;
  for (const auto& m : members)
    if (m.id == userId && m.color) return *m.color;
  return fallbackColor(userId);
}

// Nested values that are not maps are skipped, so without a viewer map canJoin and the other
// viewer flags stay false. A mistyped key inside a real map still throws.
PartyPreview PartyPreview::fromJson(const Json& j) {
  PartyPreview p;
  p.live = isText(j, "status", "live");
  if (const Json* item = mapAt(j, "item")) p.item = PartyItem::fromJson(*item);
  if (const Json* host = mapAt(j, "host")) p.hostName = textAt(*host, "name");
  if (const Json* circle = mapAt(j, "circle")) {
    p.circleName = textAt(*circle, "name");
    p.dm = isText(*circle, "kind", "dm");
  }
  p.watching = intOr(j, "watching");
  if (const Json* viewer = mapAt(j, "viewer")) {
    p.inParty = isTrueAt(*viewer, "inParty");
    p.inCircle = isTrueAt(*viewer, "inCircle");
    p.premium = isTrueAt(*viewer, "premium");
    p.canJoin = isTrueAt(*viewer, "canJoin");
    p.reason = textAt(*viewer, "reason");
    p.guestMsLeft = numericAt(*viewer, "guestMsLeft");
  }
  p.title = textAt(j, "title");
  p.freeHost = isTrueAt(j, "freeHost");
  return p;
}

std::optional<ui::Color> hexColor(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (char c : text) {
    const int d = g_ascii_xdigit_value(c);
    if (d < 0) return std::nullopt;
    // Each digit moves the earlier ones up four bits. Six digits fill 24 bits, which leaves the
    // top byte free for the opaque alpha.
    rgb = rgb * 16 + static_cast<std::uint32_t>(d);
  }
  return ui::Color(0xFF000000u | rgb);
}

// Hashes the id's UTF-16 units, not its bytes: old hash times 31 plus the unit, cut to 31 bits.
// For "bc" that is 98, then 98*31+99 = 3137, so entry 7, 0x7986CB.
ui::Color fallbackColor(const std::string& userId) {
  std::uint32_t h = 0;
  glong units = 0;
  gunichar2* utf16 = g_utf8_to_utf16(userId.c_str(), static_cast<glong>(userId.size()), nullptr, &units, nullptr);
  // Invalid UTF-8 makes the conversion return null; the loop is then skipped and the id gets the
  // first colour, as an empty id does.
  for (glong i = 0; utf16 && i < units; ++i) h = (h * 31 + utf16[i]) & 0x7FFFFFFFu;
  g_free(utf16);
  return ui::Color(0xFF000000u | kFallbackColors[h % kFallbackColors.size()]);
}

}  // namespace bl::party
