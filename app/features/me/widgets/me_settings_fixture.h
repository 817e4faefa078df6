/*
 * Supplies JSON builders and a fixture that runs the settings tab against canned answers. SetUp
 * registers a default answer for each route it names, and a test can replace the sign-in methods
 * or the session list before mount() puts up a fresh tab. The other helpers then wait on the
 * tester, look for text, reach the tab's state or count the requests the fake service received.
 * Answers meant for the tab's first requests have to be in place before mount().
 */
#pragma once
// The settings tab's test bench: the tab under a navigator and a snack-bar
// host, against the fake service on the fake clock, signed in as "v1".

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "features/me/widgets/me_settings.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {

using base::Json;

inline Json account(const char* provider, std::optional<const char*> id = std::nullopt) {
  Json a = {{"providerId", provider}};
  // Without an id the key is left out altogether, not set to null.
  if (id) a["accountId"] = *id;
  return a;
}

inline Json session(const char* token, const char* agent, const char* updated) {
  return {{"token", token}, {"userAgent", agent}, {"updatedAt", updated}, {"ipAddress", "10.0.0.1"}};
}

inline constexpr const char* kFirefox = "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0";
inline constexpr const char* kPhone = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Version/17.0 Safari/604.1";

class MeSettingsTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    // Both are reset before and after each test, since their state lives outside the fixture and
    // would carry over.
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    // The catch-all comes before the named routes, so a request that none of them covers gets a
    // 404 with a message.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    methods(Json::array({account("google", "g1"), account("credential")}));
    svc.on("POST", "/svc/api/auth/account-info").json({{"user", {{"email", "me@gmail.com"}}}});
    svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"token", "mine"}}}});
    // The token "mine" matches the one get-session returns, which makes the first entry the
    // current session and "phone" another one.
    sessions(Json::array({session("mine", kFirefox, "2026-12-27T10:00:00Z"),
                          session("phone", kPhone, "2026-12-20T10:00:00Z")}));
    for (const char* p : {"/svc/api/auth/revoke-session", "/svc/api/auth/revoke-other-sessions",
                          "/svc/api/auth/unlink-account", "/svc/api/auth/sign-out",
                          "/svc/api/auth/email-otp/request-password-reset"})
      svc.on("POST", p).json(Json::object());
  }
  // The order matters: the tab is unmounted first, then held answers are released and left to
  // settle, and only then are the stores reset. Resetting earlier would let a late answer write
  // into a store that was already cleared.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    HomeDataTest::TearDown();
  }
  void methods(Json answer) { svc.on("GET", "/svc/api/auth/list-accounts").json(std::move(answer)); }
  void sessions(Json answer) { svc.on("GET", "/svc/api/auth/list-sessions").json(std::move(answer)); }
  void mount(double width = 1280) {
    // A fresh tab each time, as when the Me screen shows it anew.
    t.mount(ui::Nothing());
    t.pump();
    t.setWindow({width, 2000});
    AuthUser user{.id = "v1", .name = "Viewer", .email = "me@example.com", .createdAt = "2021-03-04T10:00:00Z"};
    // The same user goes to AuthService and to the tab, so both agree on who is signed in, and it
    // is set before the tab is built.
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                       .initialRoutes = {ui::pageRoute({.builder = [user](ui::Context&) {
                         return ui::ScrollView({.padding = ui::Insets::all(20)}, ui::make<MeSettingsTab>(user));
                       }})}}))));
    t.pump();
  }
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  MeSettingsTabState& tab() { return t.state<MeSettingsTabState>(ui::find::byType<MeSettingsTab>()); }
  std::size_t asked(std::string_view method, std::string_view path) const { return svc.requests(method, path).size(); }

  ui::Tester t{{.size = {1280, 2000}}};
};

}  // namespace bl
