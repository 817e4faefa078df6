/*
 * Reads the service's JSON into the circle records, writes the cached ones back, and derives the
 * texts and film order that the interface shows. The small readers at the top carry the rules: an
 * absent value takes a default, while a scalar of the wrong type throws out of the whole record.
 * Nested records go through the same readers, so one mistyped field deep inside a message fails
 * the entire message. What a toJson leaves out must be what the matching fromJson fills in by
 * default, or a cached record would come back changed. Methods that alter a record return a copy
 * and leave the original as it was.
 */
#include "features/circle/data/circle_models.h"

#include <glib.h>

#include <algorithm>

#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "features/circle/data/circle_time.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

using base::Json;

// The fallback stands in only for a missing value. A value of another type makes textAt throw, so
// it never turns into the fallback.
std::string textOr(const Json& j, const char* key, std::string fallback = {}) {
  return textAt(j, key).value_or(std::move(fallback));
}
// Names are trimmed once, while reading, so a name of blanks becomes empty and label() can test it
// with a plain empty().
std::string trimmedOr(const Json& j, const char* key) { return trimText(textOr(j, key)); }
// A fraction is cut off, so 12.9 reads as 12, while the text "12" throws.
std::int64_t intOr(const Json& j, const char* key, std::int64_t fallback = 0) {
  return numericAt(j, key).value_or(fallback);
}
bool flagOr(const Json& j, const char* key) { return flagAt(j, key).value_or(false); }

// A nested record only when its value is an object.
const Json* objectAt(const Json& j, const char* key) {
  // Unlike the scalar readers this does not throw on a wrong type: a message whose "ref" is a text
  // still loads, just without its ref.
  const Json* m = presentMember(j, key);
  return m && m->is_object() ? m : nullptr;
}

// An empty optional writes no key at all, which reads back as an empty optional. A present but
// empty string is still written.
void putWhen(Json& out, const char* key, const std::optional<std::string>& v) {
  if (v) out[key] = *v;
}

// The UTF-16 length of one code point starting with this byte.
std::size_t utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// The sentence of a "system" object, or none for an event the client does not know.
std::optional<std::string> systemLineOf(const Json& system) {
  const std::optional<std::string> rawActor = textAt(system, "actor");
  const std::string actor = rawActor ? trimText(*rawActor) : tr("Someone");
  std::optional<std::string> target = textAt(system, "target");
  if (target) target = trimText(*target);
  const std::string event = textOr(system, "event");
  if (event == "joined") return trf("{0} joined the circle", {actor});
  if (event == "left") return trf("{0} left the circle", {actor});
  if (event == "added") return actor + " added " + target.value_or("someone");
  if (event == "removed") return actor + " removed " + target.value_or("someone");
  return std::nullopt;
}

}  // namespace

// The container and its entries follow different rules: a value that is not a list throws, while
// an entry that is not an object is skipped. An object entry that fails in T::fromJson still fails
// the whole list.
template <class T>
std::vector<T> recordsAt(const Json& j, const char* key) {
  const Json* m = presentMember(j, key);
  std::vector<T> out;
  if (!m) return out;
  if (!m->is_array()) throw base::JsonTypeError(std::string(key) + " is not a list");
  for (const Json& e : *m)
    if (e.is_object()) out.push_back(T::fromJson(e));
  return out;
}
// The template's body is in this source file, so other source files can link only against the
// types instantiated here. A further record type used elsewhere needs its own line.
// MessageReaction has none because its only use here, in CircleMessage::fromJson, instantiates it.
template std::vector<SocialUser> recordsAt<SocialUser>(const Json&, const char*);
template std::vector<CircleMessage> recordsAt<CircleMessage>(const Json&, const char*);
template std::vector<CircleListItem> recordsAt<CircleListItem>(const Json&, const char*);
template std::vector<ActivityItem> recordsAt<ActivityItem>(const Json&, const char*);
template std::vector<ShareTargetItem> recordsAt<ShareTargetItem>(const Json&, const char*);

// ---------------------------------------------------------------- people

