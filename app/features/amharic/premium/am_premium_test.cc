// The edition's road into Premium against the fake service, with the edition
// switch set here (only a background entry the desktop never starts sets it in
// the program): the Telebirr flow from the plans through the order, the
// reference refused and accepted, every answer of the phone check, the check
// that polls the order; the free-days promotion's answers.
#include "features/amharic/premium/am_premium.h"

#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "features/amharic/data/am_stats.h"
#include "features/auth/test_viewer.h"
#include "features/premium/data/payments_api.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_test_fixture.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using base::Json;
using premium_test::PremiumViewTest;

constexpr std::int64_t kUntilMs = 4'102'444'800'000;  // 2100-01-01
// The same instant as kUntilMs in the form the service answers with; PremiumStatus::adoptGrant
// takes the milliseconds. Being far ahead, it leaves premium() true whenever a test reads it.
constexpr const char* kUntilIso = "2100-01-01T00:00:00Z";

// The offer both ways of mounting use: openPremiumScreen loads it from the config route, mountFlow
// is handed it parsed. Prices are in minor units, so the month's 15000 is 150.00 ETB. The last
// plan has no ETB price and only the world rail, so it must not show in the Telebirr flow.
Json offerJson() {
  return base::parseJsonOrThrow(R"({
    "plans":[
      {"code":"week","name":"Week","durationDays":7,"etbMinor":5000,"rails":["ethiopia"]},
      {"code":"month","name":"Month","durationDays":30,"etbMinor":15000,"usdMinor":299,"rails":["ethiopia","world"]},
      {"code":"year","name":"Year","durationDays":365,"etbMinor":120000,"usdMinor":2499,"rails":["ethiopia","world"]},
      {"code":"world_only","name":"Abroad","durationDays":30,"usdMinor":299,"rails":["world"]}],
    "rails":{"ethiopia":{"payee":{"name":"Brisalune PLC","number":"0911223344"}}}})");
}

// An order for the month plan at the price in offerJson. Only the status varies: the default is an
// order still to be paid, and the polling test passes later ones.
Json orderJson(const char* status = "awaiting_payment") {
  return {{"id", "o1"},
          {"status", status},
          {"planCode", "month"},
          {"amountMinor", 15000},
          {"currency", "ETB"},
          {"priceSnapshot", {{"payee", {{"name", "Brisalune PLC"}, {"number", "0911223344"}}}}}};
}

class AmPremiumTest : public PremiumViewTest {
 protected:
  // Sets up defaults that a test overrides by registering the same route again. The catch-all 404
  // comes first and the narrower routes after it. By default there are no earlier orders, a new
  // order is accepted, and the payment step asks for a reference.
  void SetUp() override {
    PremiumViewTest::SetUp();
    AppEdition::amharic = true;
    premium::resetForTest();
    PremiumStatus::resetForTest();
    AmStats::resetForTest();
    svc.on("*", "/svc/*").status(404);
    svc.on("GET", "/svc/api/payments/orders").json({{"orders", Json::array()}});
    svc.on("POST", "/svc/api/payments/orders").json({{"order", orderJson()}});
    svc.on("GET", "/svc/api/payments/orders/o1/phone").json({{"ask", "reference"}});
    offer = PremiumOffer::fromJson(offerJson());
    // openPremiumScreen reaches the edition's flow through this door, so tests that open the whole
    // page need it filled. The subscription is held in a member until TearDown lets it go.
    flow = PremiumDoors::amPremiumFlow.fill([](AmFlowArgs a) { return ui::Ref(ui::make<AmPremiumFlow>(std::move(a))); });
  }
  // Settles the exchanges before resetting the status, so an answer still under way cannot change
  // it afterwards. The edition switch is global and has to go back to false, or tests of the
  // ordinary edition in the same process would run with it on.
  void TearDown() override {
    test::signOutViewer();
    settleExchanges();
    PremiumStatus::resetForTest();
    flow = {};
    AppEdition::amharic = false;
    PremiumViewTest::TearDown();
  }
  // Mounts the flow alone, without the Premium page or its config request. It is given a pointer
  // to the fixture's offer, which outlives the tester. A sign-in callback passed by the test is
  // kept; otherwise signing in succeeds at once.
  void mountFlow(ui::Tester& t, AmFlowArgs a = {}) {
    a.offer = &offer;
    a.support = [this] { ++supportAsked; };
    if (!a.signInToBuy) a.signInToBuy = [] { return base::ready(true); };
    // On the Premium page's black, at its column's width.
    mountCard(t, ui::ColoredBox(ui::Color(0xFF000000),
                                ui::Center(ui::Sized({.width = 520, .height = 720}, ui::make<AmPremiumFlow>(std::move(a))))));
  }
  // Waits for the text while frames and answers go on, so it suits what should appear. What should
  // not appear is checked after idle() instead, because there is no condition to wait for.
  bool shows(ui::Tester& t, const std::string& text) {
    return settle(t, [&] { return t.exists(ui::find::text(text)); });
  }
  // Frames and the service's answers for a moment.
  void idle(ui::Tester& t) {
    for (int i = 0; i < 20; ++i) {
      t.pump(16);
      exchangesEnd(100);
    }
  }
  // Taps on without choosing a plan, relying on the flow having one selected. It returns void
  // because a gtest ASSERT leaves its function with a bare return; that ends this helper, not the
  // test that called it.
  void toPayment(ui::Tester& t) {
    ASSERT_TRUE(shows(t, "Continue with Telebirr"));
    t.tap(ui::find::text("Continue with Telebirr"));
  }

