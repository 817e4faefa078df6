// The party's views: the Watch-together button's availability per viewer and
// age, and the waiting card's lines and offers.
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "features/watch_party/party_screens_fixture.h"
#include "features/watch_party/widgets/party_waiting_card.h"
#include "features/watch_party/widgets/watch_together_button.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics_checks.h"

namespace bl::party {
namespace {

using base::Json;

class OfferTest : public PartyScreensTest {
 protected:
  // Takes the old button down first, so the next mount builds a new state whose initState goes to
  // the offer cache again. Without the empty mount the standing state could be kept and a second
  // show() would test nothing new.
  void show() {
    t.mount(ui::Nothing());
    t.pump();
    t.mount(Themed(AppTheme::dark(), ui::Column({ui::make<WatchTogetherButton>(42, "Film", std::nullopt)})));
    t.pump();
    settle();
  }
  // Counts the availability requests since the last clearRequests(). resetForTest() on the cache
  // leaves this count alone, so the expected numbers below add up through a test.
  std::size_t asks() { return asked("GET", "/svc/api/watch-party/available"); }
};

// Follows the answer from the service's JSON to the pill on screen, then the two sign-in cases:
// nobody signed in, and somebody signing in while the button is mounted.
TEST_F(OfferTest, TheButtonShowsOnlyWhatTheServiceOffers) {
  struct Case {
    Json answer;
    bool shown;
  };
  // canHost decides when it is present, so false hides the pill even from a viewer with Premium.
  // Without it, available and premium must both be true. The last answer is not an object at all
  // and must offer nothing.
  const std::vector<Case> cases = {
      {{{"available", true}, {"canHost", true}}, true},
      {{{"available", true}, {"canHost", false}, {"premium", true}}, false},
      {{{"available", true}, {"premium", true}}, true},
      {{{"available", true}, {"premium", false}}, false},
      {Json::array(), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.dump());
    // The viewer stays the same through the loop, so a kept answer would be served to the next
    // case and its JSON never read.
    PartyOfferCache::resetForTest();
    svc.on("GET", "/svc/api/watch-party/available").json(k.answer);
    show();
    EXPECT_EQ(shown("Watch together"), k.shown);
  }
  EXPECT_EQ(ui::unnamedControls(t), "");
  test::signOutViewer();
  PartyOfferCache::resetForTest();
  // Sets the count to zero after the five cases, so that zero below means a signed-out button
  // sends no request.
  svc.clearRequests();
  show();
  EXPECT_FALSE(shown("Watch together"));
  EXPECT_EQ(asks(), 0u);
  // Signing in on the open page asks for the new viewer.
  svc.on("GET", "/svc/api/watch-party/available").json({{"available", true}, {"canHost", true}});
  // The button mounted while signed out stays in place here. Its own listener on the sign-in has
  // to do the asking, as show() is not called again.
  test::signInViewer("me");
  t.pump();
  settle();
  EXPECT_EQ(asks(), 1u);
  EXPECT_TRUE(shown("Watch together"));
}

// Counts requests over several mounts: a fresh answer is shared, while age, another viewer or a
// failure each lead to a new request.
TEST_F(OfferTest, OneAskServesEveryButtonForOneViewerFor300s) {
  svc.on("GET", "/svc/api/watch-party/available").json({{"available", true}, {"canHost", true}});
  show();
  show();
  EXPECT_EQ(asks(), 1u);
  // 299,000 ms is still inside the 300,000 ms for which an answer is fresh.
  t.pump(299'000);
  show();
  EXPECT_EQ(asks(), 1u);
  // Two more seconds make the answer at least 301 s old, so the next button must ask.
  t.pump(2'000);
  show();
  EXPECT_EQ(asks(), 2u);
  // The last answer is only moments old here, so the third request comes from the change of viewer
  // alone.
  test::signInViewer("other");
  show();
  EXPECT_EQ(asks(), 3u);
  // A failed ask is forgotten: the next button asks again, and this one stays hidden.
  PartyOfferCache::resetForTest();
  // From here each show() costs one request, because a failure empties the cache: three before,
  // then a fourth and a fifth.
  svc.on("GET", "/svc/api/watch-party/available").status(500);
  show();
  EXPECT_FALSE(shown("Watch together"));
  show();
  EXPECT_EQ(asks(), 5u);
}

class WaitingCardTest : public PartyScreensTest {
 protected:
  // Replaces any callbacks in the options with recorders, so tests set only the inputs they care
  // about and read the taps from invites and premiums.
  void show(PartyWaitingCardOptions o) {
    o.onInvite = [this](const std::string& who) { invites.push_back(who); };
    o.onPremium = [this] { ++premiums; };
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::SnackBarMessenger>(ui::Box({.decoration = {.color = ui::Color(0xff0B0B0F)}},
                                                           ui::Center(ui::make<PartyWaitingCard>(std::move(o)))))));
    t.pump();
  }
  // Both records run on over all the cards that one test shows.
  std::vector<std::string> invites;
  int premiums = 0;
};

// Checks the line first as a plain function, then on a mounted card where a tap on copy brings it
// up.
TEST_F(WaitingCardTest, TheLineUnderTheInvitesFollowsLookingAndInviting) {
  // People opening the invite come before "Sent.", even when the host has invited. The host reads
  // "your invite", a guest "the invite", and one person gets the singular.
  EXPECT_EQ(waitingNextLine(1, true, true, {}), "1 person is opening your invite");
  EXPECT_EQ(waitingNextLine(3, false, false, {}), "3 people are opening the invite");
  EXPECT_EQ(waitingNextLine(0, true, true, {}), "Sent. The moment they join, the film starts for both of you.");
  // An episode number of 0 still counts as an episode: what matters is that the number is set, not
  // that it is above zero.
  EXPECT_EQ(waitingNextLine(0, true, true, {.episode = 0}),
            "Sent. The moment they join, the episode starts for both of you.");
  // Only a host who has invited gets "Sent."; a guest who passed the link on gets no line, nor
  // does a host before the first invite.
  EXPECT_EQ(waitingNextLine(0, false, true, {}), std::nullopt);
  EXPECT_EQ(waitingNextLine(0, true, false, {}), std::nullopt);

  // need is 3 rather than its default of 2, so the sentence below proves that the card prints the
  // number it was given.
  show({.code = "P1", .item = {.title = "Night Ferry"}, .need = 3, .isHost = true});
  EXPECT_TRUE(shown("Waiting for a friend to join"));
  EXPECT_TRUE(
      shown("Without Premium, the film plays when at least 3 of you are here. Share the party link to bring "
            "someone in."));
  EXPECT_FALSE(t.exists(ui::find::textContaining("Sent.")));
  t.tap(ui::find::byKey(ui::Key("invite-copy")));
  t.pump(100);
  EXPECT_TRUE(shown("Invite link copied"));
  // The test hands over no new options after the tap, so the card itself must remember that an
  // invite went out.
  EXPECT_TRUE(shown("Sent. The moment they join, the film starts for both of you."));
  EXPECT_EQ(invites, std::vector<std::string>{"copy"});
  EXPECT_TRUE(t.exists(ui::find::textContaining("Your parties start the moment you press play, with any title.")));
  EXPECT_EQ(ui::unnamedControls(t), "");
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/waiting-full-1280x720.png"));
  t.pump(6000);
}

// Compares the compact form for a viewer without Premium with the full form for one who has it.
TEST_F(WaitingCardTest, CompactOffersShareAndCopyOnlyAndPremiumSeesNoOffer) {
  show({.code = "P1", .sameNetwork = true, .compact = true});
  EXPECT_TRUE(shown("You're on the same connection"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("invite-share"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("invite-copy"))));
  // The compact form leaves out the messenger buttons; the full form further down has them,
  // checked there by the WhatsApp one.
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("invite-telegram"))));
  EXPECT_TRUE(shown("Host your own with Premium"));
  t.tap(ui::find::byKey(ui::Key("waiting-premium")));
  t.pump();
  EXPECT_EQ(premiums, 1);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/waiting-compact-1280x720.png"));

  show({.code = "P2", .premium = true});
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("waiting-premium"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("invite-whatsapp"))));
  t.pump(6000);
}

