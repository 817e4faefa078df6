// The plan offer cards and the Gift Premium card against the fake service: the gift months'
// wording by state, copy with its 1800 ms mark, the unpaid question's replies and close, the
// Me tab's gift months taking no room, the recipient look-up before the gift mode.
#include "features/premium/widgets/plan_offers.h"

#include "base/async/run_until.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "features/auth/test_viewer.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_state.h"
#include "features/premium/premium_test_fixture.h"
#include "features/premium/widgets/gift_premium_card.h"
#include "testing/pictures.h"
#include "testing/recording_clipboard.h"
#include "ui/decoration.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
using premium_test::PremiumViewTest;

// Builds one gift month whose link is the fixed prefix plus its code, so a test can write the
// expected link straight from the code. The name and the time are left out by default, because a
// redeemed month may lack either.
GiftMonth month(std::string code, std::string status, std::optional<std::string> by = {},
                std::optional<std::int64_t> at = {}) {
  GiftMonth m{code, "https://brisalune.test/g/" + code};
  m.status = std::move(status);
  m.redeemedByName = std::move(by);
  m.redeemedAt = at;
  return m;
}

// The fixture shared by the offer card tests. Its catch-all answers 404 to whatever a test did not
// set up, and each test adds its own routes after it. The recording clipboard keeps the last text
// copied, which is how the copy and share tests read the result.
class PlanOffersTest : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    premium::resetForTest();
    svc.on("*", "/svc/*").status(404);
  }
  // The edition flag is global and one test turns it on, so it is put back here for the tests
  // after it. The viewer is signed out and the open exchanges settled before the base fixture is
  // taken down.
  void TearDown() override {
    AppEdition::amharic = false;
    test::signOutViewer();
    settleExchanges();
    PremiumViewTest::TearDown();
  }
  // Twenty rounds of one 16 ms frame, 320 ms pumped in all, each followed by a wait for exchanges
  // to end. Alternating the two lets an answer that lands in one round be drawn, or lead to
  // another request, in a later one.
  void idle(ui::Tester& t) {
    for (int i = 0; i < 20; ++i) {
      t.pump(16);
      exchangesEnd(200);
    }
  }
  std::size_t count(ui::Tester& t, const std::string& text) { return t.all(ui::find::text(text)).size(); }
  test::RecordingClipboard clipboard;
};

TEST_F(PlanOffersTest, TheGiftMonthsHeadingLineAndRowsFollowWhatIsLeftToGive) {
  const std::int64_t opened = 1'790'000'000'000;
  // The expected date comes from longDate itself, so the case checks that the row uses that
  // wording, not how a date is written.
  const std::string openedOn = longDate(Moment(std::chrono::milliseconds(opened)));
  const struct {
    std::vector<GiftMonth> months;
    const char *heading, *line;
    // A redeemed month is expected to name its opener and date only when it has both. With a time
    // but no name, or a name but no time, the row reads plain "Opened".
    std::vector<std::string> states;
    // Equal to the number of active months in the case. The heading counts those too, while the
    // line below it counts all the months: two active out of three gives "2 months to give" and "3
    // free months".
    std::size_t copyButtons;
  } cases[] = {
      {{month("A", "active")},
       "A month to give",
       "Your plan came with a free month of Premium for someone else. Send them the link.",
       {"Not opened yet"},
       1},
      {{month("A", "active"), month("B", "redeemed", "Abebe", opened), month("C", "active")},
       "2 months to give",
       "Your plan came with 3 free months of Premium for other people. Send each link to one person.",
       {"Not opened yet", "Opened by Abebe · " + openedOn},
       2},
      {{month("A", "redeemed", std::nullopt, opened)},
       "Your month to give",
       "The free month that came with your plan has been used.",
       {"Opened"},
       0},
      {{month("A", "expired"), month("B", "redeemed", "Abebe")},
       "Your months to give",
       "The free months that came with your plan have been used.",
       {"No longer valid", "Opened"},
       0},
  };
  for (const auto& c : cases) {
    ui::Tester t({.size = {1280, 720}});
    mountCard(t, ui::make<GiftMonthsCard>(c.months));
    EXPECT_TRUE(t.exists(ui::find::text(c.heading))) << c.heading;
    EXPECT_TRUE(t.exists(ui::find::text(c.line))) << c.heading;
    // Looks for presence, not number, so a case with two unopened months lists "Not opened yet"
    // once.
    for (const auto& s : c.states) EXPECT_TRUE(t.exists(ui::find::text(s))) << s;
    // Only open months carry their link and buttons.
    EXPECT_EQ(count(t, "Copy"), c.copyButtons) << c.heading;
    EXPECT_EQ(count(t, "Share"), c.copyButtons) << c.heading;
    // The size is tested first so that months[1] is not read in the cases with a single month. A
    // redeemed B must not show its link, since it can no longer be given.
    EXPECT_EQ(t.exists(ui::find::text("https://brisalune.test/g/B")), c.months.size() > 1 && c.months[1].unused());
    EXPECT_EQ(ui::unnamedControls(t), "");
  }
}

