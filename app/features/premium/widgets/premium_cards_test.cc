// The cards around Premium against the fake service: the countdown's day boundaries and its
// extend button, the country card's hide window, opening and bonus, the welcome-back claim,
// dismissal and clock formats, the invite-friends share, and each card absent with nothing to show.
#include <cstdlib>

#include "base/async/run_until.h"
#include "core/api/premium_status.h"
#include "core/storage/app_storage.h"
#include "features/auth/test_viewer.h"
#include "features/premium/data/country_promo.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_test_fixture.h"
#include "ui/animation/reduced_motion.h"
#include "features/premium/widgets/country_premium_card.h"
#include "features/premium/widgets/invite_friends_card.h"
#include "features/premium/widgets/plan_expiry_bar.h"
#include "features/premium/widgets/welcome_back_card.h"
#include "platform/prefs/prefs.h"
#include "testing/pictures.h"
#include "ui/layout.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
using premium_test::PremiumViewTest;
// In milliseconds, as the clock and the grant times are; a day is 86'400'000.
constexpr std::int64_t kHour = 3'600'000, kDay = 24 * kHour;

// The fixture for the cards that depend on the viewer and on Premium. Both resets are needed
// because that state is held outside the test: a grant adopted in one test would otherwise hide or
// show cards in the next.
class PremiumCardsTest : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    premium::resetForTest();
    PremiumStatus::resetForTest();
    svc.on("*", "/svc/*").status(404);
  }
  void TearDown() override {
    test::signOutViewer();
    settleExchanges();
    PremiumViewTest::TearDown();
  }
  // Found, and the card's size settled so taps land.
  bool shows(ui::Tester& t, const std::string& text) {
    // Pumps a frame per try until the text is there or 5000 ms have gone. The 300 ms after it
    // outlast the welcome-back card's 220 ms growth. The result tells whether the text was found,
    // not whether it is still there after those 300 ms.
    const bool found = base::runUntil(
        [&] {
          t.pump(16);
          return t.exists(ui::find::text(text));
        },
        5000);
    t.pump(300);
    return found;
  }
  // Frames and exchanges take turns, so a request started by one answer can finish within the same
  // call.
  void idle(ui::Tester& t) {
    for (int i = 0; i < 20; ++i) {
      t.pump(16);
      exchangesEnd(200);
    }
  }
};

TEST_F(PremiumCardsTest, TheCountdownsDayBoundariesAndItsExtendButton) {
  const Moment now = Moment(std::chrono::milliseconds(1'800'000'000'000));
  auto at = [&](std::int64_t leftMs) { return now + std::chrono::milliseconds(leftMs); };
  // One millisecond over seven days gives no notice, while the first case below, exactly seven
  // days, gives one.
  EXPECT_FALSE(expiryNotice(at(7 * kDay + 1), true, now, true));
  const struct {
    // Part days round up: 36 hours is a day and a half and counts as 2. Under one day the count
    // becomes "<1" with a sentence of its own. The urgent look starts at exactly three days; four
    // days is still calm.
    std::int64_t left;
    const char *count, *unit, *sentence;
    bool urgent;
  } cases[] = {{7 * kDay, "7", "days left", "7 days left until your plan expires", false},
               {4 * kDay, "4", "days left", "4 days left until your plan expires", false},
               {3 * kDay, "3", "days left", "3 days left until your plan expires", true},
               {36 * kHour, "2", "days left", "2 days left until your plan expires", true},
               {20 * kHour, "<1", "day left", "Your plan expires in less than a day", true}};
  for (const auto& c : cases) {
    // The present moment is passed in, so the boundaries are exact and do not hang on the running
    // clock.
    const auto notice = expiryNotice(at(c.left), true, now, true);
    ASSERT_TRUE(notice) << c.left;
    EXPECT_EQ(std::tuple(notice->count, notice->unit, notice->sentence, notice->urgent),
              std::tuple(std::string(c.count), std::string(c.unit), std::string(c.sentence), c.urgent));
    ui::Tester t({.size = {1280, 720}});
    mountCard(t, PlanCountdownCard(*notice));
    // A screen reader hears the one full sentence, though the card draws the count as a text of
    // its own.
    EXPECT_TRUE(t.semanticsExists({.name = c.sentence})) << t.dumpSemantics();
    EXPECT_TRUE(t.exists(ui::find::text(c.count)));
  }
  // Narrow: the button goes under the count.
  {
    ui::Tester narrow({.size = {400, 400}});
    // Three days lies inside the seven-day window, so there is a notice to dereference.
    mountCard(narrow, PlanCountdownCard(*expiryNotice(at(3 * kDay), true, now, true)));
    // The 20 pixels of margin tell a button on a row of its own from one merely set a little lower
    // beside the count.
    EXPECT_GT(narrow.rect(ui::find::text("Extend Premium")).y, narrow.rect(ui::find::text("3")).y + 20);
  }

  // The bar: nothing without Premium; a card for an extendable plan ending in 3 days, whose
  // button opens the Premium screen.
  ui::Tester t({.size = {1280, 720}});
  mountCard(t, PlanExpiryBar());
  EXPECT_FALSE(t.exists(ui::find::text("Extend Premium")));
  // Leaves 71 hours, which still rounds up to 3 days. The bar is already mounted, so it has to
  // follow the status by itself.
  PremiumStatus::instance().adoptGrant(base::clock().wallMs() + 3 * kDay - kHour, true);
  ASSERT_TRUE(shows(t, "Extend Premium"));
  test::signInViewer("v");
  svc.on("GET", "/svc/api/payments/config").json(parseJsonOrThrow(R"({"plans":[]})"));
  t.tap(ui::find::text("Extend Premium"));
  idle(t);
  std::size_t opened = 0;
  // Counts the routes by name, so that a button opening the screen twice would fail as surely as
  // one that opens none.
  for (const auto& r : root()->stack().routes()) opened += r->settings().name == "premium";
  EXPECT_EQ(opened, 1u);
}

