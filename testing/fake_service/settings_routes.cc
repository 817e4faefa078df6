/*
 * Plays the account's settings pages: sign-in methods, sessions, profile, portrait, Telegram link,
 * e-mail change, deletion and an import job. installSettingsRoutes fills two state objects from
 * the seed, and the handlers share them through shared pointers, so a write by one route shows in
 * the next read by another. Nearly all handlers are wrapped by live(), which turns away a caller
 * without a session before the handler runs. The viewer's own record lives with the caller and is
 * reached through the user callback at each request. The flows with several steps keep the step
 * reached in the shared state.
 */
#include "testing/fake_service/settings_routes.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace bl::fake {

namespace {

using nlohmann::json;

// Copied from the seed and changed by the routes. googleEmail stays null when the seed has none,
// and account-info then answers a null e-mail.
struct Settings {
  json accounts = json::array();
  json googleEmail;
  json others = json::array();

  bool has(const std::string& provider) const {
    return std::any_of(accounts.begin(), accounts.end(),
                       [&](const json& a) { return a.value("providerId", "") == provider; });
  }
};

Answer notSignedIn() { return jsonAnswer({{"message", "Sign in first"}}, 401); }

// A body that does not parse, or is not an object, becomes {}. Handlers can then call value() with
// a default, which throws on anything but an object.
json bodyOf(const RecordedRequest& r) {
  json j = json::parse(r.body, nullptr, false);
  return j.is_object() ? j : json::object();
}

using SessionOf = std::function<std::optional<std::string>(const RecordedRequest&)>;

// Answers 401 unless the caller has a live session.
Route::Handler live(const SessionOf& sessionOf, std::function<Answer(const RecordedRequest&)> handler) {
  // Both functions are held by the returned handler, since it runs long after the install call has
  // returned.
  return [sessionOf, handler = std::move(handler)](const RecordedRequest& r) {
    if (!sessionOf(r)) return notSignedIn();
    return handler(r);
  };
}

}  // namespace

// What the account's other settings keep: the Telegram link, the codes of the
// e-mail change and the deletion, the uploaded portrait and the import job.
struct AccountExtras {
  // The same code is accepted by both checks of the e-mail change and by the deletion; starting a
  // flow does not change it.
  std::string code;
  json taken = json::array();
  std::string telegram = "none";  // none, pending, linked
  std::string telegramName;
  std::string avatar, avatarType;
  // Counts uploads so that each one gets a new address: /media/avatar/1, then /media/avatar/2.
  int avatars = 0;
  std::optional<std::string> newEmail;
  bool currentVerified = false;
  json job;  // the import job, null before one starts
};

// Cuts one field's content out of a multipart body: from the blank line that ends the part's
// headers to the next line break followed by two dashes. A missing field, blank line or end gives
// an empty string.
std::string partBytes(const std::string& body, const std::string& field) {
  const std::size_t at = body.find("name=\"" + field + "\"");
  if (at == std::string::npos) return {};
  const std::size_t start = body.find("\r\n\r\n", at);
  // A missing blank line is carried on as npos, so that the search does not start from npos + 4.
  // The 4 is the length of the blank line's two CRLFs.
  const std::size_t end = start == std::string::npos ? start : body.find("\r\n--", start + 4);
  if (end == std::string::npos) return {};
  return body.substr(start + 4, end - start - 4);
}

