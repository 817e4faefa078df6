/*
 * Keeps circles, their chats and their members in memory and lets requests change them. A circle
 * is spread over an inbox row, a details entry and a message list under the same id, so a change
 * such as a new name or photo has to reach every place that shows it. The social routes go through
 * asWho, which finds who is asking or answers 401; onCircle and onMessage then choose the action
 * from the path's parts and the method. Messages are stored with the ids of those who reacted or
 * voted, and seenBy turns them into one person's view.
 */
#include "testing/fake_service/circle_routes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/clock.h"

namespace bl::fake {

namespace {

using nlohmann::json;

struct Circles {
  json inbox = json::array();
  std::map<long long, json> details;
  std::map<long long, json> messages;  // arrays, oldest first
  json activity = json::array();
  json viewer;
  // Other members who sign in with their own token ("authorization: Bearer …") and act in the chats.
  std::map<std::string, json> others;
  json people = json::array();  // whom the search finds
  int pageSize = 20;
  // Raised before use, so the first new message is 100001. Photo paths draw on it too. Paging
  // compares message ids, so those in the fixtures need to stay below it.
  long long nextId = 100000;
  // Raised before use: the first circle made here is 501.
  long long nextCircle = 500;
  // Used before it is raised, giving "join1", "join2" and so on, for new circles and rotated codes
  // alike.
  int nextCode = 1;
  std::string origin;
  std::map<std::string, std::string> photos;  // path → bytes
};

Answer answer(json body, int status = 200) {
  Answer a;
  a.status = status;
  a.headers.emplace_back("content-type", "application/json");
  a.body = body.dump();
  return a;
}

std::optional<long long> number(std::string_view text) {
  long long v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The path's parts after a prefix: "/svc/api/social/circles/7/messages" → {"7", "messages"}.
std::vector<std::string> partsAfter(const std::string& path, std::string_view prefix) {
  std::vector<std::string> parts;
  // Uses only the prefix's length, so the caller has to pass a path that starts with it.
  std::string rest = path.substr(prefix.size());
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = rest.find('/', at);
    if (end == std::string::npos) end = rest.size();
    // Empty parts are dropped, so a trailing slash adds nothing.
    if (end > at) parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::string nowIso() {
  // The clock gives milliseconds; the fraction is dropped, so 1500 becomes 1970-01-01T00:00:01Z.
  const std::time_t seconds = static_cast<std::time_t>(base::clock().wallMs() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

json* inboxRow(Circles& c, long long id) {
  // The pointer goes into the inbox array, so it must not be kept across an insert or erase there.
  // It is null when the circle has no row.
  for (json& row : c.inbox)
    if (row.value("id", 0LL) == id) return &row;
  return nullptr;
}

json* findMessage(Circles& c, long long messageId) {
  // Message paths carry no circle id, so every chat is searched. The pointer is good until that
  // chat's list grows or shrinks.
  for (auto& [circle, list] : c.messages)
    for (json& m : list)
      if (m.value("id", 0LL) == messageId) return &m;
  return nullptr;
}

// Who asks: another member by their token, else the viewer while signed in.
std::optional<json> actor(const Circles& c, const RecordedRequest& r,
                          const std::function<bool(const RecordedRequest&)>& signedIn) {
  // A known token decides first; an unknown one falls through to the viewer's own session.
  if (const auto token = r.bearer())
    if (auto it = c.others.find(*token); it != c.others.end()) return it->second;
  if (signedIn(r)) return c.viewer;
  return std::nullopt;
}

std::string idOf(const json& user) { return user.value("id", ""); }

// Stored reactions and votes say who made them ("by", "votesBy"); the fixtures' "mine" and
// "myVote" are the viewer's.
void keepWhoReacted(json& m, const std::string& viewer) {
  if (m.contains("reactions") && m["reactions"].is_array())
    for (json& r : m["reactions"]) {
      // A reaction with count 3 and "mine" true becomes count 3 with "by" holding just the viewer.
      // The other two stay unnamed, which is why the count is kept separately.
      if (!r.contains("by")) r["by"] = r.value("mine", false) ? json::array({viewer}) : json::array();
      r.erase("mine");
    }
  if (m.contains("poll") && m["poll"].is_object() && !m["poll"].contains("votesBy")) {
    json& poll = m["poll"];
    poll["votesBy"] = json::object();
    // The vote is an option index under the voter's id. A null "myVote" adds no entry, which means
    // no vote.
    if (poll.value("myVote", json()).is_number()) poll["votesBy"][viewer] = poll["myVote"];
    poll.erase("myVote");
  }
}

bool has(const json& list, const std::string& id) {
  return std::find(list.begin(), list.end(), json(id)) != list.end();
}

// A stored message as the one asking sees it: their reactions "mine", their vote "myVote".
json seenBy(json m, const std::string& who) {
  // The message was passed by value, so the changes below do not reach the stored one.
  if (m.contains("reactions") && m["reactions"].is_array())
    for (json& r : m["reactions"]) {
      r["mine"] = has(r.value("by", json::array()), who);
      r.erase("by");
    }
  if (m.contains("poll") && m["poll"].is_object()) {
    json& poll = m["poll"];
    const json votes = poll.value("votesBy", json::object());
    // Null tells the asker that they have not voted.
    poll["myVote"] = votes.contains(who) ? votes[who] : json();
    poll.erase("votesBy");
  }
  return m;
}

Answer page(Circles& c, long long id, const RecordedRequest& r, const json& who) {
  // A circle without stored messages gets an empty list here and so answers with an empty page.
  const json& all = c.messages[id];
  std::optional<long long> before;
  // A "before" that is not a number counts as missing and gives the newest page.
  if (auto b = r.param("before")) before = number(*b);
  std::vector<json> older;
  for (const json& m : all)
    if (!before || m.value("id", 0LL) < *before) older.push_back(m);
  // With a page size of 20 and 45 matching messages, from is 25: items 25 to 44 are sent, oldest
  // first, and hasMore is true. With 20 or fewer, from is 0.
  const std::size_t from = older.size() > static_cast<std::size_t>(c.pageSize) ? older.size() - c.pageSize : 0;
  json items = json::array();
  for (std::size_t i = from; i < older.size(); ++i) items.push_back(seenBy(older[i], idOf(who)));
  return answer({{"items", items}, {"hasMore", from > 0}, {"seenBy", json::array()}});
}

Answer post(Circles& c, long long id, const RecordedRequest& r, const json& who) {
  json body = json::parse(r.body, nullptr, false);
  if (!body.is_object()) return answer({{"message", "Nothing to send"}}, 400);
  json m = {{"id", ++c.nextId}, {"userId", idOf(who)}, {"author", who}, {"createdAt", nowIso()}};
  if (body.contains("body")) m["body"] = body["body"];
  if (body.contains("replyToId")) {
    // The quote is a copy made now, so a later edit of the quoted message does not change it. If
    // that message is gone, the reply is posted without a quote.
    if (json* quoted = findMessage(c, body["replyToId"].get<long long>()))
      m["replyTo"] = {{"id", (*quoted)["id"]},
                      {"author", (*quoted)["author"].value("name", "")},
                      {"excerpt", quoted->value("body", "")}};
  }
  if (body.value("refType", "") == "content") {
    m["ref"] = {{"type", "content"}, {"id", body["refId"]}, {"title", "Title " + body["refId"].dump()}};
    if (body.value("watch", false)) m["kind"] = "watch";
  }
  if (body.contains("poll")) {
    json options = json::array();
    for (const json& o : body["poll"]["options"]) options.push_back({{"label", o}, {"votes", 0}});
    // Starts with an empty "votesBy", the stored form that vote and seenBy work with.
    m["poll"] = {
        {"question", body["poll"]["question"]}, {"options", options}, {"votesBy", json::object()}, {"totalVotes", 0}};
  }
  c.messages[id].push_back(m);
  // A message without text, such as a poll, is previewed as "…".
  if (json* row = inboxRow(c, id)) {
    (*row)["lastMessage"] = {
        {"author", who.value("name", "")}, {"preview", m.value("body", "…")}, {"at", m["createdAt"]}};
    // The inbox is the viewer's: what others post is unread there.
    if (idOf(who) != idOf(c.viewer)) (*row)["unread"] = row->value("unread", 0LL) + 1;
  }
  return answer({{"id", m["id"]}});
}

Answer react(json& m, const json& body, const std::string& who) {
  const std::string emoji = body.value("emoji", "");
  const bool on = body.value("on", false);
  // The list is built anew so that an emoji whose count falls to zero can be left out.
  json out = json::array();
  bool found = false;
  for (json r : m.value("reactions", json::array())) {
    if (r.value("emoji", "") == emoji) {
      found = true;
      json by = json::array();
      for (const json& id : r.value("by", json::array()))
        if (id != json(who)) by.push_back(id);
      // The asker was taken out of the copy above, so a shorter list means that they had already
      // reacted.
      const bool was = by.size() != r.value("by", json::array()).size();
      if (on) by.push_back(who);
      // Only a real change moves the count: from 3, turning on twice gives 4 and stays 4, and
      // turning off gives 3 again. It is not taken from the size of "by", which may name fewer
      // people than the fixture counted.
      const long long count = r.value("count", 0LL) + (on && !was ? 1 : 0) - (!on && was ? 1 : 0);
      r["count"] = count;
      r["by"] = by;
      if (count <= 0) continue;
    }
    out.push_back(r);
  }
  // Turning off an emoji that is not there changes nothing.
  if (!found && on) out.push_back({{"emoji", emoji}, {"count", 1}, {"by", json::array({who})}});
  m["reactions"] = out;
  return answer({{"ok", true}});
}

Answer vote(json& m, const json& body, const std::string& who) {
  if (!m.contains("poll")) return answer({{"message", "That message has no poll"}}, 400);
  json& poll = m["poll"];
  json& votes = poll["votesBy"];
  const json old = votes.contains(who) ? votes[who] : json();
  const json next = body.value("optionIdx", json());
  // Checked before any count is touched, so a refused vote leaves the poll as it was. A negative
  // index becomes a huge unsigned number and is refused here as well.
  if (next.is_number() && next.get<std::size_t>() >= poll.value("options", json::array()).size())
    return answer({{"message", "No such option"}}, 400);
  // The old vote is taken back before the new one is added, so moving from option 0 to option 2
  // lowers the first and raises the second.
  if (old.is_number())
    poll["options"][old.get<std::size_t>()]["votes"] =
        poll["options"][old.get<std::size_t>()]["votes"].get<long long>() - 1;
  if (next.is_number())
    poll["options"][next.get<std::size_t>()]["votes"] =
        poll["options"][next.get<std::size_t>()]["votes"].get<long long>() + 1;
  // A first vote adds 1, a moved vote adds 0, and a withdrawn one, sent as null or left out, takes
  // 1 away.
  poll["totalVotes"] = poll.value("totalVotes", 0LL) + (next.is_number() ? 1 : 0) - (old.is_number() ? 1 : 0);
  if (next.is_number()) {
    votes[who] = next;
  } else {
    votes.erase(who);
  }
  return answer({{"ok", true}});
}

Answer onMessage(Circles& c, const RecordedRequest& r, const json& who) {
  const auto parts = partsAfter(r.path, "/svc/api/social/messages/");
  const std::optional<long long> id = parts.empty() ? std::nullopt : number(parts[0]);
  json* m = id ? findMessage(c, *id) : nullptr;
  if (!m) return answer({{"message", "That message is gone"}}, 404);
  // An empty body is read as an empty object, so a request without one gets the defaults below.
  const json body = json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
  if (r.method == "PATCH") {
    (*m)["body"] = body.value("body", "");
    (*m)["editedAt"] = nowIso();
    return answer({{"editedAt", (*m)["editedAt"]}});
  }
  if (r.method == "DELETE") {
    // Erasing needs the list and an iterator, which findMessage does not give, so the message is
    // looked up again. The return has to follow at once, because the erase makes the iterator
    // invalid.
    for (auto& [circle, list] : c.messages)
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->value("id", 0LL) == *id) {
          list.erase(it);
          return answer({{"ok", true}});
        }
  }
  if (parts.size() == 2 && parts[1] == "react") return react(*m, body, idOf(who));
  if (parts.size() == 2 && parts[1] == "poll-vote") return vote(*m, body, idOf(who));
  return answer({{"message", "No such route"}}, 404);
}

std::string lowered(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

json* person(Circles& c, const std::string& id) {
  // After installation nothing is added to or removed from people, so this pointer stays good
  // through a request.
  for (json& p : c.people)
    if (p.value("id", "") == id) return &p;
  return nullptr;
}

Answer searchUsers(Circles& c, const RecordedRequest& r) {
  const std::string q = lowered(r.param("q").value_or(""));
  json found = json::array();
  // An empty query finds nobody, although an empty text would match every name.
  if (!q.empty())
    for (const json& p : c.people)
      if (lowered(p.value("name", "")).find(q) != std::string::npos ||
          lowered(p.value("username", "")).find(q) != std::string::npos)
        found.push_back(p);
  return answer({{"items", found}});
}

long long addCircle(Circles& c, json row, json detail) {
  // Gives the row and the details the same id and opens an empty chat, so the three records start
  // together.
  const long long id = ++c.nextCircle;
  row["id"] = id;
  detail["id"] = id;
  // New circles go to the front, which shifts the other rows and makes earlier inboxRow pointers
  // invalid.
  c.inbox.insert(c.inbox.begin(), row);
  c.details[id] = detail;
  c.messages[id] = json::array();
  return id;
}

json memberOf(const json& user, const char* role) {
  json m = user;
  m["role"] = role;
  return m;
}

Answer openDm(Circles& c, const RecordedRequest& r) {
  const std::string who = r.path.substr(r.path.rfind('/') + 1);
  json* p = person(c, who);
  if (!p) return answer({{"message", "Nobody by that id"}}, 404);
  // A direct chat that already has this person as a member is returned, so asking twice gives the
  // same id.
  for (auto& [id, d] : c.details)
    if (d.value("kind", "") == "dm")
      for (const json& m : d.value("members", json::array()))
        if (m.value("id", "") == who) return answer({{"id", id}});
  // Depends on the "friends" mark, which the follow route sets when both sides follow each other.
  const std::string status = p->value("friends", false) ? "open" : "pass";
  const std::string name = p->value("name", "");
  const long long id = addCircle(
      c, {{"kind", "dm"}, {"name", name}, {"memberCount", 2}, {"dmStatus", status}, {"image", p->value("image", json())}},
      {{"kind", "dm"}, {"name", name}, {"dmStatus", status},
       {"members", {memberOf(c.viewer, "member"), memberOf(*p, "member")}}});
  return answer({{"circle", {{"id", id}}}});
}

Answer createCircle(Circles& c, const RecordedRequest& r) {
  const json body = json::parse(r.body, nullptr, false);
  // A body that is not an object counts as one without a name and gets the same 400.
  const std::string name = body.is_object() ? body.value("name", "") : "";
  if (name.empty()) return answer({{"message", "Give it a name"}}, 400);
  const std::string code = "join" + std::to_string(c.nextCode++);
  // The invite code goes into the details and not into the inbox row, so it is read by opening the
  // circle.
  const long long id = addCircle(c, {{"kind", "circle"}, {"name", name}, {"memberCount", 1}, {"isOwner", true}},
                                 {{"kind", "circle"}, {"name", name}, {"isOwner", true}, {"inviteCode", code},
                                  {"members", {memberOf(c.viewer, "owner")}}});
  return answer({{"circle", {{"id", id}}}});
}

// The bytes of the multipart form's "file" part, kept and served from the fake service.
Answer uploadPhoto(Circles& c, long long id, const RecordedRequest& r) {
  // A failed search hands npos on to the next step, so the single test of end covers a missing
  // part, a missing blank line and a missing closing boundary.
  const std::size_t part = r.body.find("name=\"file\"");
  const std::size_t start = part == std::string::npos ? part : r.body.find("\r\n\r\n", part);
  const std::size_t end = start == std::string::npos ? start : r.body.find("\r\n--", start + 4);
  if (end == std::string::npos) return answer({{"message", "No file came"}}, 400);
  // The fresh number gives every upload its own address, so a new photo never appears under an old
  // URL. Earlier bytes stay in photos.
  const std::string path = "/media/circle-photos/" + std::to_string(id) + "-" + std::to_string(++c.nextId);
  // Skips the four characters of the blank line: with start at 100 and end at 150, the 46 bytes
  // from 104 on are kept.
  c.photos[path] = r.body.substr(start + 4, end - start - 4);
  const std::string url = c.origin + path;
  c.details[id]["image"] = url;
  if (json* row = inboxRow(c, id)) (*row)["image"] = url;
  return answer({{"url", url}});
}

void syncCount(Circles& c, long long id) {
  // The row's count is a copy of the size of the members list, so this has to be called after each
  // change to that list.
  const auto n = c.details[id].value("members", json::array()).size();
  if (json* row = inboxRow(c, id)) (*row)["memberCount"] = n;
}

Answer manage(Circles& c, long long id, const std::vector<std::string>& parts, const RecordedRequest& r) {
  // onCircle has checked that the circle exists, so this does not create an entry. The reference
  // is dead once the DELETE branch erases the entry, which is why that branch returns without
  // using it again.
  json& d = c.details[id];
  const json body = json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
  if (parts.size() == 1 && r.method == "PATCH") {
    // A request without a name keeps the present one.
    d["name"] = body.value("name", d.value("name", ""));
    d["namedAfterFirstFilm"] = false;
    // The comma puts both assignments under the if, so neither runs without a row.
    if (json* row = inboxRow(c, id)) (*row)["name"] = d["name"], (*row)["namedAfterFirstFilm"] = false;
    return answer({{"ok", true}});
  }
  if (parts.size() == 1 && r.method == "DELETE") {
    json kept = json::array();
    for (const json& row : c.inbox)
      if (row.value("id", 0LL) != id) kept.push_back(row);
    c.inbox = kept;
    // Row, details and messages go together; with the details gone, onCircle answers 404 for this
    // id.
    c.details.erase(id);
    c.messages.erase(id);
    return answer({{"ok", true}});
  }
  const std::string& what = parts[1];
  if (what == "members" && r.method == "POST") {
    json* p = person(c, body.value("userId", ""));
    // An unknown person and one who does not follow the viewer get the same refusal.
    if (!p || !p->value("followsMe", false)) return answer({{"message", "They don't follow you back"}}, 403);
    d["members"].push_back(memberOf(*p, "member"));
    syncCount(c, id);
    return answer({{"ok", true}});
  }
  if (what == "members" && r.method == "DELETE" && parts.size() == 3) {
    json kept = json::array();
    // An id that is not a member leaves the list as it was and is still answered with ok.
    for (const json& m : d.value("members", json::array()))
      if (m.value("id", "") != parts[2]) kept.push_back(m);
    d["members"] = kept;
    syncCount(c, id);
    return answer({{"ok", true}});
  }
  if (what == "cover" && r.method == "PUT") {
    // A request without a contentId stores null and so clears the cover.
    d["cover"] = body.value("contentId", json());
    if (json* row = inboxRow(c, id)) (*row)["cover"] = d["cover"];
    return answer({{"cover", d["cover"]}});
  }
  if (what == "photo" && r.method == "POST") return uploadPhoto(c, id, r);
  if (what == "invite" && parts.size() == 3 && parts[2] == "rotate") {
    // Overwrites the previous code, which is kept nowhere else.
    d["inviteCode"] = "join" + std::to_string(c.nextCode++);
    return answer({{"inviteCode", d["inviteCode"]}});
  }
  return answer({{"message", "No such route"}}, 404);
}

Answer onCircle(Circles& c, const RecordedRequest& r, const json& who) {
  const auto parts = partsAfter(r.path, "/svc/api/social/circles/");
  const std::optional<long long> id = parts.empty() ? std::nullopt : number(parts[0]);
  // Comes first because the code further on reads details with operator[], which would create an
  // empty circle for an unknown id.
  if (!id || !c.details.count(*id)) return answer({{"message", "That circle could not be opened."}}, 404);
  if (parts.size() == 1 && r.method == "GET") return answer(c.details[*id]);
  if (parts.size() == 1 || parts[1] == "members" || parts[1] == "cover" || parts[1] == "photo" ||
      parts[1] == "invite")
    return manage(c, *id, parts, r);
  // Any method other than POST reads a page.
  if (parts[1] == "messages") return r.method == "POST" ? post(c, *id, r, who) : page(c, *id, r, who);
  if (parts[1] == "read") {
    json* row = inboxRow(c, *id);
    // The unread count in the inbox is the viewer's, so another member's read leaves it alone.
    if (row && idOf(who) == idOf(c.viewer)) (*row)["unread"] = 0;
    return answer({{"ok", true}});
  }
  if (parts[1] == "leave" && r.method == "POST") {
    auto& inbox = c.inbox;
    for (auto it = inbox.begin(); it != inbox.end(); ++it)
      if (it->value("id", 0LL) == *id) {
        // The erase makes the iterator invalid, so the loop has to stop here.
        inbox.erase(it);
        break;
      }
    c.details.erase(*id);
    c.messages.erase(*id);
    return answer({{"ok", true}});
  }
  return answer({{"message", "No such route"}}, 404);
}

}  // namespace

void installCircleRoutes(FakeService& svc, const json& state, json viewer,
                         std::function<bool(const RecordedRequest&)> signedIn) {
  auto c = std::make_shared<Circles>();
  c->inbox = state.value("inbox", json::array());
  c->activity = state.value("activity", json::array());
  c->pageSize = state.value("pageSize", 20);
  c->people = state.value("people", json::array());
  // Read once at installation; uploadPhoto builds its URLs from this value.
  c->origin = svc.origin();
  // Registered outside asWho, so a photo is served without a session. It is sent as PNG whatever
  // was uploaded.
  svc.on("GET", "/media/circle-photos/*").handle([c](const RecordedRequest& r) {
    auto it = c->photos.find(r.path);
    if (it == c->photos.end()) return answer({{"message", "No such photo"}}, 404);
    Answer a;
    a.headers.emplace_back("content-type", "image/png");
    a.body = it->second;
    return a;
  });
  // Just the id and name are kept, and this object becomes the author of the viewer's messages.
  c->viewer = {{"id", viewer.value("id", "")}, {"name", viewer.value("name", "")}};
  const json details = state.value("details", json::object());
  for (auto it = details.begin(); it != details.end(); ++it)
    if (auto id = number(it.key())) c->details[*id] = it.value();
  const json messages = state.value("messages", json::object());
  for (auto it = messages.begin(); it != messages.end(); ++it)
    if (auto id = number(it.key())) c->messages[*id] = it.value();
  // Needs both the viewer and the messages to be loaded, since it credits the fixtures' "mine" and
  // "myVote" to the viewer's id.
  for (auto& [id, list] : c->messages)
    for (json& m : list) keepWhoReacted(m, idOf(c->viewer));
  for (const json& o : state.value("otherAccounts", json::array()))
    c->others[o.value("token", "")] = {{"id", o["user"].value("id", "")}, {"name", o["user"].value("name", "")}};
  // Accounts without a token were all stored under the empty key; removing it keeps an empty token
  // from matching one of them.
  c->others.erase("");
  // The one who asks, for the routes that tell people apart; the inbox and its unread total stay the viewer's.
  auto asWho = [c, signedIn](std::function<Answer(const RecordedRequest&, const json&)> fn) {
    return [c, signedIn, fn](const RecordedRequest& r) {
      // Looked up at each request, so signing in or out takes effect at once.
      const std::optional<json> who = actor(*c, r, signedIn);
      return who ? fn(r, *who) : answer({{"message", "Sign in first"}}, 401);
    };
  };
  // For routes that need someone signed in but do not care who it is.
  auto guarded = [asWho](std::function<Answer(const RecordedRequest&)> fn) {
    return asWho([fn](const RecordedRequest& r, const json&) { return fn(r); });
  };
  svc.on("GET", "/svc/api/social/circles").handle(guarded([c](const RecordedRequest&) {
    return answer({{"items", c->inbox}});
  }));
  svc.on("POST", "/svc/api/social/circles").handle(guarded([c](const RecordedRequest& r) {
    return createCircle(*c, r);
  }));
  svc.on("GET", "/svc/api/social/search-users").handle(guarded([c](const RecordedRequest& r) {
    return searchUsers(*c, r);
  }));
  svc.on("POST", "/svc/api/social/dm/*").handle(guarded([c](const RecordedRequest& r) { return openDm(*c, r); }));
  for (const char* method : {"GET", "POST", "PATCH", "DELETE", "PUT"})
    svc.on(method, "/svc/api/social/circles/*").handle(asWho([c](const RecordedRequest& r, const json& who) {
      return onCircle(*c, r, who);
    }));
  for (const char* method : {"PATCH", "DELETE", "POST"})
    svc.on(method, "/svc/api/social/messages/*").handle(asWho([c](const RecordedRequest& r, const json& who) {
      return onMessage(*c, r, who);
    }));
  svc.on("GET", "/svc/api/social/unread").handle(guarded([c](const RecordedRequest&) {
    long long total = 0;
    // Added up at each request, so there is no stored total to keep in step: rows with 2 and 3
    // unread give 5.
    for (const json& row : c->inbox) total += row.value("unread", 0LL);
    return answer({{"unread", total}});
  }));
  svc.on("GET", "/svc/api/social/activity").handle(guarded([c](const RecordedRequest&) {
    return answer({{"items", c->activity}});
  }));
  svc.on("POST", "/svc/api/social/follow/*").handle(guarded([c](const RecordedRequest& r) {
    const std::string who = r.path.substr(r.path.rfind('/') + 1);
    // Marks every activity entry by this person, not just the first.
    for (json& a : c->activity)
      if (a.contains("actor") && a["actor"].value("id", "") == who) a["followedBack"] = true;
    // For someone who follows the viewer, "friends" becomes true, and a direct chat opened after
    // that starts as "open" instead of "pass".
    if (json* p = person(*c, who)) {
      (*p)["following"] = true;
      (*p)["friends"] = p->value("followsMe", false);
    }
    return answer({{"ok", true}});
  }));
}

}  // namespace bl::fake
