// The sign-in methods and sessions calls against the fake service, and the
// session labels as tables under fixed clocks and zones.
#include "features/me/data/settings_api.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "features/content/data/content_test_fixture.h"
#include "features/me/data/me_test_fixture.h"

namespace bl {
namespace {

using nlohmann::json;

// Adds nothing to the shared fixture but gives these tests their own suite name.
class SettingsApiTest : public ContentDataTest {};

// The first case mixes both provider keys, both "data" wrappers and a numeric id. The others leave
// out the id, so nothing may be asked, or answer with a text that is no address.
TEST_F(SettingsApiTest, MethodsReadTheGoogleAddressOnlyWhenItIsOne) {
  struct Case {
    const char* name;
    json accounts;
    json info;
    bool asksInfo;
    std::optional<std::string> email;
  } cases[] = {
      {"data wrapper and address", {{"data", json::array({{{"providerId", "google"}, {"accountId", 7}},
                                                          {{"provider", "credential"}}})}},
       {{"data", {{"user", {{"email", "a@b.c"}}}}}}, true, "a@b.c"},
      {"no account id", json::array({{{"providerId", "google"}}}), json::object(), false, std::nullopt},
      {"address without @", json::array({{{"providerId", "google"}, {"accountId", "g1"}}}),
       {{"user", {{"email", "nobody"}}}}, true, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The requests are counted per case, so what an earlier case asked must not be carried over.
    svc.reset();
    svc.on("GET", "/svc/api/auth/list-accounts").json(k.accounts);
    // Routed even for the case that must not ask, so a stray request would show up in the count
    // and not as a swallowed failure.
    svc.on("POST", "/svc/api/auth/account-info").json(k.info);
    const SignInMethods m = base::runUntil(fetchSignInMethods());
    EXPECT_TRUE(m.hasGoogle());
    EXPECT_EQ(m.email, k.email);
    // ASSERT and not EXPECT, because asked[0] is read below and must exist.
    const auto asked = svc.requests("POST", "/svc/api/auth/account-info");
    ASSERT_EQ(asked.size(), k.asksInfo ? 1u : 0u);
    // A numeric id goes as text.
    if (k.asksInfo) {
      // The account id 7 from the listing has to leave as "7".
      EXPECT_TRUE(json::parse(asked[0].body)["accountId"].is_string());
    }
  }
  // A failed address read leaves the methods; an object whose "data" is null is not a list.
  svc.reset();
  svc.on("GET", "/svc/api/auth/list-accounts").json(json::array({{{"providerId", "google"}, {"accountId", "g"}},
                                                                 {{"providerId", "credential"}}}));
  // The error is swallowed inside fetchSignInMethods, so the password account is still seen and
  // just the address is missing.
  svc.on("POST", "/svc/api/auth/account-info").status(500).json({{"message", "down"}});
  const SignInMethods m = base::runUntil(fetchSignInMethods());
  EXPECT_TRUE(m.hasPassword());
  EXPECT_FALSE(m.email);
  svc.on("GET", "/svc/api/auth/list-accounts").json({{"data", nullptr}});
  EXPECT_THROW(base::runUntil(fetchSignInMethods()), base::JsonTypeError);
}

// Runs the calls that change something and compares the bodies that reached the service. The
// refused password call is included: its request is recorded although it ended in an error.
TEST_F(SettingsApiTest, ChangesSendTheirBodiesAndPassTheStatusThrough) {
  svc.on("POST", "/svc/api/auth-helper/set-password").status(409).json({{"message", "exists"}});
  try {
    base::runUntil(setInitialPassword("hunter22"));
    // Reached only if the call returns normally. An exception of another type is not caught here
    // and fails the test as well.
    FAIL() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.status(), 409);
  }
  svc.on("POST", "/svc/api/auth/unlink-account").json(json::object());
  svc.on("POST", "/svc/api/auth/email-otp/request-password-reset").json(json::object());
  svc.on("POST", "/svc/api/auth/revoke-other-sessions").json(json::object());
  base::runUntil(unlinkAccount());
  base::runUntil(requestPasswordSetup("me@x.y"));
  base::runUntil(revokeOtherSessions());
  EXPECT_EQ(json::parse(svc.requests("POST", "/svc/api/auth-helper/set-password")[0].body),
            json({{"newPassword", "hunter22"}}));
  EXPECT_EQ(json::parse(svc.requests("POST", "/svc/api/auth/unlink-account")[0].body), json({{"providerId", "google"}}));
  EXPECT_EQ(json::parse(svc.requests("POST", "/svc/api/auth/email-otp/request-password-reset")[0].body),
            json({{"email", "me@x.y"}}));
  // This call sends no body, so just its count is checked.
  EXPECT_EQ(svc.requests("POST", "/svc/api/auth/revoke-other-sessions").size(), 1u);
}

// One listing entry as the service would send it. An absent time leaves its key out instead of
// sending null, and the fixed agent keeps the entries alike except for token and times.
json session(const char* token, std::optional<const char*> updated, std::optional<const char*> expires = {}) {
  json s = {{"token", token}, {"userAgent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0"}};
  if (updated) s["updatedAt"] = *updated;
  if (expires) s["expiresAt"] = *expires;
  return s;
}

// Eight entries go in and five come out: the empty token, the expired "gone" and the bare number 5
// are dropped. "mine" has the oldest time of those that carry one, so its first place can come
// just from being the current session.
TEST_F(SettingsApiTest, SessionsPutThisDeviceFirstThenTheLatestAndDropDeadOnes) {
  svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"token", "mine"}}}});
  // "gone" ended on 2 January 2000, so it counts as expired under any clock set later than that.
  // Its recent update must not save it.
  svc.on("GET", "/svc/api/auth/list-sessions")
      .json(json::array({session("old", "2026-01-01T10:00:00Z"), session("none1", std::nullopt),
                         session("mine", "2025-01-01T10:00:00Z"), session("", "2026-12-01T10:00:00Z"),
                         session("gone", "2026-12-01T10:00:00Z", "2000-01-02T00:00:00Z"),
                         session("new", "2026-12-20T10:00:00Z"), session("none2", std::nullopt), 5}));
  const auto list = base::runUntil(fetchSessions());
  std::vector<std::string> order;
  for (const auto& s : list) order.push_back(s.token);
  ASSERT_EQ(order.size(), 5u);
  // The two sessions without times fill the last two places; their order between themselves is not
  // checked here.
  EXPECT_EQ((std::vector<std::string>(order.begin(), order.begin() + 3)), (std::vector<std::string>{"mine", "new", "old"}));
  EXPECT_TRUE(list[0].isCurrent);
  // The instant 0 has no effect, since the current session is answered before any time is
  // compared.
  EXPECT_EQ(list[0].lastActiveLabel(0), "Active now");
  // Without a readable current token nothing is this device's.
  svc.on("GET", "/svc/api/auth/get-session").status(401).json(json::object());
  // The 401 makes the token read end in none, and the listing must still arrive.
  for (const auto& s : base::runUntil(fetchSessions())) EXPECT_FALSE(s.isCurrent);
}