// Makes Kenya the viewer's country through the locale. LC_ALL and LC_MESSAGES outrank LANG, so
// they are removed first, and the geo answer is an empty object that names no country.
class CountryCardTest : public PremiumCardsTest {
 protected:
  void SetUp() override {
    PremiumCardsTest::SetUp();
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_KE.UTF-8", 1);
    // The static task starts the restore once for the whole process; the polls after that, and the
    // later tests, look at the same task. Without static each poll would begin another restore.
    ASSERT_TRUE(base::runUntil([] {
      static auto restoring = AuthService::instance().restore();
      return restoring.done();
    }, 5000));
    svc.on("GET", "/svc/api/geo").json(parseJsonOrThrow("{}"));
  }
};

TEST_F(CountryCardTest, ShowsTheLocalPriceOpensTheCountrysPageAndHidesForAFortnight) {
  ui::Tester t({.size = {1280, 720}});
  const std::string ends = "2099-01-01T00:00:00Z";
  // The market's country has to be the KE of the locale, and its month plan supplies the price the
  // card reads out.
  svc.on("GET", "/svc/api/payments/agent/markets").json(parseJsonOrThrow(R"({"markets":[{"country":"KE",
    "agentsOnline":1,"methods":["M-Pesa"],"plans":[{"code":"month","price":"KES 500"}]}]})"));
  mountCard(t, ui::make<CountryPremiumCard>());
  ASSERT_TRUE(shows(t, "Premium in Kenya"));
  EXPECT_TRUE(t.semanticsExists({.name = "Premium in Kenya. KES 500 a month · M-Pesa"})) << t.dumpSemantics();
  // The test's site is plain http, which no launcher opens: the viewer is told so.
  t.tap(ui::find::byKey(ui::Key("country-premium")));
  EXPECT_TRUE(shows(t, "Could not open the payment page"));

  // A viewer with Premium never sees it.
  test::signInViewer("v");
  // A grant without an end date. One frame must be enough for the card to go.
  PremiumStatus::instance().adoptGrant(std::nullopt);
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("Premium in Kenya")));
  test::signOutViewer();
  // Back after the sign-out, so the card was held back for that viewer only and was not marked as
  // hidden.
  ASSERT_TRUE(shows(t, "Premium in Kenya"));

  // Hidden: gone at once, and not even asked for again within 14 days.
  t.tap(ui::find::byKey(ui::Key("country-premium-hide")));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("Premium in Kenya")));
  // Emptied so that only requests made by the card mounted next are counted. That card is a new
  // one and can know of the hiding only from the stored preference.
  svc.clearRequests();
  mountCard(t, ui::make<CountryPremiumCard>());
  idle(t);
  EXPECT_TRUE(svc.requests("GET", "/svc/api/geo").empty());
  EXPECT_FALSE(t.exists(ui::find::text("Premium in Kenya")));
  // Fifteen days later it loads again.
  AppStorage::prefs()->setInt(kPromoHiddenKey, base::clock().wallMs() - 15 * kDay);
  // The preference holds the time of hiding, so setting it 15 days back passes the 14-day window
  // without moving the clock.
  mountCard(t, ui::make<CountryPremiumCard>());
  ASSERT_TRUE(shows(t, "Premium in Kenya"));
}