TEST_F(PlanOffersTest, OnlyTheMonthCopiedLastShowsCopiedUntil1800MsAfterItsCopy) {
  ui::Tester t({.size = {1280, 720}});
  mountCard(t, ui::make<GiftMonthsCard>(std::vector{month("A", "active"), month("B", "active")}));
  t.tap(ui::find::byKey("gift-copy-A"));
  t.pump(16);
  EXPECT_EQ(clipboard.text, "https://brisalune.test/g/A");
  t.pump(1000);
  t.tap(ui::find::byKey("gift-copy-B"));
  t.pump(16);
  EXPECT_EQ(clipboard.text, "https://brisalune.test/g/B");
  EXPECT_EQ(count(t, "Copied"), 1u);
  // The count above says that one mark is showing; this says it sits on B's button, so copying B
  // took the mark away from A.
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey("gift-copy-B"), ui::find::text("Copied"))));
  // A's timer would have cleared at 1800 ms after A; B's mark holds until 1800 ms after B.
  t.pump(1700);
  // In pumped time A was copied at 0 ms and B at 1016. This check stands at 2732, past A's end at
  // 1800 but short of B's at 2816. The next 150 ms reach 2882, and the mark must be gone.
  EXPECT_EQ(count(t, "Copied"), 1u);
  t.pump(150);
  EXPECT_EQ(count(t, "Copied"), 0u);
  EXPECT_EQ(count(t, "Copy"), 2u);

  // Sharing copies the gift sentence on this desktop, and says so.
  t.tap(ui::find::byKey("gift-share-A"));
  t.pump(16);
  EXPECT_EQ(clipboard.text, "A month of Brisalune Premium for you: https://brisalune.test/g/A");
  EXPECT_TRUE(t.exists(ui::find::text("Link copied")));
}

