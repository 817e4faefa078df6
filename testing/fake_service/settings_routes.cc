#include "testing/fake_service/settings_routes.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace bl::fake {

namespace {

using nlohmann::json;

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

json bodyOf(const RecordedRequest& r) {
  json j = json::parse(r.body, nullptr, false);
  return j.is_object() ? j : json::object();
}

using SessionOf = std::function<std::optional<std::string>(const RecordedRequest&)>;

// Answers 401 unless the caller has a live session.
Route::Handler live(const SessionOf& sessionOf, std::function<Answer(const RecordedRequest&)> handler) {
  return [sessionOf, handler = std::move(handler)](const RecordedRequest& r) {
    if (!sessionOf(r)) return notSignedIn();
    return handler(r);
  };
}

}  // namespace

void installSettingsRoutes(FakeService& svc, const json& settings, SessionOf sessionOf) {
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
    if (bodyOf(r).value("newPassword", "").size() < 8) return jsonAnswer({{"message", "Too short"}}, 400);
    s->accounts.push_back({{"providerId", "credential"}});
    return jsonAnswer({{"status", true}});
  }));
  svc.on("POST", "/svc/api/auth/email-otp/request-password-reset").handle(live(sessionOf, [](const RecordedRequest&) {
    return jsonAnswer({{"success", true}});
  }));
  svc.on("POST", "/svc/api/auth/unlink-account").handle(live(sessionOf, [s](const RecordedRequest& r) {
    const std::string provider = bodyOf(r).value("providerId", "");
    if (provider != "google" || !s->has("credential")) return jsonAnswer({{"message", "Cannot unlink"}}, 400);
    json kept = json::array();
    for (const json& a : s->accounts)
      if (a.value("providerId", "") != provider) kept.push_back(a);
    s->accounts = std::move(kept);
    return jsonAnswer({{"status", true}});
  }));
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
