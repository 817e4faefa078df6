// Signing a TV in: what each service answer becomes, the code page, the flow's faces
// (a link's warning among them), the wait's pace, the premium re-reads and the count of
// connections, and the settings card.
#include "features/connect_tv/connect_tv_screen.h"

#include "core/app_lifecycle.h"
#include "features/cast/cast_pages_fixture.h"
#include "features/connect_tv/data/tv_pair_api.h"
#include "ui/semantics_checks.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

// The path as the fake service sees it. TvPairApi posts to "/api/auth-helper/tv-pair/" plus the
// action, so these expectations carry the "/svc" that is put in front on the way.
const char* kStatus = "/svc/api/auth-helper/tv-pair/status";
const char* kApprove = "/svc/api/auth-helper/tv-pair/approve";

class ConnectTvTest : public PairPageTest {
 protected:
  // Spawned and not awaited, so the test can go on while the page is up; the 400 lets its way in
  // finish before anything is looked for.
  void open(std::optional<std::string> link) {
    base::spawn(openConnectTv(root(), std::move(link)));
    settleShown(400);
  }
  bool face(const std::string& name) { return t.exists(ui::find::byKey("connect-tv-" + name)); }
  // Counts from the start of the test, the look-up on opening included, so the tests compare it
  // with a number taken just before the step they check.
  std::size_t reads() { return svc.requests("POST", kStatus).size(); }
};

