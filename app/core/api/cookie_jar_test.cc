// The cookie jar through the real Secret Service of the test session.
#include "core/api/cookie_jar.h"

#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "platform/keyring/keyring.h"
#include "platform/plugins/keyring/keyring_plugin.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;

class CookieJarTest : public KeyringApiTest {
 protected:
  // Blocks until the keyring read has ended. None means there is no entry at all, while an empty
  // object means an entry without cookies; text that is not JSON throws instead of passing for
  // either.
  std::optional<Json> stored() {
    auto text = base::runUntil(platform::findKeyring()->read(CookieJar::kEntry));
    if (!text) return std::nullopt;
    return base::parseJsonOrThrow(*text);
  }
};

TEST_F(CookieJarTest, KeptInTheKeyringSentOnAndReadBackAfterARestart) {
  svc.on("POST", "/svc/api/auth/login").header("Set-Cookie", "__Secure-bl.session_token=t1; Max-Age=3600; Path=/");
  svc.on("GET", "/svc/api/me").json(Json::object());
  base::runUntil(api().postJson("/api/auth/login", Json{{"email", "a@b.c"}}, false));
  // The answer to the login does not wait for the keyring write it queued, so the queue has to
  // drain before the entry is read.
  base::runUntil(CookieJar::instance().idle());
  auto rec = stored();
  ASSERT_TRUE(rec);
  ASSERT_TRUE(rec->contains("__Secure-bl.session_token"));
  const auto& c = (*rec)["__Secure-bl.session_token"];
  EXPECT_EQ(c["value"], "t1");
  const std::int64_t expires = c["expires"].get<std::int64_t>();
  // g_get_real_time gives microseconds, hence the division by 1000. Max-Age=3600 is 3,600,000 ms
  // from the moment of the answer; the 5,000 ms allow for the time spent since then.
  EXPECT_NEAR(double(expires - g_get_real_time() / 1000), 3'600'000.0, 5'000.0);

  base::runUntil(api().getJson("/api/me", {.retry = false}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/me").at(0).header("cookie"), "__Secure-bl.session_token=t1");

  // A restart reads them back.
  CookieJar::resetForTest();
  // The new instance is empty until load(), which shows that the value checked afterwards comes
  // from the keyring and not from memory.
  EXPECT_FALSE(CookieJar::instance().header());
  base::runUntil(CookieJar::instance().load());
  EXPECT_EQ(CookieJar::instance().header(), "__Secure-bl.session_token=t1");
}

TEST_F(CookieJarTest, MaxAgeZeroRemovesAndLateAnswersSetNothing) {
  svc.on("GET", "/svc/api/a").header("Set-Cookie", "bl.session_token=t1; Path=/").json(Json::object());
  svc.on("GET", "/svc/api/b").header("Set-Cookie", "bl.session_token=gone; Max-Age=0").json(Json::object());
  base::runUntil(api().getJson("/api/a", {.retry = false}));
  EXPECT_EQ(CookieJar::instance().sessionToken(), "bl.session_token=t1");
  const auto generation = CookieJar::instance().sessionGeneration();
  base::runUntil(api().getJson("/api/b", {.retry = false}));
  EXPECT_FALSE(CookieJar::instance().header());
  base::runUntil(CookieJar::instance().idle());
  // Removing the last cookie leaves an entry holding an empty object, whereas clear() further down
  // removes the entry itself.
  EXPECT_EQ(stored(), Json::object());
  EXPECT_EQ(CookieJar::instance().sessionGeneration(), generation);  // a removal is not a new session

  // An answer that arrives after a sign-out sets nothing.
  auto& held = svc.on("GET", "/svc/api/late").header("Set-Cookie", "bl.session_token=t2").json(Json::object()).hold();
  auto late = api().getJson("/api/late", {.retry = false});
  // The request has to be at the service before clear() runs, and its answer is released after it;
  // in another order the answer would not be a late one.
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  base::runUntil(CookieJar::instance().clear());
  held.release();
  base::runUntil(late);
  EXPECT_FALSE(CookieJar::instance().header());
  EXPECT_FALSE(stored());
}

TEST_F(CookieJarTest, OldPreferenceIsMigratedAndRemoved) {
  auto prefs = AppStorage::prefs();
  ASSERT_TRUE(prefs);
  // The old format maps a name straight to its value; after the migration the value sits in an
  // object under "value".
  prefs->setString(CookieJar::kLegacyPreference, R"({"bl.session_token":"old"})");
  base::runUntil(CookieJar::instance().load());
  EXPECT_EQ(CookieJar::instance().header(), "bl.session_token=old");
  EXPECT_FALSE(prefs->containsKey(CookieJar::kLegacyPreference));
  EXPECT_EQ((*stored())["bl.session_token"]["value"], "old");
}

TEST_F(CookieJarTest, AdoptStripsWhatACookieCannotCarry) {
  EXPECT_TRUE(base::runUntil(CookieJar::instance().adopt("bl.session_token", "ab;c")));
  EXPECT_EQ(CookieJar::instance().header(), "bl.session_token=abc");
  // Every character of this value is stripped, so nothing is left to adopt and the answer is
  // false, as it is for an empty name.
  EXPECT_FALSE(base::runUntil(CookieJar::instance().adopt("x", ";;,")));
  EXPECT_FALSE(base::runUntil(CookieJar::instance().adopt("", "v")));
}

}  // namespace
}  // namespace bl
