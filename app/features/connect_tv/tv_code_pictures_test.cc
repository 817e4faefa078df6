// The two code pages in every face, at 1280x720 and in the narrow layout, against their
// committed pictures: borrowing a TV by its code, and signing one in to the account.
#include "features/auth/test_viewer.h"
#include "features/cast/cast_borrow_screen.h"
#include "features/cast/cast_pages_fixture.h"
#include "features/connect_tv/connect_tv_screen.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

const char* kLook = "/svc/api/cast/borrow/look";
const char* kBorrow = "/svc/api/cast/borrow";
const char* kStatus = "/svc/api/auth-helper/tv-pair/status";
const char* kApprove = "/svc/api/auth-helper/tv-pair/approve";
const Json kDen = {{"id", "den"}, {"name", "Den"}};

// The name ends the picture's file name, so each layout has its own set of pictures.
struct Layout {
  const char* name;
  ui::Size size;
};
constexpr Layout kLayouts[] = {{"1280x720", {1280, 720}}, {"420x860", {420, 860}}};

class CodePagePictures : public PairPageTest {
 protected:
  // The base sets the fake service up first. The TV list is then empty, and the release of "den"
  // has an answer ready for the "Disconnect" at the end of the borrowing test.
  void SetUp() override {
    PairPageTest::SetUp();
    tvs(Json::array());
    svc.on("POST", "/svc/api/cast/devices/den/release").json(Json::object());
  }
  // With held, the caller must have put the look-up route on hold beforehand; otherwise
  // framesWhileHeld finds no held request and fails after its limit.
  void borrow(const std::string& link, bool held = false) {
    base::spawn(openCastLink(root(), link));
    held ? framesWhileHeld(kLook) : settleShown(400);
  }
  void pair(std::optional<std::string> link, bool held = false) {
    base::spawn(openConnectTv(root(), std::move(link)));
    held ? framesWhileHeld(kStatus) : settleShown(400);
  }
  // held is the path of the request that the tap sends and the service keeps; null when the tap
  // can settle normally.
  void tap(const std::string& label, const char* held = nullptr) {
    t.tap(ui::find::text(label));
    held ? framesWhileHeld(held) : settleShown();
  }
  // Frames until the page's way in is over and the held request reached the service (the
  // loop's settling would wait for its answer).
  void framesWhileHeld(const char* path) {
    t.pump();
    // Any held request ends this wait; path only names the expected one in the failure message.
    ASSERT_TRUE(base::runUntil([&] { return svc.held() > 0; }, 5000)) << path;
    t.pump(400);
    t.pump();
  }
  // The code page's signed-out face: the session's restore is over and nobody signed in.
  void signedOut() {
    test::signOutViewer();
    if (AuthService::instance().restoring()) {
      auto restore = AuthService::instance().restore();
      ASSERT_TRUE(base::runUntil([&] { return restore.done(); }, 5000));
    }
    test::signOutViewer();
  }
  // The face keyed key against docs/pictures/cast/PICTURE-LAYOUT.png, then home again.
  void expectFace(const std::string& key, const std::string& picture, const Layout& l) {
    EXPECT_TRUE(t.exists(ui::find::byKey(key))) << picture << "\n" << t.dumpSemantics();
    EXPECT_EQ(ui::unnamedControls(t), "") << picture;
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/cast/" + picture + "-" + l.name + ".png")) << picture;
    svc.releaseAll();
    settleShown();
    root().popUntil([](const ui::Route& r) { return r.isFirst(); });
    settleShown(400);
  }
};

// face is the end of the page's key and picture the file's name. They differ because one face can
// have several looks: "connected" has three pictures, by what the answer says of premium.
struct Answer {
  const char* picture;
  const char* face;
  int status;
  Json body;
  const char* retryAfter = nullptr;
};

// Sets the answer for the path from now on. Retry-After is sent only where a case has one.
void answerWith(fake::FakeService& svc, const char* path, const Answer& a) {
  auto& route = svc.on("POST", path).status(a.status).json(a.body);
  if (a.retryAfter) route.header("retry-after", a.retryAfter);
}