TEST_F(PlanOffersTest, TheUnpaidQuestionRepliesByReasonAndTellsItsCloseWhetherOneWasChosen) {
  // The service failing the answer changes nothing the viewer sees.
  svc.on("POST", "/svc/api/premium/unpaid-why").status(500);
  // The last case is a reason the card does not know. It gets the same reply as "other" but no
  // support button, so an answer new to the service still reads sensibly.
  const struct {
    const char* reason;
    const char* reply;
    bool support;
  } cases[] = {{"price", "Thanks. Longer plans cost less a month.", false},
               {"payment", "Thanks. Try another way to pay below, or tell us what went wrong.", true},
               {"looking", "Thanks. Take your time.", false},
               {"other", "Thanks. Tell us more if you like.", true},
               {"unheard", "Thanks. Tell us more if you like.", false}};
  for (const auto& c : cases) {
    // The request log outlives a round of the loop, so it is emptied for the count of exactly one
    // request below to hold for each case.
    svc.clearRequests();
    std::vector<bool> closed;
    int supported = 0;
    // The first option is the same in each case and the second carries the reason under test. In
    // the "price" case both would send the same reason, which is why the tap goes by label.
    UnpaidAsk ask{"ord-7", "Month", {{"It costs too much", "price"}, {"Something else", c.reason}}};
    ui::Tester t({.size = {1280, 720}});
    mountCard(t, ui::make<UnpaidWhyCard>(
                     ask, [&](bool chosen) { closed.push_back(chosen); }, [&] { ++supported; }));
    EXPECT_TRUE(t.exists(ui::find::text("Didn't finish paying for Month? What stopped you?")));
    // Closing before an answer must report false. The callback here only records the call and
    // leaves the card mounted, so the same card can go on to be answered and then closed a second
    // time with true.
    t.tap(ui::find::byKey("unpaid-close"));
    t.tap(ui::find::text("Something else"));
    // Time for the 500 to come back, so that the reply is checked after the failure and not only
    // before it.
    idle(t);
    EXPECT_TRUE(t.exists(ui::find::text(c.reply))) << c.reason;
    EXPECT_FALSE(t.exists(ui::find::text("It costs too much")));
    EXPECT_EQ(t.exists(ui::find::text("Contact support")), c.support) << c.reason;
    if (c.support) t.tap(ui::find::text("Contact support"));
    t.tap(ui::find::byKey("unpaid-close"));
    // Comparing the whole list also catches a close reported twice or in the wrong order.
    EXPECT_EQ(closed, (std::vector<bool>{false, true})) << c.reason;
    EXPECT_EQ(supported, c.support ? 1 : 0);
    const auto sent = svc.requests("POST", "/svc/api/premium/unpaid-why");
    ASSERT_EQ(sent.size(), 1u);
    // Both sides are parsed JSON, so neither the order of the keys nor the spacing matters.
    EXPECT_EQ(sent[0].json(), parseJsonOrThrow(std::string(R"({"orderId":"ord-7","reason":")") + c.reason + "\"}"));
  }
}

