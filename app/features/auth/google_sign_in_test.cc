// Google sign-in's loopback flow with real sockets on the three fixed ports.
#include "features/auth/google_sign_in.h"

#include <glib.h>

#include "features/auth/auth_test_fixture.h"
#include "platform/http/http_client.h"
#include "platform/launcher/launcher.h"
#include "platform/server/http_server.h"
#include "ui/channels/messenger.h"
#include "ui/channels/method_channel.h"

namespace bl {
namespace {

using base::Json;

// Records the address instead of opening a browser.
class FakeLauncher final : public platform::Launcher {
 public:
  // The launcher is a process-wide slot, so constructing the fake puts it in place and destroying
  // it clears the slot again.
  FakeLauncher() { platform::Launcher::install(this); }
  ~FakeLauncher() override { platform::Launcher::install(nullptr); }
  bool supportsMode(platform::LaunchMode) const override { return true; }
  // The address is recorded even when opens is false, so a case can make the browser fail by
  // changing that one flag.
  base::Task<bool> openUrl(std::string url, platform::LaunchMode) override {
    opened.push_back(url);
    co_return opens;
  }
  base::Task<bool> openPath(std::filesystem::path) override { co_return false; }
  std::vector<std::string> opened;
  bool opens = true;
};

// Runs the flow against the fake service from AuthTest, with FakeLauncher standing in for the
// browser's start and hit() for its return. A case starts run(), waits for an address in
// launcher.opened, takes the token from it and then sends its own callbacks.
class GoogleSignInTest : public AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    // Three ports free now, in the order the flow tries them: a fixed port an earlier case
    // left in TIME-WAIT could not be bound again for a minute.
    saved = GoogleSignIn::ports;
    {
      // Port 0 lets the system pick a free port. The three servers must be open together, or the
      // same number could come up twice; the end of the block closes them before the flow binds
      // the ports.
      platform::HttpServer a({.port = 0}), b({.port = 0}), c({.port = 0});
      GoogleSignIn::ports = {a.port(), b.port(), c.port()};
    }
    // By default the probe gets a plain answer, so the flow goes on to the browser.
    // AProbeThatSaysNoEndsAtOnce replaces it with a redirect.
    svc.on("GET", "/svc/api/auth-helper/mobile-callback").json(Json::object());
    window.setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      windowCalls.push_back(call.method);
      result.success();
    });
  }
  void TearDown() override {
    // GoogleSignIn::ports is static and shared by the whole test program, so the real list has to
    // go back for later tests.
    GoogleSignIn::ports = saved;
    ui::Messenger::resetInstance();
    AuthTest::TearDown();
  }

  // The return address's token, from the start page the browser was sent to.
  std::string startedToken(int port) {
    EXPECT_EQ(launcher.opened.size(), 1u);
    const std::string prefix = svc.origin() + "/svc/api/auth-helper/desktop-google-start?return=";
    const std::string& url = launcher.opened.at(0);
    EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
    // The return address is percent-encoded inside the start page's query. GLib allocates the
    // decoded string, so it is copied into address and then released with g_free.
    gchar* back = g_uri_unescape_string(url.substr(prefix.size()).c_str(), nullptr);
    std::string address = back;
    g_free(back);
    const std::string head = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_EQ(address.rfind(head, 0), 0u) << address;
    std::string token = address.substr(head.size());
    EXPECT_EQ(token.size(), 33u);  // 32 hex digits and "/"
    // Drops the closing slash, 33 characters to 32, so callers write the slash themselves as "/" +
    // token + "/".
    return token.substr(0, token.size() - 1);
  }

  // Plays the browser's part against the loopback server. A refusal such as 403 or 404 comes back
  // as a normal response; a closed port throws platform::HttpError, which the first case relies
  // on.
  platform::FullResponse hit(int port, const std::string& pathAndQuery) {
    return base::runUntil(http.fetch({.url = "http://127.0.0.1:" + std::to_string(port) + pathAndQuery}, 5000));
  }

  static int port(int i) { return GoogleSignIn::ports.at(i); }

  std::vector<int> saved;
  FakeLauncher launcher;
  platform::HttpClient http;
  ui::MethodChannel window{ui::Messenger::instance().host(), "brisalune/window"};
  std::vector<std::string> windowCalls;
};