  PremiumOffer offer;
  int supportAsked = 0;
  base::Subscription flow;
};

// Below 900 wide: the plans, the reference step and the phone step of the Premium page.
TEST_F(AmPremiumTest, TheFlowAtANarrowWindow) {
  test::signInViewer("v");
  // The whole page loads its offer from here, unlike a flow mounted by mountFlow.
  svc.on("GET", "/svc/api/payments/config").json(offerJson());
  for (const char* ask : {"reference", "phone"}) {
    SCOPED_TRACE(ask);
    // The answer to this request decides which payment step follows the order: the reference field
    // or the phone check.
    svc.on("GET", "/svc/api/payments/orders/o1/phone").json({{"ask", ask}});
    ui::Tester t({.size = {800, 720}});
    ui::Context& cx = mountRoot(t);
    base::spawn(openPremiumScreen(cx, {}));
    ASSERT_TRUE(shows(t, "Month"));
    t.pump(400);
    // The plans look the same in both passes, so their picture is compared once.
    if (std::string(ask) == "reference") {
      EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-telebirr-plans-800x720.png"));
    }
    t.tap(ui::find::text("Month"));
    t.pump();
    t.tap(ui::find::text("Continue with Telebirr"));
    ASSERT_TRUE(shows(t, std::string(ask) == "reference" ? "Finish your payment" : "Check your payment by phone"));
    // Gives the new step 400 ms of frame time before its picture is compared.
    t.pump(400);
    EXPECT_TRUE(
        testing_pictures::matches(t, "docs/pictures/amharic/am-telebirr-" + std::string(ask) + "-800x720.png"));
  }
}