TEST_F(PlanOffersTest, MyGiftMonthsTakesNoRoomUntilTheOffersHoldGiftMonths) {
  const struct {
    int status;
    const char* body;
    bool shows;
  } cases[] = {{200, R"({"giftMonths":[{"code":"G1","url":"https://brisalune.test/g/G1"}]})", true},
               {200, R"({"giftMonths":[],"year":{"saves":{"label":"Save 5"}}})", false},
               {403, R"({"message":"forbidden"})", false}};
  for (const auto& c : cases) {
    svc.on("GET", "/svc/api/me/plan-offers").status(c.status).json(parseJsonOrThrow(c.body));
    ui::Tester t({.size = {1280, 720}});
    mountCard(t, ui::make<MyGiftMonths>());
    idle(t);
    EXPECT_EQ(t.exists(ui::find::text("A month to give")), c.shows) << c.body;
    // The widget is found by type even when it draws nothing, so its height can be measured. A
    // missing heading alone would not show that no empty gap is left in the tab.
    EXPECT_EQ(t.rect(ui::find::byType<MyGiftMonths>()).height > 0, c.shows) << c.body;
  }
}

// Adds a signed-in viewer and a payments config with no plans, which the Premium screen opened by
// the card can load. The sign-out is left to the inherited TearDown.
class GiftPremiumCardTest : public PlanOffersTest {
 protected:
  void SetUp() override {
    PlanOffersTest::SetUp();
    test::signInViewer("v");
    svc.on("GET", "/svc/api/payments/config").json(parseJsonOrThrow(R"({"plans":[]})"));
  }
  // Puts the card on a page of the root navigator, because the tests open the Premium screen above
  // it and then pop back. The push is spawned, not awaited, and the idle rounds bring the page up.
  // The builder takes the flag by value since it can run again after this function has returned.
  void mountGiftCard(ui::Tester& t, bool desktop) {
    mountShell(t, desktop);
    base::spawn(root()->push(ui::pageRoute({.builder = [desktop](ui::Context&) {
      return ui::make<DesktopShell>(desktop,
                                    ui::Align({.alignment = ui::Alignment::topCenter}, ui::make<GiftPremiumCard>()));
    }})));
    idle(t);
  }
  // What the e-mail field holds, as a reader hears it.
  std::string field(ui::Tester& t) {
    for (const auto* n : t.semanticsAll({.role = ui::SemanticsRole::textField, .containing = true}))
      if (n->data.editable) return n->data.editable->text;
    // A text no test enters, so a missing field is not mistaken for an emptied one.
    return "(no field)";
  }
  // Gives null while no Premium screen is up, which lets it serve as a condition to wait on. The
  // state belongs to the mounted screen, so the pointer must be asked for again after a pop.
  PremiumScreenState* premiumScreen(ui::Tester& t) {
    if (!t.exists(ui::find::byType<PremiumScreen>())) return nullptr;
    return &t.state<PremiumScreenState>(ui::find::byType<PremiumScreen>());
  }
};

TEST_F(GiftPremiumCardTest, LooksTheAddressUpOnceThenOpensTheGiftModeForItWithTheFieldEmptied) {
  // The second's delay holds the card in its busy state long enough to press the button and Enter
  // again.
  svc.on("POST", "/svc/api/payments/gift/recipient")
      .delay(1000)
      .json(parseJsonOrThrow(R"({"recipient":{"email":"sara@brisalune.test","name":"Sara"}})"));
  ui::Tester t({.size = {1280, 720}});
  mountGiftCard(t, false);
  auto input = ui::find::byKey("gift-email");

  // Blank: nothing is asked, nothing turns busy.
  t.enterText(input, "   ");
  t.tap(ui::find::text("Continue"));
  idle(t);
  EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/gift/recipient").empty());
  EXPECT_FALSE(t.exists(ui::find::text("Checking…")));

  // Enter acts as Continue; a second press while it looks does nothing.
  t.enterText(input, "  sara@brisalune.test ");
  t.sendKey("Return");
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Checking…")));
  t.tap(ui::find::text("Checking…"));
  t.sendKey("Return");
  ASSERT_TRUE(reached("POST", "/svc/api/payments/gift/recipient", 1));
  // The address was typed with spaces around it; the service must receive it trimmed.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/gift/recipient")[0].json().value("email", ""),
            "sara@brisalune.test");
  t.pump(1000);
  ASSERT_TRUE(settle(t, [&] { return premiumScreen(t) != nullptr; }));
  // Counted after the answer has arrived, so a second look-up started by the extra presses would
  // show up here.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/gift/recipient").size(), 1u);
  PremiumScreenState& gift = *premiumScreen(t);
  EXPECT_EQ(gift.mode(), PremiumMode::gift);
  ASSERT_TRUE(gift.giftTo());
  EXPECT_EQ(gift.giftTo()->email, "sara@brisalune.test");
  EXPECT_EQ(field(t), "");

  // Busy until the Premium screen closes.
  root()->pop();
  idle(t);
  EXPECT_FALSE(premiumScreen(t));
  EXPECT_TRUE(t.exists(ui::find::text("Continue")));
}