TEST_F(CountryCardTest, TheBonusLineGoesWhenTheCampaignEnds) {
  ui::Tester t({.size = {1280, 720}});
  const std::int64_t end = base::clock().wallMs() + kHour;
  // Written in UTC to match the Z at its end. Dividing by 1000 drops the milliseconds, so the
  // campaign may end up to a second before the value of end, never after it.
  const std::string iso = [&] {
    const std::time_t s = std::time_t(end / 1000);
    std::tm u{};
    gmtime_r(&s, &u);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &u);
    return std::string(b);
  }();
  svc.on("GET", "/svc/api/payments/agent/markets").json(parseJsonOrThrow(R"({"markets":[{"country":"KE",
    "agentsOnline":1,"methods":["M-Pesa"],"plans":[{"code":"month","price":"KES 500"}],
    "campaign":{"title":"Madaraka","endsAt":")" + iso + R"(","bonus":{"month":5}}}]})"));
  mountCard(t, ui::make<CountryPremiumCard>());
  ASSERT_TRUE(shows(t, "Madaraka: +5 days free"));
  // Jumps past the end with a second to spare; the next frame then draws the card without the
  // line. Only the bonus goes, and the price card stays.
  t.pump(kHour + 1000);
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("Madaraka: +5 days free")));
  EXPECT_TRUE(t.exists(ui::find::text("Premium in Kenya")));
}