TEST_F(GoogleSignInTest, BusyPortsAStrangerAndAnEmptySessionEndWithTheSessionRefused) {
  // Holding the first two ports forces the flow on to the third, and startedToken(port(2)) checks
  // that the return address names that one.
  platform::HttpServer first({.port = port(0)});
  platform::HttpServer second({.port = port(1)});
  svc.on("GET", "/svc/api/auth/get-session").json({{"session", nullptr}, {"user", nullptr}});
  auto run = GoogleSignIn::run();
  // The token exists only in the address sent to the browser, so nothing can be requested until
  // the launcher has recorded it.
  ASSERT_TRUE(base::runUntil([&] { return !launcher.opened.empty(); }, 5000));
  const std::string token = startedToken(port(2));

  EXPECT_EQ(hit(port(2), "/favicon.ico").status, 404);
  EXPECT_EQ(hit(port(2), "/" + token + "/").status, 204);  // no session in the query
  // An empty value counts as no session, the same as a missing one.
  EXPECT_EQ(hit(port(2), "/" + token + "/?name=bl.session_token&value=").status, 204);
  // Without the token, or with a cookie that is no session token: refused.
  EXPECT_EQ(hit(port(2), "/?name=bl.session_token&value=evil").status, 403);
  // This token has the right shape, 32 hex digits, but the wrong value.
  EXPECT_EQ(hit(port(2), "/" + std::string(32, '0') + "/?name=bl.session_token&value=evil").status, 403);
  EXPECT_EQ(hit(port(2), "/" + token + "/?name=theme&value=dark").status, 403);
  // None of the six requests so far may use up the single callback; the flow must still be
  // waiting.
  EXPECT_FALSE(run.done());

  // The value is percent-encoded here: v%2F1 must reach the service as v/1, which the cookie check
  // below confirms.
  auto page = hit(port(2), "/" + token + "/?name=bl.session_token&value=v%2F1");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("You're signed in"), std::string::npos);

  GoogleSignInResult r = base::runUntil(run);
  // The page reports success because a cookie arrived, but the result depends on get-session,
  // which answers null here.
  EXPECT_EQ(r.failure, GoogleSignInFailure::noSession);
  EXPECT_EQ(r.message, "That session was not accepted. Try again.");
  auto reads = svc.requests("GET", "/svc/api/auth/get-session");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].header("cookie"), "bl.session_token=v/1");
  // A refused cookie must be left neither in the jar nor in the keyring. The jar is run to idle
  // before the keyring is read, so a write still under way would be caught.
  EXPECT_FALSE(CookieJar::instance().header());
  base::runUntil(CookieJar::instance().idle());
  EXPECT_FALSE(keyringEntry());
  EXPECT_EQ(windowCalls, std::vector<std::string>{"activate"});
  // The server is gone after its one callback.
  EXPECT_THROW(hit(port(2), "/" + token + "/?name=bl.session_token&value=again"), platform::HttpError);
}

TEST_F(GoogleSignInTest, ACallbackWithASessionSignsTheViewerIn) {
  serveSession("G");
  auto run = GoogleSignIn::run();
  ASSERT_TRUE(base::runUntil([&] { return !launcher.opened.empty(); }, 5000));
  const std::string token = startedToken(port(0));
  // The name only has to end in session_token, so the __Secure- prefix is accepted, and the jar
  // below keeps the full name.
  EXPECT_EQ(hit(port(0), "/" + token + "/?name=__Secure-bl.session_token&value=abc").status, 200);
  GoogleSignInResult r = base::runUntil(run);
  EXPECT_TRUE(r.ok());
  ASSERT_TRUE(AuthService::instance().user());
  EXPECT_EQ(AuthService::instance().user()->id, "G");
  EXPECT_EQ(CookieJar::instance().sessionToken(), "__Secure-bl.session_token=abc");
}

