#pragma once
// The service client's test fixture: folders of the test's own and the fake
// service as BL_SERVICE_ORIGIN.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "core/api/cookie_jar.h"
#include "core/api/reachability.h"
#include "platform/keyring/keyring.h"
#include "platform/plugins/keyring/keyring_plugin.h"
#include "platform/prefs/prefs.h"
#include "testing/fake_service/fake_service.h"

namespace bl {

// Points a fresh service client at origin, with the data and cache folders under home.
inline void useServiceAt(const std::filesystem::path& home, const std::string& origin) {
  g_setenv("XDG_DATA_HOME", (home / "data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
  g_setenv("BL_SERVICE_ORIGIN", origin.c_str(), TRUE);
  ApiClient::resetForTest();
  CookieJar::resetForTest();
  CatalogueCache::resetForTest();
  Reachability::instance().resetForTest();
}

inline void useFakeService(const std::filesystem::path& home, const fake::FakeService& svc) {
  useServiceAt(home, svc.origin());
}

class ApiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test process has folders of its own (GLib reads these once).
    home = std::filesystem::temp_directory_path() / ("bl-api-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    useFakeService(home, svc);
  }
  void TearDown() override {
    ApiClient::resetForTest();
    // The stores opened in this test's folders go with them, so the next case reads its own.
    platform::Prefs::closeAll();
    std::filesystem::remove_all(home);
  }

  // Runs the loop until no exchange with the service is under way; a fake clock on
  // show moves on meanwhile, so back-offs and time limits end. Tests whose screens
  // leave exchanges under way call it before their own teardown: a task cut off
  // mid-flight is a leak, and one resumed after its owners went is worse.
  static bool settleExchanges() {
    auto* fake = dynamic_cast<base::FakeClock*>(&base::clock());
    for (int step = 0; step < 500; ++step) {
      if (base::runUntil([] { return ApiClient::exchangesUnderWay() == 0; }, fake ? 10 : 5000)) return true;
      if (fake) fake->advance(100);
    }
    return false;
  }

  // Runs the loop (real time only, the clock stays) until every exchange has ended: the event a
  // check that nothing came of an answer waits for, rather than a set while.
  static bool exchangesEnd(std::int64_t ms = 5000) {
    return base::runUntil([] { return ApiClient::exchangesUnderWay() == 0; }, ms);
  }

  // Runs the loop until n requests of that route reached the service.
  bool reached(const char* method, const char* path, std::size_t n) {
    return base::runUntil([&] { return svc.requests(method, path).size() >= n; }, 5000);
  }

  // The real loop runs until the client has armed its back-off of that length.
  static bool retryArmed(base::FakeClock& clock, std::int64_t ms) {
    return base::runUntil([&] { return clock.nextDueIn() == ms; }, 5000);
  }

  std::filesystem::path home;
  fake::FakeService svc;
};

// The fixture plus the real keyring through its plug-in, with the session
// cookies' entry empty before and after (tests using it take the "keyring" lock).
class KeyringApiTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    ui::PluginRegistry::instance().clear();
    BlPluginRegistrar* registrar = bl_plugin_registrar_new("keyring");
    bl_keyring_plugin_register_with_registrar(registrar);
    g_object_unref(registrar);
    removeCookieEntry();
  }
  void TearDown() override {
    base::runUntil(CookieJar::instance().idle());
    removeCookieEntry();
    ui::PluginRegistry::instance().clear();
    ApiClientTest::TearDown();
  }
  static void removeCookieEntry() { base::runUntil(platform::findKeyring()->remove(CookieJar::kEntry)); }
};

}  // namespace bl
