// The borrow page on a real stage over the fake service: links and the code page, each
// answer's face, connecting and handing the TV to the controller, a connect whose answer
// was lost, the offline re-check, foreground re-checks, and the chooser's "Add a TV".
#include "features/cast/cast_borrow_screen.h"

#include "core/app_lifecycle.h"
#include "features/cast/cast_pair_parts.h"
#include "features/cast/cast_pages_fixture.h"
#include "features/cast/cast_sheet.h"
#include "features/cast/data/cast_borrow.h"
#include "ui/semantics_checks.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

const char* kLook = "/svc/api/cast/borrow/look";
const char* kConnect = "/svc/api/cast/borrow";
const Json kDen = {{"id", "den"}, {"name", "Den"}};

class CastBorrowScreenTest : public PairPageTest {
 protected:
  void SetUp() override {
    PairPageTest::SetUp();
    tvs(Json::array());
  }
  void open(const std::string& link) {
    base::spawn(openCastLink(root(), link));
    settleShown(400);
  }
  bool face(const std::string& name) { return t.exists(ui::find::byKey("cast-borrow-" + name)); }
  std::size_t looks() { return svc.requests("POST", kLook).size(); }
  void typeKeys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) t.sendKey(k);
    t.pump();
  }
};

TEST_F(CastBorrowScreenTest, LinksOpenTheCodePageOrTheFlowAtOnce) {
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
  open("");
  EXPECT_TRUE(face("type"));
  EXPECT_FALSE(face("type-error"));
  back();
  open("xyz");
  EXPECT_TRUE(face("type"));
  EXPECT_TRUE(shown("That link has no working code. Scan it again, or type it here."));
  back();
  EXPECT_EQ(looks(), 0u);
  open("  abc-234 ");
  EXPECT_TRUE(face("ready"));
  EXPECT_EQ(svc.requests("POST", kLook).back().body, R"({"code":"ABC234"})");
  EXPECT_TRUE(shown("ABC 234"));
  EXPECT_TRUE(shown("Den plays what you pick here, on your Premium, until you disconnect. It is not signed in to your "
                    "account."));
  EXPECT_TRUE(shown("Signed in as ana@example.com"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

TEST_F(CastBorrowScreenTest, TheCodePageFiltersReviewsAndKeepsItsText) {
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
  open("");
  typeKeys({"a", "b", "minus", "c", "space", "2", "3"});
  // Five characters: "Continue" is disabled and Enter does nothing.
  EXPECT_EQ(t.semanticsAll({"Continue", ui::SemanticsRole::button}).front()->data.flags.enabled, false);
  typeKeys({"Return"});
  EXPECT_TRUE(face("type"));
  // A code with I can be typed; the review refuses it and the next keystroke clears the line.
  typeKeys({"i"});
  typeKeys({"Return"});
  EXPECT_TRUE(shown("Codes never use I, O, 0 or 1. Check the TV again."));
  typeKeys({"BackSpace"});
  EXPECT_FALSE(face("type-error"));
  typeKeys({"4", "5"});  // the sixth, then one too many
  t.tap(ui::find::text("Continue"));
  settleShown();
  EXPECT_TRUE(face("ready"));
  EXPECT_EQ(svc.requests("POST", kLook).back().body, R"({"code":"ABC234"})");
  // Back leaves the code page with its text.
  back();
  auto fields = t.semanticsAll({"", ui::SemanticsRole::textField, true});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->data.editable->text, "ABC234");
}

TEST_F(CastBorrowScreenTest, EachLookAnswerHasItsFace) {
  struct Case {
    int status;
    Json body;
    const char* retryAfter;
    const char* face;
    const char* text;
  };
  const Case cases[] = {
      {200, {{"device", kDen}}, nullptr, "needsPremium", "Playing on a TV is part of Premium"},
      {200, {{"device", kDen}, {"own", true}}, nullptr, "own",
       "Den is signed in to your account. Open a film here and tap the TV icon to play it there."},
      {200, {{"premium", true}}, nullptr, "error", "Something went wrong"},
      {401, Json::object(), nullptr, "signedOut", "Play on this TV"},
      {403, {{"code", "banned"}}, nullptr, "error", "Something went wrong"},
      {404, {{"code", "off"}}, nullptr, "off", "Not available yet"},
      {404, Json::object(), nullptr, "unknown", "This code no longer works"},
      {429, Json::object(), "90", "wait", "Try again in about 2 minutes."},
      {503, Json::object(), nullptr, "offline", "No connection"},
  };
  for (const Case& c : cases) {
    auto& r = svc.on("POST", kLook).status(c.status).json(c.body);
    if (c.retryAfter) r.header("retry-after", c.retryAfter);
    open("ABC234");
    EXPECT_TRUE(face(c.face)) << c.face;
    EXPECT_TRUE(shown(c.text)) << c.face;
    back();
  }
}

TEST_F(CastBorrowScreenTest, ConnectingHandsTheTvToTheControllerAndDisconnectGivesItBack) {
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
  svc.on("POST", kConnect).json({{"device", kDen}});
  auto& release = svc.on("POST", "/svc/api/cast/devices/den/release").json(Json::object());
  tvs(Json::array({device("den", "Den", true, nullptr, true)}));
  open("ABC234");
  t.tap(ui::find::text("Connect"));
  settleShown();
  EXPECT_TRUE(face("connected"));
  EXPECT_TRUE(shown("Connected to Den"));
  ASSERT_TRUE(cast().tv());
  EXPECT_EQ(cast().tv()->id, "den");
  t.tap(ui::find::text("Disconnect"));
  settleShown();
  EXPECT_TRUE(face("released"));
  EXPECT_TRUE(shown("Den no longer plays from your account."));
  EXPECT_EQ(svc.requests("POST", "/svc/api/cast/devices/den/release").size(), 1u);
  (void)release;
  // Opened from a link, the way back is an empty code page in its place.
  t.tap(ui::find::text("Connect a TV with its code"));
  settleShown();
  EXPECT_TRUE(face("type"));
  back();
  EXPECT_TRUE(shown("Home"));
}

TEST_F(CastBorrowScreenTest, AConnectWhoseAnswerWasLostEndsConnectedWhenTheListShowsTheTv) {
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
  // The connect goes through, but its answer comes after the client's 10 s limit.
  svc.on("POST", kConnect).delay(CastBorrowApi::kTimeoutMs + 2000).json({{"device", kDen}});
  open("ABC234");
  t.tap(ui::find::text("Connect"));
  ASSERT_TRUE(reached("POST", kConnect, 1));
  t.pump();
  EXPECT_TRUE(face("connecting"));
  clock->advance(CastBorrowApi::kTimeoutMs);
  t.pump();
  EXPECT_TRUE(face("offline"));
  // The code is spent and the TV is in the list as borrowed.
  svc.on("POST", kLook).status(404).json(Json::object());
  tvs(Json::array({device("den", "Den", true, nullptr, true)}));
  advance(5000);
  settleShown();
  EXPECT_TRUE(face("connected"));
  ASSERT_TRUE(cast().tv());
  EXPECT_EQ(cast().tv()->id, "den");
}

TEST_F(CastBorrowScreenTest, OfflineLooksAgainEveryFiveSecondsUntilTryAgainOrClosing) {
  svc.on("POST", kLook).status(503).json(Json::object());
  open("ABC234");
  EXPECT_TRUE(face("offline"));
  const std::size_t first = looks();
  advance(4599);  // the page's way in took 400
  EXPECT_EQ(looks(), first);
  advance(1);
  settleShown();
  EXPECT_EQ(looks(), first + 1);
  // "Try again" looks at once and takes the pending re-check's place.
  svc.on("POST", kLook).delay(8000).json({{"device", kDen}, {"premium", true}});
  t.tap(ui::find::text("Try again"));
  ASSERT_TRUE(reached("POST", kLook, first + 2));
  t.pump();
  EXPECT_TRUE(face("checking"));
  clock->advance(5000);
  t.pump();
  EXPECT_EQ(looks(), first + 2);
  // Closed: the late answer is dropped, and neither timers nor the return to the front look again.
  root().pop();
  t.pump(400);
  advance(10'000);
  AppLifecycle::set("hidden");
  AppLifecycle::set("resumed");
  settleShown();
  EXPECT_EQ(looks(), first + 2);
  EXPECT_TRUE(shown("Home"));
}

TEST_F(CastBorrowScreenTest, ComingBackToTheFrontLooksAgainWhileReady) {
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", false}});
  AppLifecycle::set("resumed");
  open("ABC234");
  EXPECT_TRUE(face("needsPremium"));
  svc.on("POST", kLook).json({{"device", kDen}, {"premium", true}});
  AppLifecycle::set("hidden");
  AppLifecycle::set("resumed");
  settleShown();
  EXPECT_TRUE(face("ready"));
}

TEST_F(CastBorrowScreenTest, AddATvClosesTheChooserWithNoAnswerAndOpensTheCodePage) {
  std::optional<std::optional<TvChoice>> answer;
  base::spawn(base::launch([&]() -> base::Task<> { answer = co_await showCastSheet(t.one(ui::find::text("Home"))); }));
  settleShown(400);
  ASSERT_TRUE(shown("Add a TV"));
  t.tap(ui::find::text("Add a TV"));
  settleShown(400);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  EXPECT_TRUE(face("type"));
  // Opened from the stream player the chooser has no such row.
  back();
  base::spawn(base::launch([&]() -> base::Task<> { co_await showCastSheet(t.one(ui::find::text("Home")), false); }));
  settleShown(400);
  EXPECT_TRUE(shown("Your TVs"));
  EXPECT_FALSE(shown("Add a TV"));
}

}  // namespace
}  // namespace bl