TEST_F(GiftPremiumCardTest, ARefusalStaysUnderTheFieldWithTheAddressKept) {
  // The service answers with a code, not a sentence. The card must turn "gift_self" into the line
  // expected below.
  svc.on("POST", "/svc/api/payments/gift/recipient").status(400).json({{"message", "gift_self"}});
  ui::Tester t({.size = {1280, 1000}});
  mountGiftCard(t, true);
  auto input = ui::find::byKey("gift-email");
  t.enterText(input, "me@brisalune.test");
  t.tap(ui::find::text("Continue"));
  idle(t);
  const char* line = "That's your own email. To add days to your own plan, use Extend Premium.";
  EXPECT_TRUE(t.exists(ui::find::text(line)));
  EXPECT_EQ(field(t), "me@brisalune.test");
  EXPECT_FALSE(premiumScreen(t));
  // Typing keeps the line; in the desktop layout the form holds to 420.
  t.enterText(input, "me@brisalune.tes");
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text(line)));
  EXPECT_LE(t.rect(ui::find::byKey("gift-email")).width, 420);
  EXPECT_EQ(ui::unnamedControls(t), "");

  // The two web roads; the test service's site is plain http, which the launcher never takes.
  EXPECT_EQ(GiftPremiumCard::giftLinksUrl(), siteRoot() + "/premium/gift-links?app=linux");
  t.tap(ui::find::text("Buy gift links"));
  idle(t);
  EXPECT_TRUE(t.exists(ui::find::text("Could not open the website")));
  t.tap(ui::find::byKey("gift-patreon"));
  idle(t);
  // The full list, so it also proves that the gift links address was turned away before it reached
  // the launcher.
  EXPECT_EQ(launcher.opened, (std::vector<std::string>{"https://www.patreon.com/brisalune/gift"}));
}

TEST_F(GiftPremiumCardTest, TheAmharicEditionHasNoPatreonNote) {
  // Set before the card is mounted, so that its first build already sees the edition.
  AppEdition::amharic = true;
  ui::Tester t({.size = {1280, 720}});
  mountGiftCard(t, false);
  EXPECT_FALSE(t.exists(ui::find::byKey("gift-patreon")));
  EXPECT_TRUE(t.exists(ui::find::text("Buy gift links")));
  EXPECT_TRUE(t.exists(ui::find::text("OR SEND TO AN EMAIL")));
}

TEST_F(PlanOffersTest, PicturesOfTheOfferCardsAndTheGiftPremiumCard) {
  UnpaidAsk ask{"o1",
                "3 months",
                {{"Too expensive", "price"},
                 {"Payment didn't work", "payment"},
                 {"Just looking", "looking"},
                 {"Something else", "other"}}};
  // The opening time is fixed, so the date in the picture does not change from day to day.
  const std::vector<GiftMonth> months = {month("A", "active"), month("B", "redeemed", "Hana", 1'793'000'000'000)};
  // Builds a new tree at each call, one for each window size.
  auto offers = [&] {
    return ui::ConstrainedBox(
        {.maxWidth = 520},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::make<UnpaidWhyCard>(
                        ask, [](bool) {}, [] {}),
                    ui::Gap(12), ui::make<YearNudgeLine>(YearNudge{"380 ETB", 3}, [] {}), ui::Gap(12),
                    ui::make<FamilyOfferCard>([] {}, [] {}), ui::Gap(12), ui::make<GiftMonthsCard>(months)}));
  };
  // One size on each side of 900, the width from which the gift card below is given the desktop
  // shell.
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{600, 900}}) {
    const std::string at = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    {
      // Kept in a block of its own so this tester is gone before the second one of the round is
      // made.
      ui::Tester t({.size = size});
      mountCard(t, premium_test::backdrop(offers()));
      idle(t);
      EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/premium/offer-cards-" + at + ".png"));
    }
    ui::Tester g({.size = size});
    mountShell(g, size.width >= 900);
    base::spawn(root()->push(ui::pageRoute({.builder = [&](ui::Context&) {
      return ui::make<DesktopShell>(size.width >= 900, premium_test::backdrop(ui::make<GiftPremiumCard>()));
    }})));
    idle(g);
    EXPECT_TRUE(testing_pictures::matches(g, "docs/pictures/premium/gift-premium-card-" + at + ".png"));
  }
}

}  // namespace
}  // namespace bl