SocialUser SocialUser::fromJson(const Json& j) {
  SocialUser u;
  u.id = textOr(j, "id");
  u.name = trimmedOr(j, "name");
  // "username" is consulted only when "displayUsername" is not present. toJson writes the result
  // under "displayUsername", so a user read from "username" comes back through the first branch.
  u.displayUsername = presentMember(j, "displayUsername") ? textAt(j, "displayUsername") : textAt(j, "username");
  u.image = textAt(j, "image");
  u.premium = flagOr(j, "premium");
  u.following = flagOr(j, "following");
  u.followsMe = flagOr(j, "followsMe");
  u.friends = flagOr(j, "friends");
  return u;
}

Json SocialUser::toJson() const {
  Json out = {{"id", id}, {"name", name}};
  putWhen(out, "displayUsername", displayUsername);
  putWhen(out, "image", image);
  out["premium"] = premium;
  // The three relation flags are written only when true, since a missing flag reads as false.
  if (following) out["following"] = true;
  if (followsMe) out["followsMe"] = true;
  if (friends) out["friends"] = true;
  return out;
}

// The handle wins over the name, and a handle of blanks counts as none. With neither, the label is
// the translated "Someone", so it is not empty for a user without any names.
std::string SocialUser::label() const {
  if (displayUsername) {
    std::string handle = trimText(*displayUsername);
    if (!handle.empty()) return handle;
  }
  return name.empty() ? tr("Someone") : name;
}

namespace {

// The first character upper-cased, or "?" for an empty text.
std::string avatarInitial(const std::string& text) {
  // g_utf8_get_char has undefined results on malformed UTF-8, so the text is validated before its
  // first character is decoded.
  if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return "?";
  const gunichar upper = g_unichar_toupper(g_utf8_get_char(text.c_str()));
  // g_unichar_to_utf8 writes up to six bytes and no terminator. The zeroed buffer supplies the
  // terminator that the conversion to std::string needs.
  char out[8] = {};
  g_unichar_to_utf8(upper, out);
  return out;
}

}  // namespace

// Built from label(), so the letter matches the text shown beside it: the handle "ann" gives "A"
// whatever the name is.
std::string SocialUser::initial() const { return avatarInitial(label()); }

// ---------------------------------------------------------------- message parts

MessageRef MessageRef::fromJson(const Json& j) {
  MessageRef r;
  r.type = textOr(j, "type");
  r.id = intOr(j, "id");
  r.title = textAt(j, "title");
  r.image = textAt(j, "image");
  r.subtitle = textAt(j, "subtitle");
  r.meta = textAt(j, "meta");
  r.description = textAt(j, "description");
  r.code = textAt(j, "code");
  // Read by hand instead of with flagOr, because a non-boolean such as "yes" must count as false
  // here and not fail the message.
  const Json* live = presentMember(j, "live");
  r.live = live && live->is_boolean() && live->get<bool>();
  r.watching = intOr(j, "watching");
  return r;
}

Json MessageRef::toJson() const {
  Json out = {{"type", type}, {"id", id}};
  putWhen(out, "title", title);
  putWhen(out, "image", image);
  putWhen(out, "subtitle", subtitle);
  putWhen(out, "meta", meta);
  putWhen(out, "description", description);
  putWhen(out, "code", code);
  if (live) out["live"] = true;
  // Zero is the default on reading, so it is not written.
  if (watching > 0) out["watching"] = watching;
  return out;
}

// This and isParty differ only in the type they accept; both need a code that is not empty.
bool MessageRef::isPartyCard() const { return type == "watch_party_recap" && code && !code->empty(); }
// A missing id reads as 0, so the test for a positive id also rejects a card that came without
// one.
bool MessageRef::openable() const { return type == "content" && id > 0; }
bool MessageRef::isParty() const { return type == "watch_party" && code && !code->empty(); }

