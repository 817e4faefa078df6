// The sign-in state against the fake service and the real keyring.
#include "features/auth/auth_service.h"

#include "core/api/catalogue_cache.h"
#include "core/api/reachability.h"
#include "core/app_lifecycle.h"
#include "features/auth/auth_test_fixture.h"

namespace bl {
namespace {

using base::Json;

// Walks one account through an empty start, a sign-in and a restart, where the new service object
// has just the keyring and the preferences to go by.
TEST_F(AuthTest, SignInKeepsTheCookieAndARestartSignsInWithoutAPassword) {
  // Nothing stored: restore asks nobody and ends restoring with one notification.
  int notes = 0;
  // Subscribed before restore, so the count covers each notification it sends.
  auto sub = auth().listen([&] { ++notes; });
  base::runUntil(auth().restore());
  EXPECT_FALSE(auth().restoring());
  EXPECT_EQ(notes, 1);
  EXPECT_TRUE(svc.requests().empty());

  // The spaces around the password must reach the service unchanged, which the comparison of the
  // request body checks.
  serveSignIn("A");
  base::runUntil(auth().signIn("a@example.com", " secret "));
  ASSERT_TRUE(auth().user());
  EXPECT_EQ(auth().user()->id, "A");
  EXPECT_EQ(svc.requests("POST", "/svc/api/auth/sign-in/email").at(0).json(),
            Json({{"email", "a@example.com"}, {"password", " secret "}}));
  // Waits until the jar has finished its pending work; reading the keyring earlier could miss the
  // entry.
  base::runUntil(CookieJar::instance().idle());
  ASSERT_TRUE(keyringEntry());
  EXPECT_EQ(AppStorage::prefs()->getString(AuthService::kLastReaderKey), "A");

  // A restart: the cookie comes back from the keyring; the session names the viewer.
  sub.reset();
  // Drops the service, the jar and the client together, as a new process would start without them,
  // while the keyring and the preferences stay.
  AuthService::resetForTest();
  CookieJar::resetForTest();
  ApiClient::resetForTest();
  svc.clearRequests();
  // Holding the answer opens the gap between the end of restore and the end of restoring, so both
  // states can be checked in turn.
  auto& held = svc.on("GET", "/svc/api/auth/get-session").json({{"user", {{"id", "A"}}}}).hold();
  base::runUntil(auth().restore());
  EXPECT_TRUE(auth().restoring());  // restore ended before the session answer
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  held.release();
  ASSERT_TRUE(base::runUntil([&] { return !auth().restoring(); }, 5000));
  ASSERT_TRUE(auth().user());
  EXPECT_EQ(auth().user()->id, "A");
  // The requests were cleared at the restart, so an empty list proves that no password was sent
  // again.
  EXPECT_TRUE(svc.requests("POST", "/svc/api/auth/sign-in/email").empty());
  EXPECT_EQ(svc.requests("GET", "/svc/api/auth/get-session").at(0).header("cookie"), "bl.session_token=t1");
}

// The local wipe must not depend on the service's answer: signOut swallows the error and goes on
// to clear the cookie, the catalogue and the last reader.
TEST_F(AuthTest, SignOutWipesEverythingLocalEvenWhenTheServiceAnswers500) {
  serveSignIn("A");
  base::runUntil(auth().signIn("a@example.com", "pw"));
  base::runUntil(CookieJar::instance().idle());
  ASSERT_TRUE(keyringEntry());
  base::runUntil(CatalogueCache::instance().load());
  base::runUntil(CatalogueCache::instance().put("http://x/svc/api/catalogue?page=1", Json::array()));
  // Proves that the entry was there, so its absence after the sign-out means something.
  ASSERT_TRUE(CatalogueCache::instance().peek("http://x/svc/api/catalogue?page=1"));

  svc.on("POST", "/svc/api/auth/sign-out").status(500);
  base::runUntil(auth().signOut(), 20000);
  EXPECT_FALSE(auth().user());
  EXPECT_FALSE(keyringEntry());
  EXPECT_FALSE(CatalogueCache::instance().peek("http://x/svc/api/catalogue?page=1"));
  EXPECT_FALSE(AppStorage::prefs()->containsKey(AuthService::kLastReaderKey));

  svc.on("GET", "/svc/api/me").json(Json::object());
  // A request sent after the sign-out shows that the cookie left the jar in memory too, not just
  // the keyring.
  base::runUntil(api().getJson("/api/me", {.retry = false}));
  EXPECT_FALSE(svc.requests("GET", "/svc/api/me").at(0).header("cookie"));
}

// Covers the change of account inside refresh, where become sees A as the previous viewer and B as
// the next and no sign-out has cleaned up between them.
TEST_F(AuthTest, AnotherReaderOnThisDeviceWipesTheLastOnesContinueWatching) {
  auto prefs = AppStorage::prefs();
  prefs->setString("bl:continue:v1", "[1]");
  prefs->setString("bl:continue:A:v1", "[2]");
  prefs->setString("bl:watched-episodes:v1", "{}");
  prefs->setString("other", "kept");
  int forgotten = 0;
  // The callback overrides the wired one for counting; the stored progress must still go, and the
  // checks below confirm it does.
  base::Subscription forgetting = auth().onForgetReader.fill(base::overriding, [&] { ++forgotten; });

  // The first reader of the device wipes nothing.
  serveSignIn("A");
  base::runUntil(auth().signIn("a@example.com", "pw"));
  EXPECT_EQ(forgotten, 0);
  EXPECT_TRUE(prefs->containsKey("bl:continue:A:v1"));

  // A's session lapsed and B's cookie reads as B without a sign-out in between.
  serveSession("B");
  base::runUntil(auth().refresh());
  ASSERT_TRUE(auth().user());
  EXPECT_EQ(auth().user()->id, "B");
  // Polled, because refresh does not wait for the wipe to finish.
  ASSERT_TRUE(base::runUntil([&] { return !prefs->containsKey("bl:continue:A:v1"); }, 5000));
  EXPECT_FALSE(prefs->containsKey("bl:continue:v1"));
  EXPECT_FALSE(prefs->containsKey("bl:watched-episodes:v1"));
  // The wipe is limited to the viewer's own keys; unrelated preferences stay.
  EXPECT_EQ(prefs->getString("other"), "kept");
  EXPECT_EQ(forgotten, 1);
  EXPECT_EQ(prefs->getString(AuthService::kLastReaderKey), "B");
}

// Guards the generation check in refresh: the read starts as A, the sign-out overtakes it, and the
// late answer naming A must not sign A in again.
TEST_F(AuthTest, ASessionAnswerThatComesBackAfterASignOutIsDropped) {
  serveSignIn("A");
  base::runUntil(auth().signIn("a@example.com", "pw"));
  auto& held = svc.on("GET", "/svc/api/auth/get-session").json({{"user", {{"id", "A"}}}}).hold();
  auto reading = auth().refresh();
  // Makes sure that the request has reached the service before the sign-out starts; otherwise
  // there would be no race to test.
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  svc.on("POST", "/svc/api/auth/sign-out").json(Json::object());
  base::runUntil(auth().signOut());
  held.release();
  base::runUntil(reading);
  EXPECT_FALSE(auth().user());
}

// Steps through the retry rules of askAgain with a fake clock, counting session requests after
// each trigger.
TEST_F(AuthTest, AFailedSessionReadWhileSignedOutRetriesOnceAfter20sThenOnReachabilityOrResume) {
  base::ScopedFakeClock clock;
  svc.on("GET", "/svc/api/auth/get-session").status(404);
  auto count = [&] { return svc.requests("GET", "/svc/api/auth/get-session").size(); };
  base::runUntil(auth().refresh());
  EXPECT_EQ(count(), 1u);
  EXPECT_FALSE(auth().restoring());
  // At 19,999 ms nothing may be sent; the next millisecond completes the 20,000 and sends the
  // second request.
  clock->advance(AuthService::kRetryDelayMs - 1);
  base::drainLoop();
  EXPECT_EQ(count(), 1u);
  clock->advance(1);
  ASSERT_TRUE(reached("GET", "/svc/api/auth/get-session", 2));
  // Waits for the second read to end as well, since its failure arms the next round of triggers.
  ASSERT_TRUE(base::runUntil([&] { return !auth().restoring() && count() == 2; }, 5000));
  base::drainLoop();
  // The timed retry is used up.
  clock->advance(10 * AuthService::kRetryDelayMs);
  base::drainLoop();
  EXPECT_EQ(count(), 2u);
  // The service comes back.
  int ended = 0;
  auto sub = auth().listen([&] { ++ended; });
  // The listener ignores the change to unreachable and asks on the change back, so the pair adds
  // one request.
  Reachability::instance().unreachable();
  Reachability::instance().reached();
  ASSERT_TRUE(base::runUntil([&] { return ended == 1; }, 5000));
  EXPECT_EQ(count(), 3u);
  // The app comes to the front.
  AppLifecycle::resume();
  ASSERT_TRUE(base::runUntil([&] { return ended == 2; }, 5000));
  EXPECT_EQ(count(), 4u);
}

// A failed read says nothing about the session, so a signed-in viewer stays and askAgain is not
// called. The count stays at 1 even after 40 s, twice the retry delay.
TEST_F(AuthTest, AFailedSessionReadWhileSignedInKeepsTheViewerAndArmsNoRetry) {
  base::ScopedFakeClock clock;
  serveSignIn("A");
  base::runUntil(auth().signIn("a@example.com", "pw"));
  svc.on("GET", "/svc/api/auth/get-session").status(404);
  base::runUntil(auth().refresh());
  ASSERT_TRUE(auth().user());
  settleExchanges();  // the viewer's marks load before time moves
  clock->advance(2 * AuthService::kRetryDelayMs);
  base::drainLoop();
  EXPECT_EQ(svc.requests("GET", "/svc/api/auth/get-session").size(), 1u);
}

// The first half has a sign-in answer and a session read that both name no viewer, so signIn
// throws its own exception without a status. In the second half the service's 401 passes through
// with its status.
TEST_F(AuthTest, ASignInWithoutAnySessionFailsWithItsOwnMessage) {
  svc.on("POST", "/svc/api/auth/sign-in/email").json({{"ok", true}});
  svc.on("GET", "/svc/api/auth/get-session").json(nullptr);
  try {
    base::runUntil(auth().signIn("a@example.com", "pw"));
    FAIL() << "expected a failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "Signed in, but no session came back");
    EXPECT_FALSE(e.status());
  }
  svc.on("POST", "/svc/api/auth/sign-in/email").status(401).json({{"message", "Invalid"}});
  try {
    base::runUntil(auth().signIn("a@example.com", "bad"));
    FAIL() << "expected a failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.status(), 401);
  }
}

// Covers both shapes of answer, the viewer under "user" and the viewer as the whole object, and
// the shapes that name nobody. A numeric id 7 becomes the text "7".
TEST(AuthUserTest, ViewerFromAnswers) {
  struct Case {
    const char* answer;
    std::optional<std::string> id;
  };
  const Case cases[] = {
      {R"({"user": {"id": 7}})", "7"},  {R"({"user": null, "email": "x@y.z", "id": "whole"})", "whole"},
      {R"({"user": 5})", std::nullopt}, {R"({"session": null, "user": null})", std::nullopt},
      {R"([1])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto user = AuthService::userFrom(base::parseJsonOrThrow(c.answer));
    EXPECT_EQ(user ? std::optional(user->id) : std::nullopt, c.id) << c.answer;
  }
  // A key of the wrong type throws instead of being read as absent, so a malformed viewer is not
  // taken for a signed-out one.
  EXPECT_THROW(AuthService::userFrom(base::parseJsonOrThrow(R"({"user": {"email": 3}})")), base::JsonTypeError);
  EXPECT_THROW(AuthService::userFrom(base::parseJsonOrThrow(R"({"user": {"isPremium": "yes"}})")), base::JsonTypeError);
}

TEST(AuthUserTest, DerivedValues) {
  auto u = AuthUser::fromJson(base::parseJsonOrThrow(
      R"({"id": "1", "displayUsername": "émile", "role": "viewer, Staff ", "createdAt": "2024-03-05T10:00:00Z"})"));
  EXPECT_EQ(u.name, "émile");
  EXPECT_EQ(u.initial(), "É");
  EXPECT_EQ(u.handle(), "@émile");
  EXPECT_TRUE(u.isBetaTester());
  EXPECT_EQ(u.memberSinceLabel(), "March 2024");
  EXPECT_TRUE(u.emailVerified);
  EXPECT_EQ(u.privacyWatchlist, "friends");

  // A role that is not text is ignored instead of throwing, and a date that does not parse yields
  // no label.
  auto v = AuthUser::fromJson(base::parseJsonOrThrow(R"({"role": 3, "createdAt": "not a date", "name": ""})"));
  EXPECT_FALSE(v.role);
  EXPECT_FALSE(v.isBetaTester());
  EXPECT_EQ(v.initial(), "?");
  EXPECT_EQ(v.handle(), "");
  EXPECT_FALSE(v.memberSinceLabel());
  // An offset is read as UTC; a text without a zone as written.
  auto w = AuthUser::fromJson(base::parseJsonOrThrow(R"({"createdAt": "2024-03-31T22:00:00-05:00"})"));
  // 22:00 at five hours behind UTC is 03:00 on 1 April in UTC, hence April.
  EXPECT_EQ(w.memberSinceLabel(), "April 2024");
  auto x = AuthUser::fromJson(base::parseJsonOrThrow(R"({"createdAt": "2024-03-31T23:30:00"})"));
  EXPECT_EQ(x.memberSinceLabel(), "March 2024");

  // The change names one setting; the others must keep their values.
  auto changed = u.copyWith({.privacyLikes = "nobody"});
  EXPECT_EQ(changed.privacyLikes, "nobody");
  EXPECT_EQ(changed.privacyWatched, "everyone");
  EXPECT_EQ(changed.name, "émile");
}

}  // namespace
}  // namespace bl