void installAccountExtras(FakeService& svc, const json& settings, const SessionOf& sessionOf,
                          std::function<json&()> user) {
  auto x = std::make_shared<AccountExtras>();
  x->code = settings.value("accountCode", "246810");
  x->taken = settings.value("takenUsernames", json::array());
  const bool telegramOffered = settings.value("telegramOffered", true);

  svc.on("POST", "/svc/api/auth/update-user").handle(live(sessionOf, [user](const RecordedRequest& r) {
    const json body = bodyOf(r);
    // Each key sent is written over the record as it is, with no check, and keys the record lacks
    // are added.
    for (auto it = body.begin(); it != body.end(); ++it) user()[it.key()] = it.value();
    return jsonAnswer({{"status", true}});
  }));
  svc.on("POST", "/svc/api/auth/is-username-available").handle(live(sessionOf, [x](const RecordedRequest& r) {
    const std::string name = bodyOf(r).value("username", "");
    const bool taken = std::find(x->taken.begin(), x->taken.end(), name) != x->taken.end();
    return jsonAnswer({{"available", !taken}});
  }));
  svc.on("POST", "/svc/api/profile/avatar").handle(live(sessionOf, [x](const RecordedRequest& r) {
    x->avatar = partBytes(r.body, "file");
    if (x->avatar.empty()) return jsonAnswer({{"message", "No file"}}, 400);
    x->avatarType = r.body.find("image/png") != std::string::npos ? "image/png" : "image/jpeg";
    // The Host header carries the port the caller used, so the address leads back to this server.
    const std::string host = r.header("host").value_or("127.0.0.1");
    return jsonAnswer({{"url", "http://" + host + "/media/avatar/" + std::to_string(++x->avatars)}});
  }));
  // Read without a session, unlike the upload. The number in the path is not looked at: each
  // address answers the latest picture.
  svc.on("GET", "/media/avatar/*").handle([x](const RecordedRequest&) {
    if (x->avatar.empty()) return jsonAnswer({{"message", "No picture"}}, 404);
    Answer a;
    a.body = x->avatar;
    a.headers.push_back({"content-type", x->avatarType});
    return a;
  });

  // Builds the status from the link's state at each call. A linked account shows telegramUsername;
  // a pending one shows claimedUsername and the link to open instead.
  auto telegramStatus = [x, telegramOffered] {
    json s = {{"available", telegramOffered}, {"linked", x->telegram == "linked"},
              {"pending", x->telegram == "pending"}};
    if (x->telegram == "linked") s["telegramUsername"] = x->telegramName;
    if (x->telegram == "pending") {
      s["claimedUsername"] = x->telegramName;
      s["deepLink"] = "https://t.me/brisalune_demo_bot?start=demo";
    }
    return s;
  };
  svc.on("GET", "/svc/api/me/telegram").handle(live(sessionOf, [telegramStatus](const RecordedRequest&) {
    return jsonAnswer(telegramStatus());
  }));
  svc.on("POST", "/svc/api/me/telegram/bind").handle(live(sessionOf, [x](const RecordedRequest& r) {
    std::string handle = bodyOf(r).value("handle", "");
    if (handle.empty()) return jsonAnswer({{"message", "A handle is needed"}}, 400);
    // "@abel" is kept as "abel". The empty check above must come first, as front() needs a
    // character.
    if (handle.front() == '@') handle.erase(0, 1);
    x->telegramName = handle;
    // Binding again while linked goes back to pending, so the new name has to be claimed too.
    x->telegram = "pending";
    return jsonAnswer({{"status", true}});
  }));
  // The bot was started once the viewer asks again.
  svc.on("POST", "/svc/api/me/telegram/claim").handle(live(sessionOf, [x, telegramStatus](const RecordedRequest&) {
    if (x->telegram == "pending") x->telegram = "linked";
    return jsonAnswer({{"status", telegramStatus()}});
  }));
  svc.on("DELETE", "/svc/api/me/telegram").handle(live(sessionOf, [x](const RecordedRequest&) {
    x->telegram = "none";
    return jsonAnswer({{"status", true}});
  }));

  auto codeOk = [x](const RecordedRequest& r) { return bodyOf(r).value("otp", "") == x->code; };
  auto wrong = [] { return jsonAnswer({{"message", "That code is not right"}}, 400); };
  svc.on("POST", "/svc/api/account/email-change/start").handle(live(sessionOf, [x](const RecordedRequest&) {
    // Starting over forgets an earlier check and address, so the steps must be taken again in
    // order.
    x->currentVerified = false;
    x->newEmail.reset();
    return jsonAnswer({{"sent", true}});
  }));
  svc.on("POST", "/svc/api/account/email-change/verify-current")
      .handle(live(sessionOf, [x, codeOk, wrong](const RecordedRequest& r) {
        if (!codeOk(r)) return wrong();
        x->currentVerified = true;
        return jsonAnswer({{"ok", true}});
      }));
  svc.on("POST", "/svc/api/account/email-change/request-new").handle(live(sessionOf, [x](const RecordedRequest& r) {
    const std::string email = bodyOf(r).value("email", "");
    // Refused until verify-current has accepted the code. The address itself needs no more than an
    // "@" somewhere.
    if (!x->currentVerified || email.find('@') == std::string::npos)
      return jsonAnswer({{"message", "That address cannot be used"}}, 400);
    x->newEmail = email;
    return jsonAnswer({{"sent", true}});
  }));
  svc.on("POST", "/svc/api/account/email-change/confirm")
      .handle(live(sessionOf, [x, codeOk, wrong, user](const RecordedRequest& r) {
        // Without a requested address even the right code is refused, which also keeps the
        // dereferences below valid.
        if (!x->newEmail || !codeOk(r)) return wrong();
        user()["email"] = *x->newEmail;
        return jsonAnswer({{"email", *x->newEmail}});
      }));
  svc.on("POST", "/svc/api/account/delete/start").handle(live(sessionOf, [](const RecordedRequest&) {
    return jsonAnswer({{"sent", true}});
  }));
  svc.on("POST", "/svc/api/account/delete/confirm").handle(live(sessionOf, [codeOk, wrong](const RecordedRequest& r) {
    if (!codeOk(r)) return wrong();
    return jsonAnswer({{"deleted", true}});
  }));

  // An import job moves a third of the way at each look, then completes.
  svc.on("GET", "/svc/api/imports/letterboxd/latest").handle(live(sessionOf, [x](const RecordedRequest&) {
    return jsonAnswer({{"job", x->job}});
  }));
  svc.on("POST", "/svc/api/imports/letterboxd/").handle(live(sessionOf, [x](const RecordedRequest& r) {
    if (r.body.find("name=\"file\"") == std::string::npos) return jsonAnswer({{"message", "No file"}}, 400);
    // An upload replaces the job before it, even one still running, and counts from zero. The id
    // is fixed because the status route below is installed for that very path.
    x->job = {{"id", "demo-import-1"}, {"state", "queued"}, {"totalItems", 30}, {"processedItems", 0},
              {"importedItems", 0}, {"addedNow", 0}, {"pendingMatch", 0}, {"unmatchedCount", 0}};
    return jsonAnswer({{"job", x->job}});
  }));
  svc.on("GET", "/svc/api/imports/letterboxd/demo-import-1").handle(live(sessionOf, [x](const RecordedRequest&) {
    if (x->job.is_null()) return jsonAnswer({{"job", nullptr}});
    json& j = x->job;
    if (j["state"] != "completed") {
      // Three looks give 10, 20 and 30 processed, with 8, 16 and 24 added, as two of each ten stay
      // unmatched. The third completes the job with 24 imported and 6 unmatched, the 30 in all;
      // later looks change nothing.
      const int done = std::min(30, j["processedItems"].get<int>() + 10);
      j["processedItems"] = done;
      j["addedNow"] = done - 2 * (done / 10);
      j["state"] = done >= 30 ? "completed" : "processing";
      if (done >= 30) {
        j["importedItems"] = 24;
        j["unmatchedCount"] = 6;
      }
    }
    return jsonAnswer({{"job", j}});
  }));
}