MessagePoll MessagePoll::fromJson(const Json& j) {
  MessagePoll p;
  p.question = textOr(j, "question");
  if (const Json* options = presentMember(j, "options")) {
    if (!options->is_array()) throw base::JsonTypeError("options is not a list");
    for (const Json& o : *options)
      if (o.is_object()) p.options.push_back({.label = textOr(o, "label"), .votes = intOr(o, "votes")});
  }
  // Kept optional because 0 is a real vote, the one for the first option, and must stay distinct
  // from no vote.
  p.myVote = numericAt(j, "myVote");
  // The service's own number, not a sum over the options: a poll sent without it gets 0 even when
  // its options carry votes.
  p.totalVotes = intOr(j, "totalVotes");
  return p;
}

Json MessagePoll::toJson() const {
  Json list = Json::array();
  for (const PollOption& o : options) list.push_back({{"label", o.label}, {"votes", o.votes}});
  Json out = {{"question", question}, {"options", std::move(list)}};
  // Unlike the optional texts, this key is written even without a vote, as null.
  out["myVote"] = myVote ? Json(*myVote) : Json(nullptr);
  out["totalVotes"] = totalVotes;
  return out;
}

// Moves the viewer's vote to another option, or withdraws it with nullopt; a vote is a position in
// options. With votes 1, 3, 0, a total of 4 and myVote 1, withVote(2) gives 1, 2, 1 and still 4,
// while withVote(nullopt) gives 1, 2, 0 and 3.
MessagePoll MessagePoll::withVote(std::optional<std::int64_t> vote) const {
  // Voting for the same option again changes nothing; it does not withdraw the vote.
  if (vote == myVote) return *this;
  MessagePoll p = *this;
  for (std::size_t i = 0; i < p.options.size(); ++i) {
    const auto at = static_cast<std::int64_t>(i);
    // An empty optional equals no number, so a first vote takes nothing away and a withdrawal adds
    // nothing.
    if (vote == at) p.options[i].votes += 1;
    if (myVote == at) p.options[i].votes -= 1;
  }
  // The total changes only between voting and not voting. Moving a vote from one option to another
  // meets neither condition.
  if (!myVote && vote) p.totalVotes += 1;
  if (myVote && !vote) p.totalVotes -= 1;
  p.myVote = vote;
  return p;
}

MessageReaction MessageReaction::fromJson(const Json& j) {
  return {.emoji = textOr(j, "emoji"), .count = intOr(j, "count"), .mine = flagOr(j, "mine")};
}

Json MessageReaction::toJson() const { return {{"emoji", emoji}, {"count", count}, {"mine", mine}}; }

MessageQuote MessageQuote::fromJson(const Json& j) {
  return {.id = intOr(j, "id"), .author = trimmedOr(j, "author"), .excerpt = trimmedOr(j, "excerpt")};
}

Json MessageQuote::toJson() const { return {{"id", id}, {"author", author}, {"excerpt", excerpt}}; }

// ---------------------------------------------------------------- messages

CircleMessage CircleMessage::fromJson(const Json& j) {
  CircleMessage m;
  m.id = intOr(j, "id");
  m.userId = textOr(j, "userId");
  // The author is stricter than the nested records below: a value that is not an object throws. A
  // missing author leaves a default SocialUser, whose label is "Someone".
  if (const Json* author = presentMember(j, "author")) {
    if (!author->is_object()) throw base::JsonTypeError("author is not an object");
    m.author = SocialUser::fromJson(*author);
  }
  m.kind = textOr(j, "kind", "text");
  m.body = textAt(j, "body");
  // The event becomes a finished sentence at reading time, and toJson stores only that sentence,
  // which the else branch picks up from the cache. An object with an unknown event leaves the line
  // empty even if "systemLine" is there too.
  if (const Json* system = objectAt(j, "system"))
    m.systemLine = systemLineOf(*system);
  else
    m.systemLine = textAt(j, "systemLine");
  // Only the outer type is forgiven in these three: an object with a mistyped field inside still
  // throws.
  if (const Json* ref = objectAt(j, "ref")) m.ref = MessageRef::fromJson(*ref);
  if (const Json* poll = objectAt(j, "poll")) m.poll = MessagePoll::fromJson(*poll);
  if (const Json* quote = objectAt(j, "replyTo")) m.replyTo = MessageQuote::fromJson(*quote);
  m.editedAt = textAt(j, "editedAt");
  m.reactions = recordsAt<MessageReaction>(j, "reactions");
  m.createdAt = textOr(j, "createdAt");
  return m;
}