TEST_F(CodePagePictures, EveryFaceOfBorrowingATv) {
  const Answer looks[] = {
      {"borrow-ready", "ready", 200, {{"device", kDen}, {"premium", true}}},
      {"borrow-needs-premium", "needsPremium", 200, {{"device", kDen}}},
      {"borrow-own", "own", 200, {{"device", kDen}, {"own", true}}},
      {"borrow-signed-out", "signedOut", 401, Json::object()},
      {"borrow-unknown", "unknown", 404, Json::object()},
      {"borrow-off", "off", 404, {{"code", "off"}}},
      {"borrow-wait", "wait", 429, Json::object(), "90"},
      {"borrow-offline", "offline", 503, Json::object()},
      {"borrow-error", "error", 403, {{"code", "banned"}}},
  };
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    // Set before any page opens, so each one is laid out at this size from its first frame.
    t.setWindow(l.size, 1);
    borrow("");
    expectFace("cast-borrow-type", "borrow-type", l);
    // Too short to be a code, so the page to type one opens with its error and nothing is looked
    // up.
    borrow("xyz");
    expectFace("cast-borrow-type-error", "borrow-type-error", l);
    signedOut();
    borrow("");
    expectFace("cast-borrow-type-signed-out", "borrow-type-signed-out", l);
    // The faces from here on are those of a signed-in viewer; without this the signed-out state
    // would carry over.
    signIn("ana@example.com");

    svc.on("POST", kLook).hold();
    borrow("ABC234", true);
    expectFace("cast-borrow-checking", "borrow-checking", l);
    for (const Answer& a : looks) {
      answerWith(svc, kLook, a);
      borrow("ABC234");
      expectFace(std::string("cast-borrow-") + a.face, a.picture, l);
    }

    // The loop above left the 403 as the look-up's answer, so a usable one has to be set again
    // before "Connect" can show.
    svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
    svc.on("POST", kBorrow).hold();
    borrow("ABC234");
    tap("Connect", kBorrow);
    expectFace("cast-borrow-connecting", "borrow-connecting", l);
    // Replaces the held answer, so the second borrowing goes through to the end.
    svc.on("POST", kBorrow).json({{"device", kDen}});
    borrow("ABC234");
    tap("Connect");
    ASSERT_TRUE(t.exists(ui::find::byKey("cast-borrow-connected")));
    // Compared directly and not with expectFace, which would go home and take away the
    // "Disconnect" that the next step taps.
    EXPECT_TRUE(testing_pictures::matches(t, std::string("docs/pictures/cast/borrow-connected-") + l.name + ".png"));
    tap("Disconnect");
    expectFace("cast-borrow-released", "borrow-released", l);
  }
}

TEST_F(CodePagePictures, EveryFaceOfSigningATvIn) {
  const Json open = {{"status", "open"}, {"expiresIn", 300}};
  const Answer reads[] = {
      {"connect-ready-link", "ready", 200, open},
      {"connect-connected-free", "connected", 200, {{"status", "connected"}, {"premium", false}}},
      {"connect-connected-premium", "connected", 200, {{"status", "connected"}, {"premium", true}}},
      {"connect-connected", "connected", 200, {{"status", "connected"}}},
      {"connect-signed-out", "signedOut", 401, Json::object()},
      {"connect-unknown", "unknown", 404, Json::object()},
      {"connect-failed", "failed", 200, {{"status", "failed"}}},
      {"connect-wait", "wait", 429, Json::object(), "12"},
      {"connect-offline", "offline", 504, Json::object()},
      {"connect-error", "error", 403, Json::object()},
  };
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    t.setWindow(l.size, 1);
    pair(std::nullopt);
    expectFace("connect-tv-type", "connect-type", l);
    pair("xyz");
    expectFace("connect-tv-type-error", "connect-type-error", l);
    signedOut();
    pair(std::nullopt);
    expectFace("connect-tv-type-signed-out", "connect-type-signed-out", l);
    signIn("ana@example.com");

    // Put on hold before the page opens: checking is shown only while the look-up has no answer.
    svc.on("POST", kStatus).hold();
    pair("PQR234", true);
    expectFace("connect-tv-checking", "connect-checking", l);
    for (const Answer& a : reads) {
      answerWith(svc, kStatus, a);
      pair("PQR234");
      expectFace(std::string("connect-tv-") + a.face, a.picture, l);
    }
    // Typed, the code page has warned already: the face names the code alone.
    svc.on("POST", kStatus).json(open);
    pair(std::nullopt);
    // Six keys that make PQR234, then Return: the flow starts from the code page, so its ready
    // face comes without the link's warning.
    for (const char* k : {"p", "q", "r", "2", "3", "4", "Return"}) t.sendKey(k);
    settleShown(400);
    expectFace("connect-tv-ready", "connect-ready", l);

    // Approved: connecting, and 20 s on still waiting for the TV.
    svc.on("POST", kApprove).json(Json::object());
    // The look-up still reads "open" here. "approved" is set only afterwards, because that answer
    // stands for the connecting face, which would leave no "Connect" to tap.
    pair("PQR234");
    svc.on("POST", kStatus).json({{"status", "approved"}});
    tap("Connect");
    ASSERT_TRUE(shown("Connecting…"));
    // Compared in place, since the same page has to stay up for the picture of the long wait.
    EXPECT_TRUE(testing_pictures::matches(t, std::string("docs/pictures/cast/connect-connecting-") + l.name + ".png"));
    // 14 times 1.5 s is 21 s, the first read past the 20 s mark. Both pictures share the key
    // "connect-tv-connecting", so the text is what tells them apart before the second is taken.
    for (int i = 0; i < 14; ++i) wait(1500);
    ASSERT_TRUE(shown("Still waiting for your TV"));
    expectFace("connect-tv-connecting", "connect-still-waiting", l);
  }
}

}  // namespace
}  // namespace bl
