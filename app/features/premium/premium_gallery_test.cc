// The Premium screen's pictures from the demo's own payments: the sales face per rail and mode,
// the member faces, the dialog at 1280x720 and 1920x1080 and the page below 900 wide, the order
// sheet's faces over the dialog, and the account-pause notice.
#include <fstream>

#include "core/account_pause.h"
#include "core/api/premium_status.h"
#include "core/app_lifecycle.h"
#include "features/auth/test_viewer.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_state.h"
#include "features/premium/premium_test_fixture.h"
#include "features/premium/widgets/order_sheet.h"
#include "testing/fake_service/premium_routes.h"
#include "testing/pictures.h"

namespace bl {
namespace {

using nlohmann::json;
using premium_test::PremiumViewTest;

// The name is the last part of each picture's file name: picture("screen-buy", kSmall) compares
// against docs/pictures/premium/screen-buy-1280x720.png. Renaming a window therefore moves every
// picture taken in it.
struct Window {
  const char* name;
  ui::Size size;
};
constexpr Window kSmall{"1280x720", {1280, 720}};
constexpr Window kLarge{"1920x1080", {1920, 1080}};
// At 800 wide this falls under the 900 limit in window(), so the shell is mounted without its
// desktop layout and Premium opens as a page.
constexpr Window kPage{"800x720", {800, 720}};

class PremiumGallery : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    forgetScreens();
    AppLifecycle::resetForTest();
    // Parsing throws when the fixture cannot be read, so a missing file fails the test here and
    // not later as an odd picture. Only the "premium" section is kept.
    demo =
        json::parse(std::ifstream(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service/state.json"))["premium"];
    test::signInViewer("demo");
    svc.on("*", "/svc/*").status(404);
    // The wall: sixteen posters in the demo's dim colours.
    const unsigned colours[] = {0x3B2A4A, 0x1F3B4D, 0x4A2F24, 0x24402E, 0x3A3A52, 0x4D3B1F, 0x2E2440, 0x1F4D47};
    json titles = json::array();
    // Eight colours serve sixteen posters, so poster 8 has the colour of poster 0. The ids run
    // from 900 to 915.
    for (int i = 0; i < 16; ++i) {
      const std::string path = "/media/wall/" + std::to_string(i) + ".png";
      svc.on("GET", path).body(testing_pictures::solidPng(colours[i % 8], 160, 240), "image/png");
      titles.push_back({{"id", 900 + i}, {"title", "Poster " + std::to_string(i)}, {"poster", svc.origin() + path}});
    }
    svc.on("GET", "/svc/api/home/trending").json({{"byType", {{"all", titles}}}});
  }
  // The window goes first, because close() still pumps frames and settles exchanges and needs the
  // fixture beneath it standing. The base class is torn down last for the same reason.
  void TearDown() override {
    close();
    AppLifecycle::resetForTest();
    test::signOutViewer();
    PremiumViewTest::TearDown();
  }

  // The demo's payments, changed by a patch of its "premium" section.
  void serve(const json& patch = json::object()) {
    // The patch goes onto a copy, so patches never add up: serve() after serve(kMember) brings the
    // plain demo back. merge_patch merges objects key by key, replaces arrays whole and removes a
    // key whose patch value is null.
    json premium = demo;
    premium.merge_patch(patch);
    // Without this, a screen opened after a second serve() could still be answered from what was
    // read under the earlier section.
    api().clearCache();
    fake::installPremiumRoutes(svc, premium);
  }
  // Unmounts the view tree first, lets its last frames and exchanges finish, and only then
  // destroys the tester they run on. With no window open it does nothing, so window() can call it
  // before the first one.
  void close() {
    if (!t) return;
    t->mount(ui::Nothing());
    t->pumpAndSettle();
    settleExchanges();
    t.reset();
    // Forgets the route of the window just closed, so that openPremiumScreen() in the next window
    // does not take it for a screen already on top.
    premium::resetForTest();
  }
  // A fresh window with the shell's home under it; the desktop layout from 900 wide.
  ui::Context& window(const Window& w) {
    close();
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = w.size});
    return mountShell(*t, w.size.width >= 900);
  }
  // The opening is spawned, not awaited: it waits for the text warm-up and then for the pushed
  // route, and both need the frames that settle() pumps. A failed ASSERT leaves only this helper,
  // so the calling test carries on to its own checks.
  void open(const Window& w, PremiumArgs args) {
    ui::Context& cx = window(w);
    base::spawn(openPremiumScreen(cx, std::move(args)));
    settle();
    ASSERT_TRUE(t->exists(ui::find::byType<PremiumScreen>()));
  }
  // Answers and pictures come in on the real loop while the clock moves frame by frame; then
  // the fades end.
  void settle() {
    // Sixty frames of 16 ms move the test clock 960 ms, with a turn of the real loop after each.
    // The predicate is never true, so runUntil always runs to its limit.
    for (int i = 0; i < 60; ++i) {
      t->pump(16);
      exchangesEnd(100);
      base::runUntil([] { return false; }, 2);
    }
    // One long step, well past the 220 ms of FadeSwitch, ends fades that began in the last frames.
    // The four short frames after it take in whatever that step set off, for 1,424 ms in all.
    t->pump(400);
    for (int i = 0; i < 4; ++i) {
      t->pump(16);
      base::runUntil([] { return false; }, 5);
    }
  }
  // Valid only while a PremiumScreen is mounted, which open() asserts. The reference dies with the
  // window, so fetch it again after each open().
  PremiumScreenState& screen() { return t->state<PremiumScreenState>(ui::find::byType<PremiumScreen>()); }
  void toEnd() {
    screen().scroll().jumpTo(screen().scroll().maxExtent());
    settle();
  }
  // The pointer is moved away first so that no hover effect gets into the picture. EXPECT rather
  // than ASSERT lets a test go on to its other pictures after one differs.
  void picture(const std::string& name, const Window& w) {
    t->hoverOut();
    settle();
    EXPECT_TRUE(testing_pictures::matches(*t, "docs/pictures/premium/" + name + "-" + w.name + ".png")) << name;
  }
  bool shows(const char* text) { return t->exists(ui::find::text(text)); }