TEST_F(GoogleSignInTest, AnErrorCallbackServesThePageAndEndsWithoutASession) {
  auto run = GoogleSignIn::run();
  ASSERT_TRUE(base::runUntil([&] { return !launcher.opened.empty(); }, 5000));
  const std::string token = startedToken(port(0));
  // Unlike a request with no session at all, which gets 204 and leaves the flow waiting, an error
  // is a final answer: it gets the page and ends the run, and get-session is never asked.
  EXPECT_EQ(hit(port(0), "/" + token + "/?error=access_denied").status, 200);
  GoogleSignInResult r = base::runUntil(run);
  EXPECT_EQ(r.failure, GoogleSignInFailure::noSession);
  EXPECT_EQ(r.message, "Google signed you in but the session didn't come through. Try again.");
  EXPECT_TRUE(svc.requests("GET", "/svc/api/auth/get-session").empty());
}

TEST_F(GoogleSignInTest, NoCallbackWithin300sEndsAndClosesTheServer) {
  // The fake clock has to be in place before run() so that the flow's wait is measured on it;
  // advancing it then replaces 300 real seconds.
  base::ScopedFakeClock clock;
  auto run = GoogleSignIn::run();
  ASSERT_TRUE(base::runUntil([&] { return !launcher.opened.empty(); }, 5000));
  clock->advance(GoogleSignIn::kCallbackWaitMs);
  GoogleSignInResult r = base::runUntil(run);
  EXPECT_EQ(r.failure, GoogleSignInFailure::noSession);
  EXPECT_EQ(r.message,
            "Sign-in didn't come back from the browser. Try again, or sign in with your email and password.");
  // The port is free again.
  EXPECT_TRUE(base::runUntil(
      [] {
        try {
          // Binding throws while the port is still held, so the attempt is repeated until it
          // succeeds or the limit passes. The server made here is destroyed on return.
          platform::HttpServer again({.port = port(0)});
          return true;
        } catch (const std::runtime_error&) {
          return false;
        }
      },
      5000));
}

TEST_F(GoogleSignInTest, NoPortOrNoBrowserFailsWithItsMessage) {
  {
    // With all three ports taken there is nowhere for the browser to return to, so it must not be
    // opened at all.
    platform::HttpServer a({.port = port(0)}), b({.port = port(1)}), c({.port = port(2)});
    GoogleSignInResult r = base::runUntil(GoogleSignIn::runCustomTab());
    EXPECT_EQ(r.failure, GoogleSignInFailure::failed);
    EXPECT_EQ(r.message,
              "Could not open a local port to finish sign-in. Close other apps and try again, or sign in with your "
              "email and password.");
    EXPECT_TRUE(launcher.opened.empty());
  }
  // The block above has released the ports, so this run gets as far as the launcher, which now
  // reports failure.
  launcher.opens = false;
  GoogleSignInResult r = base::runUntil(GoogleSignIn::runCustomTab());
  EXPECT_EQ(r.failure, GoogleSignInFailure::failed);
  EXPECT_EQ(r.message,
            "Couldn't open your browser to finish sign-in. Try again, or sign in with your email and password.");
}

TEST_F(GoogleSignInTest, AProbeThatSaysNoEndsAtOnce) {
  svc.on("GET", "/svc/api/auth-helper/mobile-callback").status(302).header("location", "https://elsewhere.example/");
  GoogleSignInResult r = base::runUntil(GoogleSignIn::run());
  EXPECT_EQ(r.failure, GoogleSignInFailure::failed);
  // Only the start of the message is compared: rfind with position 0 matches at the beginning or
  // not at all.
  EXPECT_EQ(r.message->rfind("Google sign-in couldn't finish on this device. Use your email and password", 0), 0u);
  EXPECT_TRUE(launcher.opened.empty());
  EXPECT_EQ(svc.requests("GET", "/svc/api/auth-helper/mobile-callback").at(0).param("probe"), "1");
}

TEST(GoogleProbeTest, Verdicts) {
  struct Case {
    int status;
    std::optional<std::string> location;
    bool available;
  };
  const Case cases[] = {
      {200, std::nullopt, true},          {204, std::nullopt, true},  {400, std::nullopt, true},
      {401, std::nullopt, true},          {403, std::nullopt, false}, {302, "qelvo://auth-callback?x=1", true},
      {302, "https://x.example/", false}, {302, std::nullopt, false}, {302, "not an address", false},
      {500, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GoogleSignIn::probeSaysAvailable(c.status, c.location), c.available)
        << c.status << " " << c.location.value_or("-");
  }
}

}  // namespace
}  // namespace bl