void installSettingsRoutes(FakeService& svc, const json& settings, SessionOf sessionOf, std::function<json&()> user) {
  // The user callback can be moved because the routes below do not need it; sessionOf is still
  // used by them.
  installAccountExtras(svc, settings, sessionOf, std::move(user));
  auto s = std::make_shared<Settings>();
  s->accounts = settings.value("accounts", json::array());
  s->googleEmail = settings.value("googleEmail", json());
  s->others = settings.value("otherSessions", json::array());

  svc.on("GET", "/svc/api/auth/list-accounts").handle(live(sessionOf, [s](const RecordedRequest&) {
    return jsonAnswer(s->accounts);
  }));
  svc.on("POST", "/svc/api/auth/account-info").handle(live(sessionOf, [s](const RecordedRequest&) {
    return jsonAnswer({{"user", {{"email", s->googleEmail}}}});
  }));
  svc.on("POST", "/svc/api/auth-helper/set-password").handle(live(sessionOf, [s](const RecordedRequest& r) {
    if (s->has("credential")) return jsonAnswer({{"message", "A password is set already"}}, 409);
    // A missing newPassword counts as "", so it is refused here as well.
    if (bodyOf(r).value("newPassword", "").size() < 8) return jsonAnswer({{"message", "Too short"}}, 400);
    s->accounts.push_back({{"providerId", "credential"}});
    return jsonAnswer({{"status", true}});
  }));
  svc.on("POST", "/svc/api/auth/email-otp/request-password-reset").handle(live(sessionOf, [](const RecordedRequest&) {
    return jsonAnswer({{"success", true}});
  }));
  svc.on("POST", "/svc/api/auth/unlink-account").handle(live(sessionOf, [s](const RecordedRequest& r) {
    const std::string provider = bodyOf(r).value("providerId", "");
    // Asking for a password first means unlinking cannot take away the last way to sign in.
    if (provider != "google" || !s->has("credential")) return jsonAnswer({{"message", "Cannot unlink"}}, 400);
    json kept = json::array();
    for (const json& a : s->accounts)
      if (a.value("providerId", "") != provider) kept.push_back(a);
    s->accounts = std::move(kept);
    return jsonAnswer({{"status", true}});
  }));
  // Not wrapped by live(), because the handler needs the token itself for the first entry.
  svc.on("GET", "/svc/api/auth/list-sessions").handle([s, sessionOf](const RecordedRequest& r) {
    const auto token = sessionOf(r);
    if (!token) return notSignedIn();
    json list = json::array({{{"token", *token},
                              {"userAgent", r.header("user-agent").value_or("")},
                              {"ipAddress", "127.0.0.1"}}});
    for (const json& o : s->others) list.push_back(o);
    return jsonAnswer(list);
  });
  svc.on("POST", "/svc/api/auth/revoke-session").handle(live(sessionOf, [s](const RecordedRequest& r) {
    const std::string token = bodyOf(r).value("token", "");
    json kept = json::array();
    // Looks through the other sessions alone: the caller's own token, or an unknown one, removes
    // nothing and is still answered with success.
    for (const json& o : s->others)
      if (o.value("token", "") != token) kept.push_back(o);
    s->others = std::move(kept);
    return jsonAnswer({{"status", true}});
  }));
  svc.on("POST", "/svc/api/auth/revoke-other-sessions").handle(live(sessionOf, [s](const RecordedRequest&) {
    s->others = json::array();
    return jsonAnswer({{"status", true}});
  }));
}

}  // namespace bl::fake