TEST_F(ConnectTvTest, EveryAnswerAndRefusalBecomesAnAnswer) {
  struct Case {
    const char* name;
    int status;
    Json body;
    const char* retryAfter;
    // Compared with the defaulted ==, so a field that a case leaves out must come back at its
    // default: expiresInMs is 1000 even for a refusal.
    PairAnswer answer;
  };
  // The 403 and 404 bodies carry a code to show that it has no say: a refusal is told apart by its
  // HTTP status alone.
  const Case cases[] = {
      {"open, rounded up", 200, {{"status", "open"}, {"expiresIn", 12.2}}, nullptr,
       {.kind = PairKind::open, .expiresInMs = 13'000}},
      {"open, no expiry", 200, {{"status", "open"}}, nullptr, {.kind = PairKind::open, .expiresInMs = 1000}},
      {"open, zero", 200, {{"status", "open"}, {"expiresIn", 0}}, nullptr, {.kind = PairKind::open, .expiresInMs = 1000}},
      {"open, text", 200, {{"status", "open"}, {"expiresIn", "9"}}, nullptr,
       {.kind = PairKind::open, .expiresInMs = 1000}},
      {"connected with premium", 200, {{"status", "connected"}, {"premium", true}}, nullptr,
       {.kind = PairKind::connected, .premium = true}},
      {"connected, premium not a boolean", 200, {{"status", "connected"}, {"premium", "yes"}}, nullptr,
       {.kind = PairKind::connected}},
      {"approved", 200, {{"status", "approved"}}, nullptr, {PairKind::approved}},
      {"failed", 200, {{"status", "failed"}}, nullptr, {PairKind::failed}},
      {"another status", 200, {{"status", "pending"}}, nullptr, {PairKind::error}},
      {"not an object", 200, Json::array(), nullptr, {PairKind::error}},
      {"signed out", 401, Json::object(), nullptr, {PairKind::signedOut}},
      {"a 403", 403, {{"code", "premium"}}, nullptr, {PairKind::error}},
      {"unknown, even off", 404, {{"code", "off"}}, nullptr, {PairKind::unknown}},
      {"too many", 429, Json::object(), "12", {.kind = PairKind::wait, .retryAfter = 12}},
      {"gateway", 502, Json::object(), nullptr, {PairKind::offline}},
  };
  for (const Case& c : cases) {
    auto& route = svc.on("POST", kStatus).status(c.status).json(c.body);
    if (c.retryAfter) route.header("retry-after", c.retryAfter);
    // The task is kept and the loop driven until it is done; the assertion stops the test before
    // result() could be read from an unfinished call.
    auto call = TvPairApi::status("ABC234");
    ASSERT_TRUE(base::runUntil([&] { return call.done(); }, 5000)) << c.name;
    EXPECT_EQ(call.result(), c.answer) << c.name;
  }
  EXPECT_EQ(svc.requests("POST", kStatus).back().body, R"({"code":"ABC234"})");
  // Any success of an approval is an approval.
  svc.on("POST", kApprove).json({{"status", "failed"}});
  EXPECT_EQ(base::runUntil(TvPairApi::approve("ABC234")).kind, PairKind::approved);
  // No answer within the limit.
  auto& held = svc.on("POST", kApprove).hold();
  // The second approval of this test, hence the 2 below. It has to reach the service before the
  // clock moves, so that the time limit is what ends the call and not a request that never left.
  auto call = TvPairApi::approve("ABC234");
  ASSERT_TRUE(reached("POST", kApprove, 2));
  clock->advance(TvPairApi::kTimeoutMs);
  ASSERT_TRUE(base::runUntil([&] { return call.done(); }, 5000));
  EXPECT_EQ(call.result().kind, PairKind::offline);
  held.release();
  // Both sides of the edge: one millisecond short of 20 s keeps the quick pace, 20 s itself
  // already has the slow one.
  EXPECT_EQ(nextCheck(19'999), 1500);
  EXPECT_EQ(nextCheck(20'000), 5000);
}

TEST_F(ConnectTvTest, APairLinkWarnsBeforeConnectingAStrangersCode) {
  svc.on("POST", kStatus).json({{"status", "open"}, {"expiresIn", 300}});
  // Lower case and a dash are accepted in a link; the face shows the same code in capitals, split
  // three and three.
  open("pqr-234");
  ASSERT_TRUE(face("ready"));
  EXPECT_TRUE(shown("Connect this TV?"));
  EXPECT_TRUE(shown("PQR 234"));
  EXPECT_TRUE(shown("Signed in as ana@example.com"));
  EXPECT_TRUE(t.exists(ui::find::byKey("connect-tv-warning")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  back();
  // Typed, the code page has said it already.
  open(std::nullopt);
  EXPECT_TRUE(face("type"));
  EXPECT_TRUE(shown("Enter the 6-character code shown on your TV screen. It signs that TV in to ana@example.com."));
  EXPECT_TRUE(t.exists(ui::find::textContaining("Only enter a code you can read off your own TV.")));
  // Six characters, but 0 is not in the code alphabet, so Return brings the hint and the page
  // stays. BackSpace then takes only the 0 away, and 4 completes PQR234.
  for (const char* k : {"p", "q", "r", "2", "3", "0", "Return"}) t.sendKey(k);
  settleShown();
  EXPECT_TRUE(shown("Codes never use I, O, 0 or 1. Check your TV again."));
  t.sendKey("BackSpace");
  for (const char* k : {"4", "Return"}) t.sendKey(k);
  settleShown();
  ASSERT_TRUE(face("ready"));
  EXPECT_FALSE(t.exists(ui::find::byKey("connect-tv-warning")));
}

TEST_F(ConnectTvTest, TheWaitReadsEveryOneAndAHalfSecondsThenEveryFiveAndSaysItIsSlow) {
  svc.on("POST", kStatus).json({{"status", "open"}, {"expiresIn", 300}});
  svc.on("POST", kApprove).json(Json::object());
  open("PQR234");
  // Changed only after the look-up has read "open": the ready face is needed first, since it holds
  // the "Connect" that starts the wait.
  svc.on("POST", kStatus).json({{"status", "approved"}});
  t.tap(ui::find::text("Connect"));
  settleShown();
  EXPECT_TRUE(shown("Connecting…"));
  // Taken after the tap, so the look-up is left out and only reads of the wait are counted below.
  const std::size_t before = reads();
  // Reads at 1.5, 3, ... 19.5 s: thirteen, then the one at 21 s ends 20 s or more after "Connect".
  for (int i = 0; i < 13; ++i) wait(1500);
  EXPECT_EQ(reads(), before + 13);
  EXPECT_TRUE(shown("Connecting…"));
  // At 19.5 s nextCheck still gives 1500, which puts the fourteenth read at 21 s. From there it
  // gives 5000, so the next one is due at 26 s.
  wait(1500);
  EXPECT_EQ(reads(), before + 14);
  EXPECT_TRUE(shown("Still waiting for your TV"));
  // Failed reads do not end the wait; from now on every 5 s.
  svc.on("POST", kStatus).status(503).json(Json::object());
  // 4999 and then 1 pin the read to exactly 5 s: a pace still at 1.5 s would have read three times
  // by now.
  wait(4999);
  EXPECT_EQ(reads(), before + 14);
  wait(1);
  EXPECT_EQ(reads(), before + 15);
  EXPECT_TRUE(shown("Still waiting for your TV"));
  svc.on("POST", kStatus).json({{"status", "failed"}});
  // Unlike the 503, which stands for being offline, "failed" is the service's own word on the
  // pairing and ends the wait.
  wait(5000);
  EXPECT_TRUE(face("failed"));
  EXPECT_TRUE(shown("Your TV didn’t connect"));
  // Nothing runs by itself after that.
  const std::size_t after = reads();
  wait(60'000);
  EXPECT_EQ(reads(), after);
}

TEST_F(ConnectTvTest, ConnectedWithoutPremiumReReadsUntilPremiumAndCountsOnce) {
  svc.on("POST", kStatus).json({{"status", "connected"}, {"premium", false}});
  // The count belongs to the process and not to the page, so other tests may have raised it
  // already; only the difference is checked.
  const int count = tvConnections().get();
  int heard = 0;
  auto sub = tvConnections().listen([&] { ++heard; });
  // The lifecycle state is static too. It is set before opening because the re-reads depend on the
  // app being in front.
  AppLifecycle::set("resumed");
  open("PQR234");
  EXPECT_TRUE(shown("Get Premium to start watching on it."));
  // Counted on the look-up's own answer: nothing was tapped, the code was already connected when
  // the page opened.
  EXPECT_EQ(tvConnections().get(), count + 1);
  // In the background the timer goes on but nothing is read.
  AppLifecycle::set("hidden");
  const std::size_t before = reads();
  wait(10'000);
  EXPECT_EQ(reads(), before);
  // A re-read without a boolean changes nothing; back in front it reads at once.
  svc.on("POST", kStatus).json({{"status", "connected"}});
  AppLifecycle::set("resumed");
  settleShown();
  // Exactly one read on coming back, however many turns were skipped in the background.
  EXPECT_EQ(reads(), before + 1);
  EXPECT_TRUE(shown("Get Premium to start watching on it."));
  svc.on("POST", kStatus).json({{"status", "connected"}, {"premium", true}});
  wait(10'000);
  EXPECT_TRUE(shown("Premium is on. Enjoy the show."));
  // Three "connected" answers have been read by now, yet the count rose once and the listener
  // heard it once.
  EXPECT_EQ(tvConnections().get(), count + 1);
  EXPECT_EQ(heard, 1);
  const std::size_t after = reads();
  // Time for three more re-reads at the 10 s pace; premium being on has ended them.
  wait(30'000);
  EXPECT_EQ(reads(), after);
}

TEST_F(ConnectTvTest, FacesOfTheLookUp) {
  struct Case {
    int status;
    Json body;
    const char* face;
    const char* text;
  };
  const Case cases[] = {
      {200, {{"status", "connected"}}, "connected", "You can put your phone down."},
      {404, Json::object(), "unknown", "This code no longer works"},
      {401, Json::object(), "signedOut", "Sign in first, then connect it."},
      {403, Json::object(), "error", "Something went wrong"},
      {429, Json::object(), "wait", "Try again in a few minutes."},
  };
  // Each case opens the page afresh and leaves it again, so the face found belongs to this answer
  // and not to the one before.
  for (const Case& c : cases) {
    svc.on("POST", kStatus).status(c.status).json(c.body);
    open("PQR234");
    EXPECT_TRUE(face(c.face)) << c.face;
    EXPECT_TRUE(shown(c.text)) << c.face;
    back();
  }
  // Offline re-checks by itself after 5 s.
  svc.on("POST", kStatus).status(504).json(Json::object());
  open("PQR234");
  EXPECT_TRUE(face("offline"));
  svc.on("POST", kStatus).json({{"status", "open"}, {"expiresIn", 12.2}});
  wait(5000);
  EXPECT_TRUE(face("ready"));
  // An open code is looked at again when it should have expired.
  const std::size_t before = reads();
  // 12.2 s is rounded up to 13 s, so one millisecond before that nothing may have been read; the
  // next one brings the read.
  wait(12'999);
  EXPECT_EQ(reads(), before);
  wait(1);
  EXPECT_EQ(reads(), before + 1);
}

TEST_F(ConnectTvTest, TheSettingsCardOpensTheCodePage) {
  // Takes down what the fixture mounted before the card gets a page of its own.
  t.mount(ui::Nothing());
  t.pump();
  mountPage([] { return ConnectTvCard(); });
  EXPECT_TRUE(shown("TV"));
  t.tap(ui::find::text("Connect a TV"));
  settleShown();
  EXPECT_TRUE(face("type"));
  // Without an e-mail the description names the account.
  signIn(std::nullopt);
  // The code page is still open and is not opened again: the new text shows that it follows a
  // change of account while it is up.
  t.pump();
  EXPECT_TRUE(shown("Enter the 6-character code shown on your TV screen. It signs that TV in to your account."));
}

}  // namespace
}  // namespace bl