TEST_F(PremiumCardsTest, WelcomeBackClaimsAndClosesAndTellsTheEndInEitherClock) {
  // 2027-01-15 10:00 local; the end today, tomorrow and later.
  std::tm base{.tm_min = 0, .tm_hour = 10, .tm_mday = 15, .tm_mon = 0, .tm_year = 127};
  // Lets mktime work out whether summer time applies, so 10:00 is local wall time in whatever zone
  // the test runs.
  base.tm_isdst = -1;
  const std::int64_t now = std::int64_t(std::mktime(&base)) * 1000;
  // 10:00 plus 4 hours 5 minutes is 14:05 on the same date, and 24 hours on is the next date. 50
  // hours on is 12:00 two days later, where only the time is given.
  EXPECT_EQ(welcomeBackEnds(now + 4 * kHour + 5 * 60'000, now, true), "today at 14:05");
  EXPECT_EQ(welcomeBackEnds(now + 4 * kHour + 5 * 60'000, now, false), "today at 2:05 PM");
  EXPECT_EQ(welcomeBackEnds(now + 24 * kHour, now, true), "tomorrow at 10:00");
  EXPECT_EQ(welcomeBackEnds(now + 24 * kHour, now, false), "tomorrow at 10:00 AM");
  EXPECT_EQ(welcomeBackEnds(now + 50 * kHour, now, true), "12:00");

  ui::Tester t({.size = {1280, 720}});
  auto& check = svc.on("GET", "/svc/api/me/welcome-back").json(parseJsonOrThrow(R"({"show":true,"state":"offer"})"));
  // The first claim fails and those after it succeed, which takes the card through its error line
  // and then to the running day.
  auto& post = svc.on("POST", "/svc/api/me/welcome-back").status(500).then().json(parseJsonOrThrow("{}"));
  mountCard(t, ui::make<WelcomeBackCard>());
  idle(t);
  EXPECT_EQ(check.hits(), 0);  // signed out: nothing asked, nothing shown
  // The card was mounted signed out, so it must hear of the sign-in and ask the service then.
  test::signInViewer("v");
  ASSERT_TRUE(shows(t, "Start my free day"));
  t.tap(ui::find::text("Start my free day"));
  ASSERT_TRUE(shows(t, "Could not start it. Try again in a minute."));
  t.tap(ui::find::text("Start my free day"));
  ASSERT_TRUE(shows(t, "Your free Premium day is on"));  // no "until": a day from the claim
  EXPECT_TRUE(t.exists(ui::find::text("Keep Premium")));
  t.tap(ui::find::byKey(ui::Key("welcome-back-close")));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("Your free Premium day is on")));
  // Three posts in all: the failed claim, the claim that worked, and the dismissal sent by
  // closing.
  ASSERT_TRUE(reached("POST", "/svc/api/me/welcome-back", 3));
  EXPECT_EQ(svc.requests("POST", "/svc/api/me/welcome-back").back().body, R"({"action":"dismiss"})");
  (void)post;
}

// A change of face fades the old one out over the new while the height follows; with reduced
// motion the new face stands at once.
TEST_F(PremiumCardsTest, WelcomeBackFacesFadeOverOneAnother) {
  ui::Tester t({.size = {1280, 720}});
  svc.on("GET", "/svc/api/me/welcome-back").json(parseJsonOrThrow(R"({"show":true,"state":"offer"})"));
  svc.on("POST", "/svc/api/me/welcome-back").json(parseJsonOrThrow("{}"));
  test::signInViewer("v");
  mountCard(t, ui::make<WelcomeBackCard>());
  ASSERT_TRUE(shows(t, "Start my free day"));
  t.tap(ui::find::text("Start my free day"));
  // Polls by hand, since shows() pumps 300 ms more and the 220 ms fade would be over before it
  // could be looked at.
  ASSERT_TRUE(base::runUntil(
      [&] {
        t.pump(16);
        return t.exists(ui::find::text("Your free Premium day is on"));
      },
      5000));
  // About 60 ms into the 220 the old line is still in the tree; the 300 ms below take it past the
  // end.
  t.pump(60);
  EXPECT_TRUE(t.exists(ui::find::text("Stream or download anything for 24 hours."))) << "the offer went at once";
  t.pump(300);
  EXPECT_FALSE(t.exists(ui::find::text("Stream or download anything for 24 hours.")));

  ui::setReducedMotion(true);
  t.tap(ui::find::byKey(ui::Key("welcome-back-close")));
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("Your free Premium day is on")));
  // The setting is global, so it goes back to normal for the tests that follow.
  ui::setReducedMotion(false);
}

TEST_F(PremiumCardsTest, InviteFriendsShowsOnlyWithALinkAndCopiesItToShare) {
  ui::Tester t({.size = {1280, 720}});
  // The programme is on, but without a code there is no link to share, so the card must stay away.
  auto none = []() -> base::Task<std::optional<ReferralView>> {
    co_return ReferralView::fromJson(parseJsonOrThrow(R"({"on":true,"days":7})"));
  };
  mountCard(t, ui::make<InviteFriendsCard>(none));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("Invite friends")));
  auto some = []() -> base::Task<std::optional<ReferralView>> {
    co_return ReferralView::fromJson(parseJsonOrThrow(R"({"on":true,"code":"ABC","days":7,"paid":2,"daysEarned":14})"));
  };
  mountCard(t, ui::make<InviteFriendsCard>(some));
  ASSERT_TRUE(shows(t, "2 paid · you earned 14 days"));
  t.tap(ui::find::text("Share your link"));
  EXPECT_TRUE(shows(t, "Link copied"));
}