Json CircleMessage::toJson() const {
  Json out = {{"id", id}, {"userId", userId}, {"author", author.toJson()}, {"kind", kind}};
  putWhen(out, "body", body);
  putWhen(out, "systemLine", systemLine);
  if (ref) out["ref"] = ref->toJson();
  if (poll) out["poll"] = poll->toJson();
  if (replyTo) out["replyTo"] = replyTo->toJson();
  putWhen(out, "editedAt", editedAt);
  Json list = Json::array();
  for (const MessageReaction& r : reactions) list.push_back(r.toJson());
  out["reactions"] = std::move(list);
  out["createdAt"] = createdAt;
  return out;
}

bool CircleMessage::hasBody() const { return body && !trimView(*body).empty(); }

// Picks the first source that has something to show: the body, then the poll, then the title of
// the ref. A body of blanks counts as missing.
std::string CircleMessage::excerpt() const {
  const std::string text = body ? trimText(*body) : std::string();
  if (!text.empty()) {
    // Counted in UTF-16 units, cut only between code points.
    std::size_t units = 0, cut = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      // The lead byte tells how long the UTF-8 sequence is, so the loop steps over whole
      // characters: "é" takes 2 bytes and 1 unit, "😀" takes 4 bytes and 2 units.
      const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // cut remembers the last character boundary within 79 units, which leaves one unit for the
      // ellipsis. After 78 letters an emoji would reach 80, so cut stays before it; after 77 it
      // reaches 79 and is kept. The min keeps cut inside the text if the last sequence is
      // incomplete.
      if (units + utf16Units(lead) <= 79) cut = std::min(at + bytes, text.size());
      units += utf16Units(lead);
      at += bytes;
    }
    // Known only after the whole text is counted: 80 units come back unchanged, 81 are shortened
    // to 79 and the ellipsis.
    if (units <= 80) return text;
    return text.substr(0, cut) + "…";
  }
  if (!poll) return ref && ref->title ? *ref->title : tr("Shared a title");
  return isWatch() ? tr("Watch together") : tr("Poll");
}

std::optional<CalendarDay> CircleMessage::day() const {
  const auto local = localTimeOf(createdAt);
  // The explicit std::optional gives both arms of the conditional a common type; a plain
  // CalendarDay and nullopt have none.
  return local ? std::optional(local->day) : std::nullopt;
}

std::string CircleMessage::timeLabel() const { return clockLabel(createdAt); }

// ---------------------------------------------------------------- circles

std::string CircleListItem::initial() const { return avatarInitial(name); }
bool CircleListItem::isRequest() const { return isDm() && dmStatus == "request"; }

std::string CircleListItem::subtitle() const {
  const std::string preview = lastPreview ? trimText(*lastPreview) : std::string();
  const std::string author = lastAuthor ? trimText(*lastAuthor) : std::string();
  // Tested first, so a request keeps its prefix even when it has a preview.
  if (isRequest()) return preview.empty() ? tr("Message request") : trf("Message request · {0}", {preview});
  if (preview.empty()) return isDm() ? tr("Say something") : tr("No messages yet");
  // A direct chat shows the bare preview, a circle puts the author before it, as in "Ann: hi".
  if (!isDm() && !author.empty()) return author + ": " + preview;
  return preview;
}

std::optional<std::string> CircleDetail::inviteUrl() const {
  if (!inviteCode || inviteCode->empty()) return std::nullopt;
  return siteRoot() + "/circles/join/" + *inviteCode;
}


CircleFilm CircleFilm::fromJson(const Json& j) {
  return {.id = intOr(j, "id"), .title = textAt(j, "title"), .poster = textAt(j, "poster")};
}