TEST_F(AmPremiumTest, AnOrderOnTelebirrTakesARefusedThenAnAcceptedReference) {
  test::signInViewer("v");
  // Answers in turn: the first proof sent is rejected, the second credited with an expiry.
  svc.on("POST", "/svc/api/payments/orders/o1/proof")
      .json({{"credited", false}, {"state", "rejected"}, {"reason", "verifyet_says_not_paid"}})
      .then()
      .json({{"credited", true}, {"state", "credited"}, {"expiresAt", kUntilIso}});
  svc.on("GET", "/svc/api/payments/config").json(offerJson());
  // The Premium page of the edition: its sales face is the flow, on Telebirr's plans alone.
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = mountRoot(t);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(shows(t, "Month"));
  // The plan sold only on the world rail is left out, though the service sent it with the others.
  EXPECT_FALSE(t.exists(ui::find::text("Abroad")));
  t.pump(400);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-telebirr-plans-1280x720.png"));
  t.tap(ui::find::text("Month"));
  t.pump();
  t.tap(ui::find::text("Continue with Telebirr"));
  ASSERT_TRUE(shows(t, "Finish your payment"));
  // The size is asserted before the first element is read. The body names only a plan and a rail,
  // with no amount: the price comes back in the service's order.
  const auto orders = svc.requests("POST", "/svc/api/payments/orders");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].json(), (Json{{"planCode", "month"}, {"rail", "ethiopia"}}));
  // The payee's number stands in both the offer's rails and the order's priceSnapshot, so this
  // holds whichever of them the step reads.
  EXPECT_TRUE(t.exists(ui::find::text("0911223344")));
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-telebirr-reference-1280x720.png"));
  // Expects every control of the reference step to have a name for screen readers; on failure the
  // semantics tree is printed.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // Text that holds no reference is never sent.
  t.enterText(ui::find::byKey("am-reference"), "paid yesterday");
  t.tap(ui::find::text("I've paid — submit reference"));
  ASSERT_TRUE(shows(t, "That reference looks too short"));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/orders/o1/proof").empty());

  // The reference is read out of the pasted SMS; the first is refused.
  t.enterText(ui::find::byKey("am-reference"), "Dear customer, you have paid ETB 1200.00. Transaction CDL7ABC123 done.");
  t.tap(ui::find::text("I've paid — submit reference"));
  // The viewer sees a general sentence, not the reason code the service gave.
  ASSERT_TRUE(shows(t, "That reference was not accepted. Check it and try again."));
  // Only the token CDL7ABC123 is sent; the words and the amount 1200.00 around it are dropped.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof")[0].json(), (Json{{"reference", "CDL7ABC123"}}));
  EXPECT_FALSE(PremiumStatus::instance().premium());

  // The field is still there after the refusal. A reference typed in small letters is sent in
  // capitals, as the second recorded request shows.
  t.enterText(ui::find::byKey("am-reference"), "cdl7xyz789");
  t.tap(ui::find::text("I've paid — submit reference"));
  ASSERT_TRUE(shows(t, "Premium is active"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof")[1].json(), (Json{{"reference", "CDL7XYZ789"}}));
  // The credited answer turns on the app-wide status, which was still off after the refusal.
  EXPECT_TRUE(PremiumStatus::instance().premium());
}

// Runs the flow once for each state the phone check can answer and looks for the sentence the
// viewer gets. Amounts arrive in minor units: 10000 received and 5000 missing read as 100.00 and
// 50.00 ETB, together the month's 150.00. In the other_plan case 5000 is the week's price.
TEST_F(AmPremiumTest, EachPhoneCheckAnswerHasItsPlace) {
  test::signInViewer("v");
  const struct {
    Json answer;
    const char* shows;
  } cases[] = {
      {{{"state", "short"}, {"amountMinor", 10000}, {"missingMinor", 5000}},
       "100.00 ETB reached us; 50.00 ETB is still missing. Send the rest from the same number, then check again."},
      {{{"state", "other_plan"}, {"amountMinor", 5000}},
       "50.00 ETB reached us, which is another plan's price. Contact support and we'll set it right."},
      {{{"state", "not_paid"}},
       "No payment from that number has reached us yet. Check the number, or try again in a minute."},
      {{{"state", "none"}}, "We found no Telebirr payment from that number."},
      {{{"state", "in_review"}}, "A person is confirming your payment. Premium starts as soon as they have."},
      {{{"state", "closed"}}, "That order has closed. Nothing was charged; start again whenever you like."},
      {{{"state", "reference"}}, "Type the transaction reference from your confirmation SMS."},
      {{{"state", "credited"}}, "Premium is active"},
  };
  // Each pass has its own tester and registers its routes anew. PremiumStatus is not reset between
  // passes, so the credited case stands last, where nothing follows it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    svc.on("GET", "/svc/api/payments/orders/o1/phone").json({{"ask", "phone"}});
    svc.on("POST", "/svc/api/payments/orders/o1/phone").json(c.answer);
    ui::Tester t({.size = {1280, 720}});
    mountFlow(t);
    toPayment(t);
    ASSERT_TRUE(shows(t, "Check your payment by phone"));
    // The picture and the refused number are checked in one pass only. The check for no request
    // has to come before the good number is sent, and relies on the log having been cleared by the
    // pass before.
    if (std::string(c.shows) == "Premium is active") {
      EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-telebirr-phone-1280x720.png"));
      // A number that is not an Ethiopian mobile is never sent.
      t.enterText(ui::find::byKey("am-phone"), "+251 8123 4567");
      t.tap(ui::find::text("Check my payment"));
      ASSERT_TRUE(shows(t, "Type the Ethiopian mobile number you paid from, like 0911 22 33 44."));
      EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/orders/o1/phone").empty());
    }
    t.enterText(ui::find::byKey("am-phone"), "+251 91 122 3344");
    t.tap(ui::find::text("Check my payment"));
    ASSERT_TRUE(shows(t, c.shows));
    // The number is sent in its local form: the country code +251 gives way to 0 and the spaces
    // go, so +251 91 122 3344 becomes 0911223344.
    EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/phone").back().json(), (Json{{"phone", "0911223344"}}));
    // A closed order leads back to the plans, where a new one can be started.
    if (c.answer["state"] == "closed") {
      EXPECT_TRUE(t.exists(ui::find::text("Continue with Telebirr")));
    }
    // This answer moves the viewer from the phone step to the reference field.
    if (c.answer["state"] == "reference") {
      EXPECT_TRUE(t.exists(ui::find::byKey("am-reference")));
    }
    // The count is set back so that it stays that of a single tap.
    if (c.answer["state"] == "in_review") {
      t.tap(ui::find::text("Contact support"));
      EXPECT_EQ(supportAsked, 1);
      supportAsked = 0;
    }
    // Takes the flow down before the log is cleared, so nothing it asks for while mounted ends up
    // among the next pass's requests.
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    svc.clearRequests();
  }
}

