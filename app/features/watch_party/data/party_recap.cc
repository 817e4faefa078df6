/*
 * Turns the service's JSON answer into a PartyRecap and works out how far the party got.
 * PartyRecap::fromJson reads the outer map and hands nested objects to the fromJson of their own
 * types, which share the small readers below. An absent or null value becomes a default, while a
 * value of the wrong type usually throws and ends the whole reading. Some keys are read and
 * dropped just for that type check.
 */
#include "features/watch_party/data/party_recap.h"

#include <algorithm>

#include "core/api/api_json.h"

namespace bl::party {

namespace {

using base::Json;

const Json kEmpty = Json::object();

std::int64_t whole(const Json& j, const char* key) { return numericAt(j, key).value_or(0); }
double real(const Json& j, const char* key) { return realAt(j, key).value_or(0); }
std::string textOr(const Json& j, const char* key) { return textAt(j, key).value_or(""); }

// Any value in its text form; null or absent is "".
std::string anyText(const Json& j, const char* key) {
  const Json* m = presentMember(j, key);
  if (!m) return "";
  return m->is_string() ? m->get<std::string>() : m->dump();
}

// A list: null or absent is empty, another type fails; only its objects count.
std::vector<const Json*> objects(const Json& j, const char* key) {
  // The pointers lead into j, so j must outlive the returned list.
  std::vector<const Json*> out;
  const Json* m = presentMember(j, key);
  if (!m) return out;
  if (!m->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  for (const Json& e : *m) {
    if (e.is_object()) out.push_back(&e);
  }
  return out;
}

// Looked into only when a map; anything else reads as an empty map.
const Json& mapOrEmpty(const Json& j, const char* key) {
  // Unlike objects(), a wrong type does not throw here: "totals": 7 reads as zeros. The result
  // refers into j or to kEmpty, so no copy is made.
  const Json* m = base::member(j, key);
  return m && m->is_object() ? *m : kEmpty;
}

bool hasTextEmoji(const Json& e) {
  const Json* m = base::member(e, "emoji");
  return m && m->is_string();
}

ui::Color colourOr(const Json& j, ui::Color fallback) {
  const Json* m = base::member(j, "color");
  return (m ? hexColor(*m) : std::nullopt).value_or(fallback);
}

}  // namespace

std::vector<EmojiCount> recapCounts(const Json& j, const char* key) {
  std::vector<EmojiCount> out;
  for (const Json* e : objects(j, key)) {
    // The emoji test comes first because get<std::string>() throws on a number. An object without
    // "n" counts 0.
    if (hasTextEmoji(*e)) out.push_back({(*e)["emoji"].get<std::string>(), whole(*e, "n")});
  }
  return out;
}

RecapPerson RecapPerson::fromJson(const Json& j) {
  RecapPerson p;
  p.id = textOr(j, "id");
  p.name = textOr(j, "name");
  (void)textAt(j, "image");
  // Needs p.id, read above: the fallback colour is derived from it.
  p.color = colourOr(j, fallbackColor(p.id));
  p.watchMs = whole(j, "watchMs");
  p.messages = whole(j, "messages");
  p.reactions = whole(j, "reactions");
  p.talkMs = whole(j, "talkMs");
  return p;
}

RecapReactor RecapReactor::fromJson(const Json& j) {
  RecapReactor r;
  // Ids may come as numbers here: 5 becomes "5", and that text also picks the fallback colour.
  r.userId = anyText(j, "userId");
  r.name = anyText(j, "name");
  r.color = colourOr(j, fallbackColor(r.userId));
  r.emoji = anyText(j, "emoji");
  r.n = whole(j, "n");
  return r;
}

RecapLine RecapLine::fromJson(const Json& j) {
  RecapLine l;
  l.name = anyText(j, "name");
  l.color = colourOr(j, ui::Color(0xFF4FC3F7));
  l.body = anyText(j, "body");
  const Json* kind = base::member(j, "kind");
  // The match is exact, so "Started" reads as an ordinary line.
  l.started = kind && kind->is_string() && kind->get_ref<const std::string&>() == "started";
  l.userId = textAt(j, "userId");
  l.at = numericAt(j, "at");
  l.reactions = recapCounts(j, "reactions");
  return l;
}

RecapMoment RecapMoment::fromJson(const Json& j) {
  RecapMoment m;
  m.pos = real(j, "pos");
  (void)numericAt(j, "at");
  (void)whole(j, "reactions");
  m.emojis = recapCounts(j, "emojis");
  for (const Json* r : objects(j, "reactors")) {
    if (hasTextEmoji(*r)) m.reactors.push_back(RecapReactor::fromJson(*r));
  }
  m.picture = textAt(j, "picture");
  m.cue = textAt(j, "cue");
  for (const Json* l : objects(j, "chat")) m.chat.push_back(RecapLine::fromJson(*l));
  m.label = textAt(j, "label");
  return m;
}

PartyRecap PartyRecap::fromJson(const Json& j) {
  PartyRecap r;
  r.code = textOr(j, "code");
  if (const Json* item = presentMember(j, "item")) {
    if (!item->is_object()) throw base::JsonTypeError("item is not a map");
    r.item = PartyItem::fromJson(*item);
  } else {
    r.item = PartyItem::fromJson(kEmpty);
  }
  r.runtimeMin = numericAt(j, "runtimeMin");
  r.startedAt = whole(j, "startedAt");
  (void)whole(j, "endedAt");
  const Json& film = mapOrEmpty(j, "film");
  (void)real(film, "from");
  r.to = real(film, "to");
  for (const Json* p : objects(j, "people")) r.people.push_back(RecapPerson::fromJson(*p));
  const Json& totals = mapOrEmpty(j, "totals");
  (void)whole(totals, "watchMs");
  r.reactions = whole(totals, "reactions");
  r.messages = whole(totals, "messages");
  r.talkMs = whole(totals, "talkMs");
  r.topEmojis = recapCounts(j, "topEmojis");
  for (const Json* m : objects(j, "moments")) r.moments.push_back(RecapMoment::fromJson(*m));
  // Tests the moments kept, not the raw list: [1, "x"] also leaves none, and the single "moment"
  // is then used.
  if (r.moments.empty()) {
    if (const Json* one = base::member(j, "moment"); one && one->is_object()) {
      r.moments.push_back(RecapMoment::fromJson(*one));
    }
  }
  return r;
}

std::optional<double> PartyRecap::share() const {
  if (!runtimeMin || *runtimeMin <= 0) return std::nullopt;
  // Minutes become seconds: 4200 / (100 * 60) = 0.7. A position of 9000 would give 1.5 and is cut
  // to 1.
  return std::clamp(to / (double(*runtimeMin) * 60), 0.0, 1.0);
}

bool PartyRecap::unfinished() const {
  const auto s = share();
  // An unknown share counts as not unfinished. The bound is strict, so exactly 0.9 is finished.
  return s && *s < 0.9;
}

}  // namespace bl::party