  json demo;
  std::unique_ptr<ui::Tester> t;
};

// A merge patch for serve(): it sets these four membership keys and leaves the rest of the demo's
// section as it was.
const json kMember = {
    {"membership",
     {{"active", true}, {"extendable", true}, {"source", "native"}, {"expiresAt", "2025-07-10T00:00:00Z"}}}};

TEST_F(PremiumGallery, TheBuyFaceOnEachRail) {
  serve();
  for (const Window& w : {kSmall, kLarge}) {
    open(w, {});
    ASSERT_TRUE(shows("Every movie. Full speed. No ads."));
    picture("screen-buy", w);
  }
  // The button label proves that the forced rail took effect before its picture is compared. Each
  // rail is shot at the end of the scroll, where the plans and the button are.
  const struct {
    PayRail rail;
    const char* name;
    const char* button;
  } rails[] = {{PayRail::ethiopia, "ethiopia", "Continue with Telebirr"},
               {PayRail::india, "india", "Use Telebirr"},
               {PayRail::world, "world", "Pay with crypto"},
               {PayRail::patreon, "patreon", "Continue on Patreon"}};
  for (const auto& r : rails) {
    SCOPED_TRACE(r.name);
    open(kSmall, {.rail = r.rail});
    toEnd();
    ASSERT_TRUE(shows(r.button));
    picture(std::string("screen-buy-") + r.name + "-plans", kSmall);
  }
}

TEST_F(PremiumGallery, TheExtendGiftAndFamilyFaces) {
  serve(kMember);
  for (const Window& w : {kSmall, kLarge}) {
    open(w, {.mode = PremiumMode::extend});
    ASSERT_TRUE(shows("Keep the films rolling."));
    picture("screen-extend", w);
    // Only the smaller dialog gets a second, scrolled picture. With the whole window available,
    // dialogCardSize() allows a card 648 high at 1280x720 but 972 high at 1920x1080.
    if (w.size.width < 1920) {
      toEnd();
      picture("screen-extend-plans", w);
    }
  }
  // Back to the demo without the membership patch, since the gift and family faces below are those
  // of a viewer who is not a member.
  serve();
  open(kSmall, {.mode = PremiumMode::gift});
  ASSERT_TRUE(shows("Who is it for?"));
  picture("screen-gift-recipient", kSmall);
  for (const Window& w : {kSmall, kLarge}) {
    open(w, {.mode = PremiumMode::gift, .giftTo = GiftRecipient{"sara@brisalune.test", "Sara"}});
    ASSERT_TRUE(shows("Choose how long to give"));
    picture("screen-gift", w);
    if (w.size.width < 1920) {
      toEnd();
      picture("screen-gift-plans", w);
    }
  }
  for (const Window& w : {kSmall, kLarge}) {
    open(w, {.mode = PremiumMode::family});
    ASSERT_TRUE(shows("One plan. Five accounts."));
    picture("screen-family", w);  // one plan: the face fits either dialog
  }
}

