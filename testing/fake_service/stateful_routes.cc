/*
 * Gives the fake service a memory: each section of the state JSON that is present installs routes
 * which answer from it and change it as requests come in. installStatefulRoutes reads the account
 * first, because the later sections take it to tell who is asking. Handlers share their section's
 * state through shared pointers, so it lasts as long as the routes do, and the JSON passed in is
 * left unchanged. Without an account section the account pointer is null, and routes that ask for
 * a session are open to everyone. Some handlers set passOn to leave a request to the stored
 * answers or to another route.
 */
#include "testing/fake_service/stateful_routes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/async/clock.h"
#include "testing/fake_service/amharic_routes.h"
#include "testing/fake_service/browse_routes.h"
#include "testing/fake_service/cast_routes.h"
#include "testing/fake_service/party_screen_routes.h"
#include "testing/fake_service/voice_routes.h"
#include "testing/fake_service/circle_routes.h"
#include "testing/fake_service/settings_routes.h"
#include "testing/fake_service/collection_routes.h"
#include "testing/fake_service/me_routes.h"
#include "testing/fake_service/detective_routes.h"
#include "testing/fake_service/guess_routes.h"
#include "testing/fake_service/taste_routes.h"
#include "testing/fake_service/family_routes.h"
#include "testing/fake_service/premium_routes.h"
#include "testing/fake_service/plan_offer_routes.h"
#include "testing/fake_service/recap_routes.h"
#include "testing/fake_service/support_routes.h"

