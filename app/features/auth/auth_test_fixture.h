#pragma once
// Sign-in tests: the fake service, the real keyring of the test session and a
// fresh sign-in state.

#include <gtest/gtest.h>

#include "app_wiring.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/api/cookie_jar.h"
#include "core/storage/app_storage.h"
#include "features/auth/auth_service.h"
#include "features/home/data/continue_watching.h"
#include "platform/keyring/keyring.h"
#include "platform/plugins/keyring/keyring_plugin.h"
#include "platform/prefs/prefs.h"

namespace bl {

class AuthTest : public KeyringApiTest {
 protected:
  void SetUp() override {
    KeyringApiTest::SetUp();
    AuthService::resetForTest();
    // The program's wiring: a forgotten reader and a sign-out wipe the watch progress.
    wireApp();
    AuthService::launchUpdateCheck.reset();  // these tests count every request
  }
  void TearDown() override {
    unwireAppForTest();
    AuthService::resetForTest();
    base::runUntil(CookieJar::instance().idle());
    platform::Prefs::closeAll();
    KeyringApiTest::TearDown();
  }

  std::optional<std::string> keyringEntry() { return base::runUntil(platform::findKeyring()->read(CookieJar::kEntry)); }

  // The service signs "id" in with a session cookie.
  void serveSignIn(const std::string& id, const std::string& token = "t1") {
    svc.on("POST", "/svc/api/auth/sign-in/email")
        .header("Set-Cookie", "bl.session_token=" + token + "; Path=/")
        .json({{"user", {{"id", id}, {"name", "viewer " + id}, {"email", id + "@example.com"}}}});
  }
  void serveSession(const std::string& id) {
    svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"id", "s"}}}, {"user", {{"id", id}}}});
  }

  static AuthService& auth() { return AuthService::instance(); }
};

}  // namespace bl