// Milliseconds for an ISO text, with UTC assumed when it names no zone; fractions of a second are
// dropped. The text must be valid, as the parsed date is used without a check.
std::int64_t at(const char* iso) {
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* d = g_date_time_new_from_iso8601(iso, utc);
  const std::int64_t ms = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  g_time_zone_unref(utc);
  return ms;
}

// The first two Linux agents differ in the Chrome version alone: four numbers mean the browser,
// two mean the app. The iPhone agent has no Chrome in it, so it falls through to Safari, and its
// device is found by the word iPhone.
TEST(SessionLabels, AgentsNameTheirBrowserAndDevice) {
  struct Case {
    std::optional<std::string> agent;
    const char* label;
  } cases[] = {
      {std::nullopt, "Unknown on Unknown"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0.6099.109 Safari/537.36", "Chrome on Desktop"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36", "Brisalune app on Linux"},
      {"Mozilla/5.0 (Linux; Android 14) Chrome/120.0 Mobile Safari/537.36", "Brisalune app on Android"},
      {"Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36", "Brisalune app on Windows"},
      {"Mozilla/5.0 (Windows NT 10.0) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0", "Edge on Desktop"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Version/17.0 Safari/604.1", "Safari on Mobile"},
      {"curl/8.0", "Unknown on Desktop"},
  };
  for (const Case& k : cases) {
    AuthSession s{.token = "t", .userAgent = k.agent};
    EXPECT_EQ(s.label(), k.label) << k.agent.value_or("(none)");
  }
}

// Covers both sides of midnight, a time ahead of now and zones that change their clocks. In the
// New York row the local times are 31 October 23:00 and 1 November 23:30, so 25.5 hours have
// passed but the dates are one day apart.
TEST(SessionLabels, DaysAreLocalCalendarDaysAcrossDaylightSaving) {
  struct Case {
    const char* zone;
    const char* active;
    const char* now;
    const char* label;
  } cases[] = {
      {"UTC", "2026-03-05T23:59:00Z", "2026-03-06T00:01:00Z", "Active yesterday"},
      {"UTC", "2026-03-06T00:00:30Z", "2026-03-06T00:01:00Z", "Active today"},
      {"UTC", "2026-03-07T10:00:00Z", "2026-03-06T00:01:00Z", "Active today"},
      {"UTC", "2026-03-04T12:00:00Z", "2026-03-06T00:01:00Z", "Active on March 4"},
      // 23:30 UTC is already the next day in Berlin.
      {"Europe/Berlin", "2026-03-05T23:30:00Z", "2026-03-06T12:00:00Z", "Active today"},
      // The spring change makes the day before it 23 hours long.
      {"Europe/Berlin", "2026-03-28T12:00:00Z", "2026-03-29T12:00:00Z", "Active yesterday"},
      {"Europe/Berlin", "2026-03-27T12:00:00Z", "2026-03-29T12:00:00Z", "Active on March 27"},
      {"America/New_York", "2026-11-01T03:00:00Z", "2026-11-02T04:30:00Z", "Active yesterday"},
  };
  for (const Case& k : cases) {
    // isCurrent stays false, otherwise each row would read "Active now" and the days would go
    // untested.
    AuthSession s{.token = "t", .updatedAt = at(k.active)};
    EXPECT_EQ(s.lastActiveLabel(at(k.now), DayZone{k.zone}), k.label) << k.zone << " " << k.active;
  }
  // From midnight on the 28th to midnight on the 30th there are 47 hours, because the 29th lost
  // one. Rounding has to make that 2 days.
  EXPECT_EQ(daysApart(at("2026-03-28T12:00:00Z"), at("2026-03-30T12:00:00Z"), DayZone{"Europe/Berlin"}), 2);
  // With neither an update nor a creation time there is nothing to say, and the label is empty.
  EXPECT_EQ((AuthSession{.token = "t"}).lastActiveLabel(0), "");
}

}  // namespace
}  // namespace bl