namespace bl::fake {

namespace {

using nlohmann::json;

// Milliseconds are cut off, not rounded: 1999 gives "1970-01-01T00:00:01Z".
std::string isoTime(std::int64_t wallMs) {
  const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The parameter is unsigned char because tolower is undefined for negative values, which bytes
// outside ASCII can have as plain char.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The body as a JSON object, or none.
std::optional<json> objectBody(const RecordedRequest& r) {
  // With exceptions turned off a bad body gives a discarded value, which is not an object either,
  // so one check covers both.
  json body = json::parse(r.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// The number after the last "/" of a path (before an optional suffix).
std::optional<std::int64_t> idIn(std::string_view path, std::string_view suffix = {}) {
  if (!suffix.empty()) {
    // With the suffix "/season", ".../episodes/7/season" gives 7 and ".../episodes/7" gives none,
    // which lets a caller tell the two forms apart.
    if (!path.ends_with(suffix)) return std::nullopt;
    path.remove_suffix(suffix.size());
  }
  // In a path without a slash, npos + 1 wraps to 0 and the whole path is read.
  const std::string_view digits = path.substr(path.rfind('/') + 1);
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The number must fill the segment: "12a", an empty segment and a value too large for 64 bits
  // all give none.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

// Walks the Cookie header pair by pair, so "a=1; b=2" asked for "b" gives "2". The first pair of
// that name wins.
std::optional<std::string> cookie(const RecordedRequest& r, std::string_view name) {
  const std::string header = r.header("cookie").value_or("");
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::string_view pair = std::string_view(header).substr(at, end - at);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The "=" must follow the name directly, or a longer name that begins the same way would
    // match.
    if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    at = end + 1;
  }
  return std::nullopt;
}

Answer refused(int status, std::string message) { return jsonAnswer({{"message", std::move(message)}}, status); }

// ---------------------------------------------------------------- account

struct Account {
  // Sign-in checks this address and the password below, not the e-mail inside the user record,
  // which the settings routes can change.
  std::string email;
  std::string password;
  json user;
  // The demo's other accounts: each signs in with its own e-mail and password, and scripts
  // act as it with its token ("authorization: Bearer …").
  struct Other {
    std::string email;
    std::string password;
    std::string token;
    json user;
    // New to the taste ranking: {"watched": n, "watchedNeeded": m}; the titles this viewer has
    // marked watched since count on.
    json newToRanking;
    std::set<long long> markedWatched;
  };
  // Sessions hold indexes into this list, so its entries must keep their places once someone has
  // signed in.
  std::vector<Other> others;
  std::map<std::string, int> sessions;  // by session token: -1 the account, else an index of others
  int issued = 0;

  // Accepts a session cookie and nothing else. A bearer token that whoAsks knows does not count as
  // signed in, so routes behind signedInOnly refuse it.
  bool signedIn(const RecordedRequest& r) const {
    auto token = cookie(r, kSessionCookie);
    return token && sessions.count(*token) > 0;
  }
  // The index is not checked: it must be negative for the main account or come from sessions,
  // whoAsks or matching.
  const json& userAt(int who) const { return who < 0 ? user : others[static_cast<std::size_t>(who)].user; }
  // Who asks: a live session's account (-1 the account), else another account by its token.
  std::optional<int> whoAsks(const RecordedRequest& r) const {
    if (auto token = cookie(r, kSessionCookie))
      if (auto it = sessions.find(*token); it != sessions.end()) return it->second;
    // A cookie whose session has ended falls through to here. Accounts seeded without a token are
    // skipped, so that an empty bearer value cannot match them.
    if (const auto token = r.bearer())
      for (std::size_t i = 0; i < others.size(); ++i)
        if (!others[i].token.empty() && *token == others[i].token) return static_cast<int>(i);
    return std::nullopt;
  }
  // Points into the account, not to a copy, so a caller sees later changes to the record. Null
  // when nobody known is asking.
  const json* userOf(const RecordedRequest& r) const {
    const std::optional<int> who = whoAsks(r);
    return who ? &userAt(*who) : nullptr;
  }
  // A signed-in viewer whose account says it has no Premium ("isPremium": false).
  bool withoutPremium(const RecordedRequest& r) const {
    // An explicit "isPremium": false is needed. An unknown viewer, or a record without the key, is
    // not held back here.
    const json* u = userOf(r);
    return u && u->is_object() && !u->value("isPremium", true);
  }
  // The asking viewer's account has Premium from now on (a credited order).
  void becomePremium(const RecordedRequest& r) {
    const std::optional<int> who = whoAsks(r);
    if (!who) return;
    // Writes to the stored record itself, so the next withoutPremium for this viewer already sees
    // it.
    json& u = *who < 0 ? user : others[static_cast<std::size_t>(*who)].user;
    if (u.is_object()) u["isPremium"] = true;
  }
  // The asking viewer when their account is new to the taste ranking.
  Other* newToRanking(const RecordedRequest& r) {
    // Null for the main account and for other accounts seeded without a newToRanking object, so
    // callers treat both as ordinary viewers.
    const std::optional<int> who = whoAsks(r);
    if (!who || *who < 0) return nullptr;
    Other& o = others[static_cast<std::size_t>(*who)];
    return o.newToRanking.is_object() ? &o : nullptr;
  }
  // The account whose e-mail and password these are.
  std::optional<int> matching(const std::string& mail, const std::string& secret) const {
    // The address is compared without regard to case, the password exactly. The main account is
    // tried first and wins a tie. Others without an e-mail are passed over, so blank fields cannot
    // sign in as them.
    if (lower(mail) == lower(email) && secret == password) return -1;
    for (std::size_t i = 0; i < others.size(); ++i)
      if (!others[i].email.empty() && lower(mail) == lower(others[i].email) && secret == others[i].password)
        return static_cast<int>(i);
    return std::nullopt;
  }
};

// Signing in issues a token, files it in sessions and sets it as a cookie; the other routes
// recognise the viewer by that cookie until signing out erases the entry.
void installAccount(FakeService& svc, std::shared_ptr<Account> account) {
  svc.on("POST", "/svc/api/auth/sign-in/email").handle([account](const RecordedRequest& r) {
    auto body = objectBody(r);
    // Both types are checked before get<std::string>() below, which would throw on a number. A
    // missing key reads as null and is refused too.
    if (!body || !body->value("email", json()).is_string() || !body->value("password", json()).is_string())
      return refused(400, "Enter your e-mail and password");
    const std::optional<int> who =
        account->matching((*body)["email"].get<std::string>(), (*body)["password"].get<std::string>());
    if (!who)
      return jsonAnswer({{"code", "INVALID_EMAIL_OR_PASSWORD"}, {"message", "Invalid email or password"}}, 401);
    // The counter keeps tokens distinct, so one account can hold several sessions at once and end
    // them separately.
    const std::string token = "demo-session-" + std::to_string(++account->issued);
    account->sessions[token] = *who;
    Answer a = jsonAnswer({{"token", token}, {"user", account->userAt(*who)}});
    a.headers.emplace_back("set-cookie",
                           std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; Max-Age=2592000");
    return a;
  });
  svc.on("GET", "/svc/api/auth/get-session").handle([account](const RecordedRequest& r) {
    // Signed out is an ordinary answer here, JSON null, not a refusal.
    if (!account->signedIn(r)) return jsonAnswer(nullptr);
    const json& user = account->userAt(account->sessions.at(*cookie(r, kSessionCookie)));
    // Counted anew from each read, 30 days like the cookie's 2592000 seconds. The LL matters:
    // 2,592,000,000 milliseconds do not fit a 32-bit int.
    const std::int64_t expires = base::clock().wallMs() + 30LL * 24 * 3600 * 1000;
    json session = {{"token", *cookie(r, kSessionCookie)},
                    {"userId", user.value("id", "")},
                    {"expiresAt", isoTime(expires)}};
    return jsonAnswer({{"session", session}, {"user", user}});
  });
  svc.on("POST", "/svc/api/auth/sign-out").handle([account](const RecordedRequest& r) {
    // Signing out without a live session succeeds as well. Max-Age=0 below makes the client drop
    // its cookie.
    if (auto token = cookie(r, kSessionCookie)) account->sessions.erase(*token);
    Answer a = jsonAnswer({{"success", true}});
    a.headers.emplace_back("set-cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0");
    return a;
  });
}

// An answer with passOn set has no content of its own; it leaves the request to what lies behind
// this route.
Answer passedOn() {
  Answer a;
  a.passOn = true;
  return a;
}

// A viewer new to the taste ranking is told it is not ready until they have marked enough
// titles watched (the favourites sheet's marks); then the stored overview answers.
void installRankingNewcomers(FakeService& svc, std::shared_ptr<Account> account) {
  svc.on("POST", "/svc/api/interactions/watched").handle([account](const RecordedRequest& r) {
    // Notes the mark on the side and still passes the request on, so the ordinary route answers
    // it. Marks are kept in a set, so marking a title twice counts once.
    if (Account::Other* o = account->newToRanking(r))
      if (auto body = objectBody(r); body && (*body)["contentId"].is_number_integer())
        o->markedWatched.insert((*body)["contentId"].get<long long>());
    return passedOn();
  });
  svc.on("DELETE", "/svc/api/interactions/watched/*").handle([account](const RecordedRequest& r) {
    // A path that does not end in a number reads as 0 here.
    if (Account::Other* o = account->newToRanking(r))
      o->markedWatched.erase(std::atoll(r.path.substr(r.path.rfind('/') + 1).c_str()));
    return passedOn();
  });
  svc.on("GET", "/svc/api/taste/overview").handle([account](const RecordedRequest& r) {
    Account::Other* o = account->newToRanking(r);
    if (!o) return passedOn();
    // With a seed of 4 watched and 6 needed, one mark gives 5 and the not-ready answer; a second
    // gives 6 and lets the stored overview through. Removing a mark can make the viewer a newcomer
    // again.
    const long long watched = o->newToRanking.value("watched", 0LL) + static_cast<long long>(o->markedWatched.size());
    const long long needed = o->newToRanking.value("watchedNeeded", 6LL);
    if (watched >= needed) return passedOn();
    return jsonAnswer({{"ready", false}, {"reason", "need_watched"}, {"watched", watched},
                       {"watchedNeeded", needed}, {"ranked", 0}, {"themes", json::array()}});
  });
}

// Wraps a handler so that it answers 401 without a live session of the account.
Route::Handler signedInOnly(std::shared_ptr<Account> account, Route::Handler handler) {
  // Without an account there is nobody to sign in, so the handler is used unwrapped.
  if (!account) return handler;
  return [account, handler = std::move(handler)](const RecordedRequest& r) {
    if (!account->signedIn(r)) return refused(401, "Sign in first");
    return handler(r);
  };
}

// The membership answer for a live session; signed out, the service refuses it.
void installMembership(FakeService& svc, json membership, std::shared_ptr<Account> account) {
  // "expiresInDays": the membership ends that many days (and an hour) after the service starts.
  if (const auto days = membership.find("expiresInDays"); days != membership.end() && days->is_number())
    membership["expiresAt"] = isoTime(base::clock().wallMs() + days->get<std::int64_t>() * 86'400'000 + 3'600'000);
  // The handler keeps its own copy of the membership, so the end date is fixed at installation and
  // does not move with each read. "expiresInDays": 3 ends 73 hours after that.
  svc.on("GET", "/svc/api/premium/download/status").handle(
      signedInOnly(account, [membership, account](const RecordedRequest& r) {
        // A viewer marked as having no Premium gets this instead of the stored membership. Once a
        // credited order has changed the record, the same request answers the membership.
        if (account && account->withoutPremium(r)) return jsonAnswer({{"premium", false}, {"linked", false}});
        return jsonAnswer(membership);
      }));
}

// ---------------------------------------------------------------- watch progress

struct Progress {
  std::vector<json> items;                            // newest first
  std::map<std::int64_t, std::vector<json>> watched;  // rows by title

  // Keeps one entry per title: an older one is removed and the new one goes to the front, which
  // holds the newest-first order. Stored items must have a contentId, as reading a missing key of
  // a const object is not allowed.
  void put(json item) {
    const json id = item["contentId"];
    std::erase_if(items, [&](const json& i) { return i["contentId"] == id; });
    items.insert(items.begin(), std::move(item));
  }
  // A row is known by season and episode together. The old row is removed first in either case, so
  // marking twice leaves one row with the latest label, and unmarking stops after the removal.
  void mark(std::int64_t title, const json& key, const json& index, const json& label, bool watched) {
    auto& rows = this->watched[title];
    std::erase_if(rows, [&](const json& r) { return r["seasonKey"] == key && r["episodeIndex"] == index; });
    if (!watched) return;
    json row = {{"seasonKey", key}, {"episodeIndex", index}};
    if (label.is_string()) row["episodeLabel"] = label;
    rows.push_back(std::move(row));
  }
};

std::shared_ptr<Progress> progressFrom(const json& seed) {
  auto p = std::make_shared<Progress>();
  const std::int64_t now = base::clock().wallMs();
  std::int64_t minutesAgo = 0;
  const json items = seed.value("items", json::array());
  for (json item : items) {
    // Entries without a time are set 90 minutes apart, the first 90 minutes ago and the second
    // 180, so the times agree with the newest-first order.
    if (!item.contains("updatedAt")) item["updatedAt"] = isoTime(now - (minutesAgo += 90) * 60'000);
    p->items.push_back(std::move(item));
  }
  // Kept in a named value because items() refers to it: a temporary would be gone before the loop
  // ran. The keys must be numbers, or stoll throws.
  const json watched = seed.value("watched", json::object());
  for (const auto& [id, rows] : watched.items()) p->watched[std::stoll(id)] = rows.get<std::vector<json>>();
  return p;
}

Answer progressWrite(Progress& p, const RecordedRequest& r) {
  auto body = objectBody(r);
  // Reading a missing key of this non-const body adds it as null, so a missing contentId fails the
  // number check like a wrong type does.
  if (!body || !(*body)["contentId"].is_number_integer()) return refused(400, "contentId is required");
  json item = json::object();
  for (const char* key : {"contentId", "position", "duration", "seasonKey", "episodeIndex", "episodeLabel", "payload"})
    if (body->contains(key) && !(*body)[key].is_null()) item[key] = (*body)[key];
  // The time is the service's own; one sent by the client is not among the copied keys.
  item["updatedAt"] = isoTime(base::clock().wallMs());
  p.put(std::move(item));
  return jsonAnswer({{"result", "saved"}});
}

Answer watchedWrite(Progress& p, const RecordedRequest& r) {
  auto body = objectBody(r);
  // Two forms share this route: ".../episodes/7" writes one episode and ".../episodes/7/season" a
  // list of them. When the suffix is absent, the plain form is tried next.
  auto season = idIn(r.path, "/season");
  auto title = season ? season : idIn(r.path);
  if (!body || !title || !(*body)["seasonKey"].is_string() || !(*body)["watched"].is_boolean())
    return refused(400, "seasonKey and watched are required");
  const bool watched = (*body)["watched"].get<bool>();
  if (!season) {
    if (!(*body)["episodeIndex"].is_number_integer()) return refused(400, "episodeIndex is required");
    p.mark(*title, (*body)["seasonKey"], (*body)["episodeIndex"], body->value("episodeLabel", json()), watched);
    return jsonAnswer({{"ok", true}});
  }
  // A missing list changes nothing and still succeeds. Entries without a whole episodeIndex are
  // skipped, and the rest are written.
  const json episodes = body->value("episodes", json::array());
  for (const json& e : episodes)
    if (e.is_object() && e.value("episodeIndex", json()).is_number_integer())
      p.mark(*title, (*body)["seasonKey"], e["episodeIndex"], e.value("episodeLabel", json()), watched);
  return jsonAnswer({{"progress", "kept"}});
}

void installProgress(FakeService& svc, std::shared_ptr<Progress> p, std::shared_ptr<Account> account) {
  const std::string list = "/svc/api/watch-progress";
  svc.on("GET", list).handle(signedInOnly(account, [p](const RecordedRequest&) {
    return jsonAnswer({{"items", p->items}});
  }));
  svc.on("POST", list).handle(signedInOnly(account, [p](const RecordedRequest& r) { return progressWrite(*p, r); }));
  svc.on("DELETE", list + "/*").handle(signedInOnly(account, [p](const RecordedRequest& r) {
    auto id = idIn(r.path);
    if (!id) return refused(404, "No such title");
    // Takes the title off the list but leaves its watched episodes. A title not on the list is
    // answered with success too.
    std::erase_if(p->items, [&](const json& i) { return i["contentId"] == *id; });
    return jsonAnswer({{"ok", true}});
  }));
  svc.on("GET", list + "/episodes/*").handle(signedInOnly(account, [p](const RecordedRequest& r) {
    auto id = idIn(r.path);
    if (!id) return refused(404, "No such title");
    // A title with nothing watched answers an empty list, not a 404.
    auto rows = p->watched.find(*id);
    return jsonAnswer({{"items", rows == p->watched.end() ? std::vector<json>{} : rows->second}});
  }));
  svc.on("PUT", list + "/episodes/*").handle(signedInOnly(account, [p](const RecordedRequest& r) {
    return watchedWrite(*p, r);
  }));
}

// ---------------------------------------------------------------- stream sessions

struct Streams {
  std::string clips;
  std::map<std::string, std::string> urls;  // by session token
  int issued = 0;
};

// The expiry is two hours from the moment of the answer. It is only told to the client: the token
// itself stays known until it is closed.
json sessionJson(const std::string& url, const std::string& token) {
  return {{"url", url}, {"sessionToken", token}, {"expiresAt", isoTime(base::clock().wallMs() + 2 * 3600 * 1000)}};
}

// The served clip "<clips>/C-M.mp4" of a claim's channel C and message M, or the refusal.
std::variant<std::string, Answer> clipOfClaim(FakeService& svc, const Streams& s, const RecordedRequest& r) {
  auto body = objectBody(r);
  if (!body || !(*body)["channelId"].is_number_integer() || !(*body)["messageId"].is_number_integer())
    return refused(400, "channelId and messageId are required");
  // Channel 12 and message 34 under "/media/clips" give "/media/clips/12-34.mp4".
  const std::string path = s.clips + "/" + std::to_string((*body)["channelId"].get<std::int64_t>()) + "-" +
                           std::to_string((*body)["messageId"].get<std::int64_t>()) + ".mp4";
  // Checked at the claim, so a clip that is not served is refused here and no session is issued
  // for it.
  if (!svc.serves(path)) return refused(404, "This file is not available right now");
  return path;
}

// Claim files an address under a new token, renew looks the token up and close erases it. The
// handlers hold svc by reference, so the service must outlive them.
void installStreams(FakeService& svc, std::shared_ptr<Streams> s, std::shared_ptr<Account> account) {
  const std::string base = "/svc/api/premium/stream/";
  svc.on("POST", base + "claim").handle(signedInOnly(account, [s, &svc, account](const RecordedRequest& r) {
    if (account && account->withoutPremium(r)) return refused(403, "Streaming needs an active Premium subscription");
    auto clip = clipOfClaim(svc, *s, r);
    if (auto* refusal = std::get_if<Answer>(&clip)) return *refusal;
    const std::string& path = std::get<std::string>(clip);
    const std::string token = "demo-stream-" + std::to_string(++s->issued);
    s->urls[token] = svc.origin() + path;
    return jsonAnswer(sessionJson(s->urls[token], token));
  }));
  // A download claim answers the same clip as the file's address (no session).
  svc.on("POST", "/svc/api/premium/download/claim").handle(signedInOnly(account, [s, &svc](const RecordedRequest& r) {
    auto clip = clipOfClaim(svc, *s, r);
    if (auto* refusal = std::get_if<Answer>(&clip)) return *refusal;
    const std::string& path = std::get<std::string>(clip);
    return jsonAnswer({{"url", svc.origin() + path}, {"counted", true}});
  }));
  svc.on("POST", base + "renew").handle(signedInOnly(account, [s](const RecordedRequest& r) {
    auto body = objectBody(r);
    // A missing body, a token that is not a string and an unknown token all end at the same 404. A
    // known one gets its old address and token back with a later expiry.
    auto it = body && (*body)["sessionToken"].is_string() ? s->urls.find((*body)["sessionToken"].get<std::string>())
                                                          : s->urls.end();
    if (it == s->urls.end()) return refused(404, "That stream session has ended");
    return jsonAnswer(sessionJson(it->second, it->first));
  }));
  // The titles' stream catalogues refuse a viewer without Premium; everyone else reads the stored ones.
  svc.on("GET", base + "*").handle([account](const RecordedRequest& r) {
    if (account && account->withoutPremium(r)) return refused(403, "Streaming needs an active Premium subscription");
    Answer stored;
    stored.passOn = true;
    return stored;
  });
  // Needs no live session and succeeds for unknown tokens as well. After it, a renew of that token
  // answers 404.
  svc.on("POST", base + "close").handle([s](const RecordedRequest& r) {
    if (auto body = objectBody(r); body && (*body)["sessionToken"].is_string())
      s->urls.erase((*body)["sessionToken"].get<std::string>());
    return jsonAnswer({{"ok", true}});
  });
}

// ---------------------------------------------------------------- image host

// Resized renditions ("/cdn-cgi/image/OPTIONS/PATH") answer the picture at /PATH as it is.
void installImageHost(FakeService& svc) {
  static constexpr std::string_view kResize = "/cdn-cgi/image/";
  svc.on("GET", std::string(kResize) + "*").handle([&svc](const RecordedRequest& r) {
    // The search starts behind the prefix, so it finds the slash that ends the options:
    // "/cdn-cgi/image/width=200/media/a.jpg" asks the service for "/media/a.jpg". Options with no
    // path after them give a 404.
    const std::size_t slash = r.path.find('/', kResize.size());
    std::optional<Answer> picture;
    if (slash != std::string::npos) picture = svc.answerFor(r.path.substr(slash));
    return picture ? *picture : refused(404, "No such picture");
  });
}

// ---------------------------------------------------------------- Telegram history

struct TelegramHistory {
  std::vector<json> items;  // newest first
  std::int64_t pageSize = 50;
  // Kept above the ids in the seed, so that a new entry cannot share an id with an old one.
  std::int64_t nextId = 1;
};

// A missing, empty, negative, oversized or partly numeric value such as "12x" gives the fallback,
// so callers can count on a number from 0 up.
std::int64_t numberParam(const RecordedRequest& r, std::string_view name, std::int64_t fallback) {
  const std::string text = r.param(name).value_or("");
  std::int64_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() && n >= 0 ? n : fallback;
}

std::shared_ptr<TelegramHistory> telegramHistoryFrom(const json& seed) {
  auto h = std::make_shared<TelegramHistory>();
  // At least 1, because an empty page with hasMore set would keep a client asking for the same
  // offset.
  h->pageSize = std::max<std::int64_t>(1, seed.value("pageSize", std::int64_t{50}));
  for (const json& item : seed.value("items", json::array())) {
    h->items.push_back(item);
    // Seeded ids 3 and 7 make the next one 8. An entry without an id counts as 0 and leaves nextId
    // as it is.
    h->nextId = std::max(h->nextId, item.value("id", std::int64_t{0}) + 1);
  }
  return h;
}

// Pages of at most the seed's page size, whatever limit is asked; taps go first.
void installTelegramHistory(FakeService& svc, std::shared_ptr<TelegramHistory> h, std::shared_ptr<Account> account) {
  constexpr const char* kPath = "/svc/api/me/telegram-downloads";
  svc.on("GET", kPath).handle(signedInOnly(account, [h](const RecordedRequest& r) {
    const auto size = static_cast<std::int64_t>(h->items.size());
    // Held to the list's size, so that size - offset below cannot be negative and a page past the
    // end is empty.
    const std::int64_t offset = std::min(numberParam(r, "offset", 0), size);
    // With 120 entries, a page size of 50, offset 100 and limit 80 this is the least of 80, 50 and
    // 20. The 20 reach the end, so hasMore is false.
    const std::int64_t count = std::min({numberParam(r, "limit", 50), h->pageSize, size - offset});
    json items = json::array();
    for (std::int64_t i = offset; i < offset + count; ++i) items.push_back(h->items[static_cast<std::size_t>(i)]);
    return jsonAnswer({{"items", items}, {"total", size}, {"hasMore", offset + count < size}});
  }));
  svc.on("POST", kPath).handle(signedInOnly(account, [h](const RecordedRequest& r) {
    auto body = objectBody(r);
    if (!body || !body->contains("contentId") || !body->contains("link")) return refused(400, "contentId and link");
    json item = *body;
    item.erase("fileId");
    // Overwrites an id sent in the body, as the DELETE of one entry relies on the service's own
    // numbering.
    item["id"] = h->nextId++;
    item["tappedAt"] = isoTime(base::clock().wallMs());
    h->items.insert(h->items.begin(), item);
    return jsonAnswer({{"ok", true}});
  }));
  svc.on("DELETE", kPath).handle(signedInOnly(account, [h](const RecordedRequest&) {
    const auto removed = static_cast<std::int64_t>(h->items.size());
    h->items.clear();
    return jsonAnswer({{"removed", removed}});
  }));
  svc.on("DELETE", std::string(kPath) + "/*").handle(signedInOnly(account, [h](const RecordedRequest& r) {
    const std::optional<std::int64_t> id = idIn(r.path);
    // A path that does not end in a number matches no entry and so ends in the 404 below.
    auto at = std::find_if(h->items.begin(), h->items.end(),
                           [&](const json& item) { return id && item.value("id", std::int64_t{-1}) == *id; });
    if (at == h->items.end()) return refused(404, "Not in your history");
    h->items.erase(at);
    return jsonAnswer({{"ok", true}});
  }));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- reviews

// The viewer's own review (and rating) of each title: what a PUT wrote stays until a DELETE.
struct Reviews {
  std::map<std::int64_t, json> mine;
  int issued = 0;
};

// A PUT changes just the keys it sends: a rating on its own leaves an earlier text in place. The
// account may be null, and the review then carries the name "You".
Answer reviewWrite(Reviews& s, const Account* account, const RecordedRequest& r) {
  const auto id = idIn(r.path);
  const auto body = objectBody(r);
  if (!id || !body) return refused(400, "Not a review");
  // Looking up a new title adds a null entry, which is how a first write is told from an edit
  // below.
  json& mine = s.mine[*id];
  if (mine.is_null()) {
    const json user = account ? account->user : json::object();
    // The first review written gets the id 900001. The name and Premium mark are copied now, so
    // later changes to the viewer's record do not reach it.
    mine = {{"id", 900000 + ++s.issued},
            {"name", user.value("name", "You")},
            {"username", user.value("username", "")},
            {"body", ""},
            {"rating", nullptr},
            {"score", 0},
            {"replyCount", 0},
            {"hasSpoilers", false},
            {"createdAt", isoTime(base::clock().wallMs())},
            {"premium", user.value("isPremium", false)}};
  } else {
    mine["editedAt"] = isoTime(base::clock().wallMs());
  }
  // The body is const here, so a key must be known to exist before it is read.
  for (const char* key : {"rating", "body", "hasSpoilers"})
    if (body->contains(key)) mine[key] = (*body)[key];
  return jsonAnswer({{"review", mine}});
}

void installReviews(FakeService& svc, std::shared_ptr<Reviews> s, std::shared_ptr<Account> account) {
  const std::string base = "/svc/api/reviews/content/";
  svc.on("GET", base + "*/me").handle(signedInOnly(account, [s](const RecordedRequest& r) {
    const auto id = idIn(r.path, "/me");
    // A title without a review, like a path without a number, answers a null review and not an
    // error.
    const auto it = id ? s->mine.find(*id) : s->mine.end();
    return jsonAnswer({{"review", it == s->mine.end() ? json() : it->second}, {"myVotes", json::object()}});
  }));
  svc.on("PUT", base + "*").handle(signedInOnly(account, [s, account](const RecordedRequest& r) {
    return reviewWrite(*s, account.get(), r);
  }));
  svc.on("DELETE", base + "*").handle(signedInOnly(account, [s](const RecordedRequest& r) {
    if (const auto id = idIn(r.path)) s->mine.erase(*id);
    return jsonAnswer({{"ok", true}});
  }));
}

}  // namespace

// Call it once the service exists, with the parsed state object. A missing section leaves its
// routes uninstalled, and the account has to be built before the sections that capture it.
void installStatefulRoutes(FakeService& svc, const nlohmann::json& state) {
  std::shared_ptr<Account> account;
  if (const auto a = state.find("account"); a != state.end()) {
    account = std::make_shared<Account>();
    // An account section must have an e-mail, a password and a user: at() throws without them. The
    // other accounts below fall back to empty values instead.
    account->email = a->at("email").get<std::string>();
    account->password = a->at("password").get<std::string>();
    account->user = a->at("user");
    for (const json& o : state.value("otherAccounts", json::array()))
      account->others.push_back({.email = o.value("email", ""),
                                 .password = o.value("password", ""),
                                 .token = o.value("token", ""),
                                 .user = o.value("user", json::object()),
                                 .newToRanking = o.value("newToRanking", json())});
    installAccount(svc, account);
  }
  if (const auto m = state.find("membership"); m != state.end()) installMembership(svc, *m, account);
  if (const auto p = state.find("watchProgress"); p != state.end()) installProgress(svc, progressFrom(*p), account);
  // The section's presence is enough; its content is not read. The same holds for "reviews" below.
  if (state.contains("imageHost")) installImageHost(svc);
  if (const auto t = state.find("telegramHistory"); t != state.end())
    installTelegramHistory(svc, telegramHistoryFrom(*t), account);
  if (const auto s = state.find("streams"); s != state.end()) {
    auto streams = std::make_shared<Streams>();
    streams->clips = s->value("clips", "/media/clips");
    installStreams(svc, streams, account);
  }
  if (state.contains("reviews")) installReviews(svc, std::make_shared<Reviews>(), account);
  if (const auto t = state.find("taste"); t != state.end()) installTasteRoutes(svc, *t);
  if (const auto g = state.find("guessGames"); g != state.end()) installGuessRoutes(svc, *g);
  // The detective routes also take titles from the guessing games' section, or an empty object
  // when the state has none.
  if (const auto d = state.find("detective"); d != state.end())
    installDetectiveRoutes(svc, *d, state.value("guessGames", json::object()).value("titles", json::object()));
  if (const auto b = state.find("browse"); b != state.end())
    installBrowseRoutes(svc, *b, state.value("collection", json::object()));
  if (const auto t = state.find("tvs"); t != state.end())
    installCastRoutes(svc, *t, [account](const RecordedRequest& r) { return !account || account->signedIn(r); });
  if (const auto p = state.find("parties"); p != state.end()) {
    // Without an account everyone is one viewer; with one, each account is told apart.
    PartyAsker asker = [account](const RecordedRequest& r) -> std::optional<json> {
      // An empty object means a viewer without a record, while none means nobody known is asking.
      // userOf accepts a bearer token too, so scripts can join parties as the other accounts.
      if (!account) return json::object();
      const json* user = account->userOf(r);
      return user ? std::optional<json>(*user) : std::nullopt;
    };
    // Both sets of routes get the same section and the same asker, so they tell viewers apart in
    // the same way.
    installPartyScreenRoutes(svc, *p, asker);
    installVoiceRoutes(svc, *p, asker);
  }
  if (const auto c = state.find("collection"); c != state.end()) {
    // The Me section adds the viewer's further lists, enough to page.
    json collection = *c;
    // Appended to the copy, since the state is const. If the collection has no lists, the first
    // push_back makes the array.
    if (const auto m = state.find("me"); m != state.end() && m->contains("lists"))
      for (const json& l : m->at("lists")) collection["lists"].push_back(l);
    installCollectionRoutes(svc, collection);
  }
  // The callback is handed the request that read the order as credited, and from it the account
  // finds whose record to change. Without an account it does nothing.
  if (const auto p = state.find("premium"); p != state.end())
    installPremiumRoutes(svc, *p, [account](const RecordedRequest& r) {
      if (account) account->becomePremium(r);
    });
  if (state.contains("premium")) installPlanOfferRoutes(svc);
  if (const auto r = state.find("recaps"); r != state.end()) installRecapRoutes(svc, *r);
  if (const auto f = state.find("familyPlan"); f != state.end()) installFamilyRoutes(svc, *f);
  if (const auto a = state.find("amharic"); a != state.end())
    installAmharicRoutes(svc, *a, state.value("collection", json::object()).value("titles", json::object()));
  if (const auto c = state.find("circles"); c != state.end()) {
    json circles = *c;
    // The state's other accounts are lent to the circles unless the section names its own.
    if (!circles.contains("otherAccounts")) circles["otherAccounts"] = state.value("otherAccounts", json::array());
    // This passes a copy of the viewer's record as it is now, so later profile changes are not
    // seen through it.
    installCircleRoutes(svc, circles, account ? account->user : json::object(),
                        [account](const RecordedRequest& r) { return !account || account->signedIn(r); });
  }
  // Installed only with an account, because both callbacks use it without a null check. The first
  // gives the token of a live session and none for an ended one; the second returns the stored
  // record itself, so writes to it show in get-session.
  if (const auto st = state.find("settings"); st != state.end() && account)
    installSettingsRoutes(
        svc, *st,
        [account](const RecordedRequest& r) {
          return account->signedIn(r) ? cookie(r, kSessionCookie) : std::nullopt;
        },
        [account]() -> json& { return account->user; });
  if (const auto m = state.find("me"); m != state.end())
    installMeRoutes(svc, *m, state.value("collection", json::object()).value("titles", json::object()),
                    [account](const RecordedRequest& r) { return !account || account->signedIn(r); });
  // The last callback reads the main account's record at each call. A missing "isPremium" counts
  // as no Premium here, the opposite of withoutPremium, and with no account everyone has it.
  if (const auto s = state.find("support"); s != state.end())
    installSupportRoutes(
        svc, *s, state.value("collection", json::object()).value("titles", json::object()),
        [account](const RecordedRequest& r) { return !account || account->signedIn(r); },
        [account] { return !account || account->user.value("isPremium", false); });
  // After the marks' routes, which it passes on to.
  if (account) installRankingNewcomers(svc, account);
}

}  // namespace bl::fake