TEST_F(AmPremiumTest, AReferenceUnderCheckWaitsForTheOrderAndAnOpenOrderIsTakenUpAgain) {
  test::signInViewer("v");
  // Replaces the empty list from SetUp with one order still awaiting payment, which the flow
  // should find when it is mounted.
  svc.on("GET", "/svc/api/payments/orders").json({{"orders", {orderJson()}}});
  svc.on("POST", "/svc/api/payments/orders/o1/proof").json({{"credited", false}, {"state", "checking"}});
  // The first poll finds the order still being verified, the second finds it credited.
  svc.on("GET", "/svc/api/payments/orders/o1").json({{"order", orderJson("verifying")}}).then().json({{"order", orderJson("credited")}});
  ui::Tester t({.size = {1280, 720}});
  mountFlow(t);
  // The viewer's unpaid order on Telebirr: straight to paying it, no new order.
  ASSERT_TRUE(shows(t, "Finish your payment"));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/orders").empty());
  t.enterText(ui::find::byKey("am-reference"), "CDL7ABC123");
  t.tap(ui::find::text("I've paid — submit reference"));
  ASSERT_TRUE(shows(t, "We're checking your payment now. This usually takes under a minute."));
  // One poll interval brings the first answer. The idle that follows lets it arrive and be shown,
  // so the missing success text means the flow is still waiting, not that the answer is late.
  t.pump(AmPremiumFlow::kPollMs);
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Premium is active")));
  t.pump(AmPremiumFlow::kPollMs);
  ASSERT_TRUE(shows(t, "Premium is active"));
  // Two intervals, two requests: the order is asked for once per kPollMs.
  EXPECT_EQ(svc.requests("GET", "/svc/api/payments/orders/o1").size(), 2u);
}