TEST_F(PremiumGallery, TheMemberFaces) {
  serve(kMember);
  for (const Window& w : {kSmall, kLarge}) {
    open(w, {});
    ASSERT_TRUE(shows("Premium is active"));
    picture("screen-active", w);
    toEnd();
    picture("screen-active-actions", w);
  }
  serve({{"membership", {{"active", true}, {"lifetime", true}, {"extendable", false}}}});
  open(kSmall, {.mode = PremiumMode::extend});
  ASSERT_TRUE(shows("Nothing to extend"));
  picture("screen-nothing-to-extend", kSmall);

  // The owner's name has spaces around it and a family name, yet the title must read "Sara’s
  // family". This covers both the trimming and the cut to the first name.
  serve({{"family",
          {{"role", "member"},
           {"buyRefusal", "in_other_family"},
           {"family", {{"active", true}, {"owner", {{"name", " Sara Tesfaye "}}}}}}}});
  open(kSmall, {.mode = PremiumMode::family});
  ASSERT_TRUE(shows("You’re in Sara’s family"));
  picture("screen-family-refused", kSmall);

  // A family plan paid with Telebirr: the reference, the next read credits it.
  serve();
  open(kSmall, {.mode = PremiumMode::family});
  // Spawned because checkout goes on while its order sheet is open, and the test has to type into
  // that sheet meanwhile.
  base::spawn(screen().startCheckout());
  settle();
  ASSERT_TRUE(shows("Finish your payment"));
  t->enterText(ui::find::byKey(ui::Key("order-reference")), "CDL7K2M9QX");
  t->sendKey("Return");
  settle();
  // The sheet's next read of the order comes due on the test clock. settle() moves that clock by
  // less than a second and a half, so four more seconds are added by hand.
  t->pump(4'000);
  settle();
  ASSERT_TRUE(shows("Your family plan is on"));
  picture("screen-family-paid", kSmall);
}

TEST_F(PremiumGallery, ThePageBelow900Wide) {
  serve();
  open(kPage, {});
  ASSERT_TRUE(shows("Every movie. Full speed. No ads."));
  picture("screen-page-buy", kPage);
  toEnd();
  picture("screen-page-buy-plans", kPage);
  serve(kMember);
  open(kPage, {});
  ASSERT_TRUE(shows("Premium is active"));
  picture("screen-page-active", kPage);
}

// The order sheet over the dialog, as checkout opens it there.
TEST_F(PremiumGallery, TheOrderSheetsFaces) {
  serve();
  const TelebirrPayee payee{"Brisalune PLC", "0911223344"};
  // An order with a payment page is priced in USD and carries the redirect; one without is in ETB.
  // The amount is in minor units, so 140000 stands for 1,400.00.
  const auto order = [](const char* status, std::optional<std::string> page = std::nullopt) {
    return PaymentOrder{.id = "demo-order-7",
                        .status = status,
                        .planCode = "year",
                        .amountMinor = 140000,
                        .currency = page ? "USD" : "ETB",
                        .redirectUrl = std::move(page)};
  };
  // Lays the sheet over a newly opened Premium screen from an order made here, so a status can be
  // pictured without going through checkout to reach it.
  const auto sheet = [&](const Window& w, bool hosted, PaymentOrder o) {
    open(w, {});
    base::spawn(showOrderSheet(screen().context(), hosted, std::move(o), payee));
    settle();
  };
  // The road of the demo: checkout on Telebirr opens the sheet on a new order.
  for (const Window& w : {kSmall, kPage}) {
    open(w, {});
    base::spawn(screen().startCheckout());
    settle();
    ASSERT_TRUE(shows("Finish your payment"));
    picture("order-telebirr", w);
  }
  // Refuses a reference for any order id. The reason given here leads to the message asserted
  // below, and the route stays in place for the rest of the test.
  svc.on("POST", "/svc/api/payments/orders/*/proof").json({{"state", "rejected"}, {"reason", "receipt_reused"}});
  sheet(kSmall, false, order("awaiting_payment"));
  t->enterText(ui::find::byKey(ui::Key("order-reference")), "CDL7K2M9QX");
  t->sendKey("Return");
  settle();
  ASSERT_TRUE(shows("That reference was not accepted. Check it and try again."));
  picture("order-refused", kSmall);

  sheet(kSmall, false, order("verifying"));
  ASSERT_TRUE(shows("Check again now"));
  picture("order-submitted", kSmall);
  sheet(kSmall, false, order("needs_review"));
  picture("order-review", kSmall);
  sheet(kSmall, false, order("expired"));
  ASSERT_TRUE(shows("This order has expired"));
  picture("order-dead", kSmall);

  sheet(kSmall, true, order("awaiting_payment", "https://pay.brisalune.test/demo-order-7"));
  ASSERT_TRUE(shows("Reopen the payment page"));
  picture("order-hosted", kSmall);
  // Plays the viewer leaving for the payment page and coming back. The clock then moves three
  // minutes in steps of one second, so timers that are set again after each firing get their
  // turns, until the slow-payment text appears.
  AppLifecycle::set("paused");
  AppLifecycle::set("resumed");
  for (int s = 0; s < 180; ++s) t->pump(1'000);
  settle();
  ASSERT_TRUE(shows("Taking longer than usual? Your payment is safe."));
  picture("order-confirming", kSmall);
}

// There is no serve() here, because the notice is opened straight over the shell's home and not
// from the Premium screen.
TEST_F(PremiumGallery, TheAccountPauseNotice) {
  for (const Window& w : {kSmall, kPage}) {
    ui::Context& cx = window(w);
    account_pause::resetForTest();  // the last window's notice closed with it
    base::spawn(showAccountPauseNotice(cx, {"This account is streaming on too many devices at once."}));
    settle();
    ASSERT_TRUE(shows("Streaming is paused on your account"));
    picture("notice", w);
  }
}

}  // namespace
}  // namespace bl