// Each card as the home and the Me tab show it, at 1280x720 and below 900 wide: the countdown
// (a lighter and an urgent ring), the welcome back's offer and its running day, the invite
// card before and after friends paid, and the country card without and with a bonus.
TEST_F(CountryCardTest, PicturesOfEachCard) {
  const Moment now = Moment(std::chrono::milliseconds(1'800'000'000'000));
  const auto notice = [&](std::int64_t left) {
    return *expiryNotice(now + std::chrono::milliseconds(left), true, now, true);
  };
  // The task keeps only the pointer, so the JSON must outlive the card. The string literals passed
  // below do.
  auto referrals = [](const char* json) {
    return [json]() -> base::Task<std::optional<ReferralView>> { co_return ReferralView::fromJson(parseJsonOrThrow(json)); };
  };
  auto column = [](ui::Refs cards) {
    return premium_test::backdrop(ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, std::move(cards)));
  };
  const struct {
    const char* name;
    const char* welcomeBack;  // the service's answer, for the welcome-back card
    const char* shown;
  } cards[] = {
      {"countdown-cards", nullptr, "5"},
      {"welcome-back-offer", R"({"show":true,"state":"offer"})", "Start my free day"},
      {"welcome-back-on", R"({"show":true,"state":"on","until":"2099-01-01T12:00:00Z"})", "Keep Premium"},
      {"invite-friends-cards", nullptr, "2 paid · you earned 14 days"},
      {"country-card", nullptr, "Premium in Kenya"},
      {"country-card-bonus", nullptr, "Madaraka: +5 days free"},
  };
  // Left open after the plans, so that a campaign can be added inside the same market before the
  // closing brackets are put on.
  const std::string market = R"({"markets":[{"country":"KE","agentsOnline":1,"methods":["M-Pesa","Airtel Money"],
    "plans":[{"code":"month","price":"KES 500"}])";
  // The referral link names the site: the real one, not the test service's port.
  const std::string origin = g_getenv("BL_SERVICE_ORIGIN");
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{600, 900}}) {
    const std::string at = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    for (const auto& c : cards) {
      SCOPED_TRACE(std::string(c.name) + " " + at);
      const std::string name = c.name;
      ui::Ref card;
      if (name == "countdown-cards") {
        // Five days gives the calm ring and twenty hours the urgent one, both in a single picture.
        card = column({PlanCountdownCard(notice(5 * kDay)), ui::Gap(12), PlanCountdownCard(notice(20 * kHour))});
      } else if (name.rfind("country-card", 0) == 0) {
        // As it stands once grown in (the growing itself is not pictured).
        ui::setReducedMotion(true);
        const std::string campaign = name == "country-card-bonus"
            ? R"(,"campaign":{"title":"Madaraka","endsAt":"2099-01-01T00:00:00Z","bonus":{"month":5}})"
            : "";
        // Answers are kept by path, so without this the bonus card could be drawn from the market
        // loaded for the plain one.
        for (const char* path : {"/api/geo", "/api/payments/agent/markets"}) api().forgetAnswer(path);
        svc.on("GET", "/svc/api/payments/agent/markets").json(parseJsonOrThrow(market + campaign + "}]}"));
        card = column({ui::make<CountryPremiumCard>()});
      } else if (c.welcomeBack) {
        test::signInViewer("v");
        // The offer and the running day come from the same path, so the answer kept from an
        // earlier picture must go first.
        api().forgetAnswer("/api/me/welcome-back");
        svc.on("GET", "/svc/api/me/welcome-back").json(parseJsonOrThrow(c.welcomeBack));
        card = column({ui::make<WelcomeBackCard>()});
      } else {
        g_setenv("BL_SERVICE_ORIGIN", "https://brisalune.com", TRUE);
        card = column({ui::make<InviteFriendsCard>(referrals(R"({"on":true,"code":"DEMO7","days":7,"paid":0})")),
                       ui::Gap(12),
                       ui::make<InviteFriendsCard>(
                           referrals(R"({"on":true,"code":"DEMO7","days":7,"paid":2,"daysEarned":14})"))});
      }
      ui::Tester t({.size = size});
      mountCard(t, card);
      ASSERT_TRUE(shows(t, c.shown));
      idle(t);
      EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/premium/" + name + "-" + at + ".png"));
      // Done after each card, whether or not that card changed them, so that the next one starts
      // from the same settings.
      g_setenv("BL_SERVICE_ORIGIN", origin.c_str(), TRUE);
      ui::setReducedMotion(false);
      test::signOutViewer();
    }
  }
}

}  // namespace
}  // namespace bl