TEST_F(AmPremiumTest, AGiftOrderCarriesItsRecipientAndARefusalGoesBackToThePage) {
  test::signInViewer("v");
  // Replaces the accepted order from SetUp with a refusal that carries an error code.
  svc.on("POST", "/svc/api/payments/orders").status(400).json({{"error", "gift_self"}});
  std::vector<std::string> refused;
  ui::Tester t({.size = {1280, 720}});
  // The flow hands the refusal over as an exception_ptr, which has to be rethrown to be read. The
  // ApiException's message is the service's error code, here gift_self.
  mountFlow(t, {.giftEmail = "friend@example.com", .onGiftRefused = [&](std::exception_ptr e) {
                  try {
                    std::rethrow_exception(e);
                  } catch (const ApiException& x) {
                    refused.push_back(x.message());
                  }
                }});
  ASSERT_TRUE(shows(t, "Gift Premium to friend@example.com"));
  t.tap(ui::find::text("Continue with Telebirr"));
  ASSERT_TRUE(settle(t, [&] { return !refused.empty(); }));
  // Exactly one entry: the page is told of the refusal once.
  EXPECT_EQ(refused, std::vector<std::string>{"gift_self"});
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders")[0].json()["giftEmail"], "friend@example.com");

  // Extending asks for it; signed out, a sign-in left undone orders nothing.
  test::signOutViewer();
  // Clears the gift order from the log, since the checks below expect no orders at first and then
  // read the first one. The route goes back to accepting orders.
  svc.clearRequests();
  svc.on("POST", "/svc/api/payments/orders").json({{"order", orderJson()}});
  // Mounts a second flow in the same tester, with a sign-in that ends without a viewer.
  mountFlow(t, {.signInToBuy = [] { return base::ready(false); }, .extend = true});
  ASSERT_TRUE(shows(t, "Choose how long to add"));
  t.tap(ui::find::text("Continue with Telebirr"));
  idle(t);
  EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/orders").empty());
  test::signInViewer("v");
  // The callback would still answer false, so the order goes through only because a viewer who is
  // signed in is not sent to sign in again.
  t.tap(ui::find::text("Continue with Telebirr"));
  ASSERT_TRUE(shows(t, "Finish your payment"));
  // Extending is marked by an intent in the order's body.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders")[0].json()["intent"], (Json{{"kind", "extend"}}));
}

// Runs amPromoGate directly and checks its answer, the number of claims posted and the resulting
// status. In the table a null snack means no message is looked for.
TEST_F(AmPremiumTest, ThePromotionGateAnswersByDaysClaimAndMembership) {
  const struct {
    const char* name;
    int days;
    int claimStatus;  // 0: no claim route
    bool premiumBefore;
    bool answer;
    const char* snack;
  } cases[] = {
      {"no days on offer", 0, 0, false, false, nullptr},
      {"days claimed", 7, 200, false, true, "7 days of Premium are yours"},
      {"this device had its days", 7, 409, false, false, "This device has had its free days"},
      {"the claim failed but Premium is on", 7, 500, true, true, nullptr},
      {"the claim failed", 7, 500, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::signInViewer("v");
    // Each case starts without Premium; one then adopts a grant first, to show that a failed claim
    // still answers true for a member.
    PremiumStatus::resetForTest();
    if (c.premiumBefore) PremiumStatus::instance().adoptGrant(kUntilMs);
    svc.on("GET", "/svc/api/am/promo").json({{"days", c.days}});
    if (c.claimStatus == 200) svc.on("POST", "/svc/api/am/promo/claim").json({{"expiresAt", kUntilIso}});
    else if (c.claimStatus) svc.on("POST", "/svc/api/am/promo/claim").status(c.claimStatus).json({{"error", "trial_used"}});
    ui::Tester t({.size = {1280, 720}});
    ui::Context& cx = mountRoot(t);
    // The gate runs on while the tester settles; its result is read only once it is done.
    auto gate = amPromoGate(cx);
    ASSERT_TRUE(settle(t, [&] { return gate.done(); }));
    EXPECT_EQ(gate.result(), c.answer);
    // With no days on offer the gate stops before claiming; otherwise it posts one claim, whether
    // that succeeds or fails.
    EXPECT_EQ(svc.requests("POST", "/svc/api/am/promo/claim").size(), c.days > 0 ? 1u : 0u);
    if (c.snack) {
      EXPECT_TRUE(shows(t, c.snack));
    }
    if (c.claimStatus == 200) {
      EXPECT_TRUE(PremiumStatus::instance().premium());
    }
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    svc.clearRequests();
  }

  // Signed out: the sign-in comes first, and left undone it ends the road there.
  test::signOutViewer();
  svc.on("GET", "/svc/api/am/promo").json({{"days", 7}});
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = mountRoot(t);
  auto gate = amPromoGate(cx);
  // Two routes on the root's stack mean the login page now lies over the first one. Popping it
  // plays a viewer who goes back without signing in.
  ASSERT_TRUE(settle(t, [&] { return root()->stack().routes().size() == 2; }));
  root()->pop();
  ASSERT_TRUE(settle(t, [&] { return gate.done(); }));
  // The gate answers true here although nothing was claimed.
  EXPECT_TRUE(gate.result());
  EXPECT_TRUE(svc.requests("POST", "/svc/api/am/promo/claim").empty());
}

}  // namespace
}  // namespace bl