std::vector<CircleFilm> CircleFilm::listFrom(const Json* value) {
  std::vector<CircleFilm> out;
  // Forgiving only about the list itself: an object entry with a mistyped field, such as a text
  // for "id", still throws.
  if (!value || !value->is_array()) return out;
  for (const Json& e : *value)
    if (e.is_object()) out.push_back(fromJson(e));
  return out;
}

Json CircleFilm::toJson() const {
  Json out = {{"id", id}};
  putWhen(out, "title", title);
  putWhen(out, "poster", poster);
  return out;
}

// The fields an inbox row and a circle's detail share.
template <class C>
void readCircleFields(C& c, const Json& j) {
  // A template because the two records share these field names but no base class. A field added
  // here is also needed in CircleListItem::toJson, or a cached row loses it.
  c.id = intOr(j, "id");
  c.kind = textOr(j, "kind", "circle");
  c.name = trimmedOr(j, "name");
  c.image = textAt(j, "image");
  c.isOwner = flagOr(j, "isOwner");
  c.dmStatus = textAt(j, "dmStatus");
  c.films = CircleFilm::listFrom(presentMember(j, "films"));
  // Read on its own and not taken from the size of films, so the two can differ.
  c.filmCount = intOr(j, "filmCount");
  c.live = flagOr(j, "live");
  c.cover = numericAt(j, "cover");
  c.namedAfterFirstFilm = flagOr(j, "namedAfterFirstFilm");
}

CircleListItem CircleListItem::fromJson(const Json& j) {
  CircleListItem c;
  readCircleFields(c, j);
  c.memberCount = intOr(j, "memberCount");
  // Only the name and image of each avatar are kept. toJson writes the same two, so a row equals
  // itself after a trip through the cache.
  if (const Json* avatars = presentMember(j, "memberAvatars")) {
    if (!avatars->is_array()) throw base::JsonTypeError("memberAvatars is not a list");
    for (const Json& a : *avatars)
      if (a.is_object()) c.memberAvatars.push_back({.name = textOr(a, "name"), .image = textAt(a, "image")});
  }
  c.unread = intOr(j, "unread");
  if (const Json* last = objectAt(j, "lastMessage")) {
    c.lastAuthor = textAt(*last, "author");
    c.lastPreview = textAt(*last, "preview");
    c.lastAt = textAt(*last, "at");
  }
  return c;
}

Json CircleListItem::toJson() const {
  Json avatars = Json::array();
  for (const SocialUser& a : memberAvatars) {
    Json one = {{"name", a.name}};
    putWhen(one, "image", a.image);
    avatars.push_back(std::move(one));
  }
  Json out = {{"id", id}, {"kind", kind}, {"name", name}};
  putWhen(out, "image", image);
  out["memberCount"] = memberCount;
  out["memberAvatars"] = std::move(avatars);
  out["unread"] = unread;
  out["isOwner"] = isOwner;
  // Without an author, preview or time the key is left out, which reads back as three empty
  // optionals.
  if (lastAuthor || lastPreview || lastAt) {
    Json last = Json::object();
    putWhen(last, "author", lastAuthor);
    putWhen(last, "preview", lastPreview);
    putWhen(last, "at", lastAt);
    out["lastMessage"] = std::move(last);
  }
  putWhen(out, "dmStatus", dmStatus);
  Json films = Json::array();
  // The local Json named films hides the member, hence the this->.
  for (const CircleFilm& f : this->films) films.push_back(f.toJson());
  out["films"] = std::move(films);
  out["filmCount"] = filmCount;
  out["live"] = live;
  if (cover) out["cover"] = *cover;
  out["namedAfterFirstFilm"] = namedAfterFirstFilm;
  return out;
}

CircleDetail CircleDetail::fromJson(const Json& j) {
  CircleDetail d;
  readCircleFields(d, j);
  d.inviteCode = textAt(j, "inviteCode");
  if (const Json* members = presentMember(j, "members")) {
    if (!members->is_array()) throw base::JsonTypeError("members is not a list");
    // The user's fields and the role lie side by side in one object, so the same entry is read for
    // both.
    for (const Json& m : *members)
      if (m.is_object()) d.members.push_back({.user = SocialUser::fromJson(m), .role = textOr(m, "role", "member")});
  }
  return d;
}