// The price line says a day's price when there is one, else the month's, and in the Amharic
// edition writes the first " ETB" in Amharic.
TEST_F(WaitingCardTest, ThePromotionsLineNamesItsPriceAndCountry) {
  // Has both prices, so the expected "10 ETB" shows that the day's price wins over the month's 300
  // ETB.
  const LaunchPromo daily{
      .flag = "🇪🇹", .country = "Ethiopia", .price = "300 ETB", .perDay = "10 ETB", .methods = "Telebirr"};
  // Has no perDay, so the line falls back to price and says "a month".
  const LaunchPromo monthly{.flag = "🇰🇪", .country = "Kenya", .price = "KES 400", .methods = "M-Pesa or card"};
  const struct {
    LaunchPromo promo;
    bool amharic;
    const char *before, *price, *after;
  } cases[] = {{daily, false, "🇪🇹 ", "10 ETB", " a day in Ethiopia · Telebirr"},
               {daily, true, "🇪🇹 ", "10 ብር", " a day in Ethiopia · Telebirr"},
               {monthly, false, "🇰🇪 ", "KES 400", " a month in Kenya · M-Pesa or card"}};
  for (const auto& c : cases) {
    // The edition is a global switch. It goes back to false right after the one call, before the
    // check, so no later card or test runs in the Amharic edition.
    AppEdition::amharic = c.amharic;
    const PromoLine line = promoLineOf(c.promo);
    AppEdition::amharic = false;
    EXPECT_EQ(std::tuple(line.before, line.price, line.after), std::tuple(c.before, c.price, c.after)) << c.after;
  }

  // Asked once, by the full form for a viewer without Premium only; none leaves the line out.
  int asked = 0;
  // The hook captures this by reference, so resetting it later changes what the next card is told
  // without filling the hook again.
  std::optional<LaunchPromo> answer = monthly;
  auto hook = LaunchHooks::countryPromo.fill([&]() -> base::Task<std::optional<LaunchPromo>> {
    ++asked;
    co_return answer;
  });
  show({.code = "P1", .isHost = true});
  // The price arrives from a coroutine after the card is mounted, so one more pump is given to
  // draw it.
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::textContaining("KES 400 a month in Kenya · M-Pesa or card")));
  // One card is compact, the other belongs to a viewer with Premium. Each is mounted afresh, so a
  // wrong ask would raise the count above 1.
  for (PartyWaitingCardOptions o : {PartyWaitingCardOptions{.code = "P2", .compact = true},
                                    PartyWaitingCardOptions{.code = "P3", .premium = true}}) {
    t.mount(ui::Nothing());
    show(std::move(o));
  }
  EXPECT_EQ(asked, 1);
  answer.reset();
  t.mount(ui::Nothing());  // a new card asks again
  show({.code = "P4", .isHost = true});
  t.pump();
  // The second ask proves that the line is missing because the answer was empty, not because the
  // card never asked.
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(t.exists(ui::find::textContaining("a month in")));
  t.pump(6000);
}

}  // namespace
}  // namespace bl::party