// An unset field in the change means "keep", so this can replace a status or code but cannot clear
// one.
CircleDetail CircleDetail::copyWith(const Change& change) const {
  CircleDetail d = *this;
  if (change.dmStatus) d.dmStatus = change.dmStatus;
  if (change.inviteCode) d.inviteCode = change.inviteCode;
  return d;
}

std::vector<CircleFilm> CircleDetail::faceFilms() const {
  std::vector<CircleFilm> out = films;
  // A live circle keeps the order of its films and ignores the cover.
  if (!live && cover) {
    auto it = std::find_if(out.begin(), out.end(), [&](const CircleFilm& f) { return f.id == *cover; });
    // The rotation brings the cover to the front and keeps the others in order: 1, 2, 3, 4 with
    // cover 4 becomes 4, 1, 2, 3. It must come before the cut to three, which would otherwise drop
    // a cover in fourth place. A cover that is not among the films changes nothing.
    if (it != out.end() && it != out.begin()) std::rotate(out.begin(), it, it + 1);
  }
  if (out.size() > 3) out.resize(3);
  return out;
}

ShareTargetItem ShareTargetItem::fromJson(const Json& j) {
  ShareTargetItem s;
  s.key = textOr(j, "key");
  s.kind = textOr(j, "kind", "circle");
  s.name = trimmedOr(j, "name");
  s.image = textAt(j, "image");
  // A member without an image still adds an empty entry, so the list has one entry for each member
  // object.
  if (const Json* members = presentMember(j, "members")) {
    if (!members->is_array()) throw base::JsonTypeError("members is not a list");
    for (const Json& m : *members)
      if (m.is_object()) s.memberImages.push_back(textAt(m, "image"));
  }
  return s;
}

ActivityItem ActivityItem::fromJson(const Json& j) {
  ActivityItem a;
  a.id = textOr(j, "id");
  a.verb = textOr(j, "verb");
  a.at = textOr(j, "at");
  if (const Json* actor = objectAt(j, "actor")) a.actor = SocialUser::fromJson(*actor);
  if (const Json* content = objectAt(j, "content")) {
    // "posterUrl" is tried only when "poster" is not present. A chosen value that is not a text is
    // passed over without failing the item.
    const Json* poster = presentMember(*content, "poster");
    if (!poster) poster = presentMember(*content, "posterUrl");
    if (poster && poster->is_string()) a.posters.push_back(poster->get<std::string>());
    a.contentId = numericAt(*content, "content_id");
    a.title = textAt(*content, "title");
  }
  a.count = numericAt(j, "count");
  if (const Json* circle = objectAt(j, "circle")) {
    a.circleId = numericAt(*circle, "id");
    a.circleName = textAt(*circle, "name");
  }
  a.followedBack = flagOr(j, "followedBack");
  return a;
}

// Keeps the order of the reactions and puts a new emoji last. With a count of 2, off leaves 1 and
// clears mine; with a count of 1, off removes the entry. Switching off an emoji that is not in the
// list changes nothing.
std::vector<MessageReaction> withOwnReaction(const std::vector<MessageReaction>& reactions, const std::string& emoji,
                                             bool on) {
  std::vector<MessageReaction> out;
  bool found = false;
  for (const MessageReaction& r : reactions) {
    if (r.emoji != emoji) {
      out.push_back(r);
      continue;
    }
    found = true;
    // The count moves by one without a look at r.mine, so each call has to stand for a real change
    // of the viewer's reaction.
    const std::int64_t count = r.count + (on ? 1 : -1);
    if (count > 0) out.push_back({.emoji = r.emoji, .count = count, .mine = on});
  }
  if (!found && on) out.push_back({.emoji = emoji, .count = 1, .mine = true});
  return out;
}

}  // namespace bl
