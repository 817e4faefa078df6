// The offer and its plan rules, orders and the order calls against the fake service.
#include <gtest/gtest.h>

#include "core/api/api_test_fixture.h"
#include "features/premium/data/payments_api.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// Errors from parsing or reading pass through, which lets a test expect JsonTypeError from a bad
// offer.
PremiumOffer offerOf(const char* json) { return PremiumOffer::fromJson(parseJsonOrThrow(json)); }

// Month and half-year on every rail, a year sold in Ethiopia and India only (no USD price).
constexpr const char* kPlans = R"({"plans":[
  {"code":"month","name":"Month","durationDays":30,"etbMinor":15000,"listEtbMinor":20000,"usdMinor":199,"inrMinor":19900,"rails":["ethiopia","india","world"]},
  {"code":"half_year","name":"Half year","durationDays":182,"etbMinor":80000,"usdMinor":999,"inrMinor":99900,"rails":["ethiopia","india","world"]},
  {"code":"year","name":"Year","durationDays":365,"etbMinor":120000,"inrMinor":150000,"rails":["ethiopia","india",7]},
  "not a plan"]})";

TEST(PremiumOffer, ReadsAnOfferWithoutRailsAsClosedAndSkipsItemsThatAreNoPlans) {
  const PremiumOffer o = offerOf(kPlans);
  ASSERT_EQ(o.plans.size(), 3u);
  // The third plan lists the number 7 among its rails, and it is kept as the text "7". The fourth
  // item of kPlans is a plain string and is dropped, hence three plans.
  EXPECT_EQ(o.plans[2].rails, (std::vector<std::string>{"ethiopia", "india", "7"}));
  EXPECT_FALSE(o.worldAvailable || o.indiaAvailable || o.indiaPaused || o.payee || o.openOrder);
  EXPECT_EQ(o.patreon.monthlyPriceUsdMinor, 199);
  EXPECT_FALSE(o.membership.active);

  const PremiumOffer paused = offerOf(R"({"rails":{"india":{"available":false,"reason":"paused"},
    "ethiopia":{"payee":{"name":"Brisalune","number":"0911"}}},"openOrder":{"status":"verifying"},
    "patreon":{"tiers":{"premium":{"monthlyUsdMinor":0},"family":{"title":"Family","monthlyUsdMinor":499}},"tier":"gold"},
    "giftMonth":{"plans":["year",3,"month"],"links":{"month":2.7}}})");
  EXPECT_TRUE(paused.indiaPaused);
  EXPECT_EQ(paused.payee->number, "0911");
  EXPECT_FALSE(paused.openOrder);  // no id, no order
  // This tier has a price of zero and neither title nor url, and reads as no tier at all.
  EXPECT_FALSE(paused.patreon.premium);
  EXPECT_FALSE(paused.patreon.family);  // a family tier without an address is dropped
  EXPECT_FALSE(paused.patreon.tier);
  // The order of "plans" is kept and the 3 is skipped. The year has no entry in "links" and counts
  // as 1, while the month's 2.7 is cut to 2 rather than rounded to 3.
  EXPECT_EQ(paused.giftMonths, (GiftMonths{{"year", 1}, {"month", 2}}));
  // The reason alone does not pause the rail: with available true, "paused" is ignored.
  EXPECT_FALSE(offerOf(R"({"rails":{"india":{"available":true,"reason":"paused"}}})").indiaPaused);
  // An item that is an object is taken as a plan, so a code of the wrong type throws instead of
  // being skipped like the string in kPlans.
  EXPECT_THROW(offerOf(R"({"plans":[{"code":5}]})"), base::JsonTypeError);
}

TEST(PremiumOffer, ChoosesTheDefaultPlanBySuggestionThenBestValueThenTheFirstSold) {
  // The best value goes by price per day. In Ethiopia the month costs 15000 / 30 = 500, the half
  // year 80000 / 182 ≈ 440 and the year 120000 / 365 ≈ 329, so the year wins. On world only the
  // month (199 / 30 ≈ 6.6) and the half year (999 / 182 ≈ 5.5) have a price, so the half year
  // wins.
  const struct {
    const char* suggested;
    PayRail rail;
    std::optional<std::string> want;
  } cases[] = {
      {"half_year", PayRail::ethiopia, "half_year"},  // suggested and sold there
      {"year", PayRail::world, "half_year"},          // not sold on world: the best value there
      {"", PayRail::ethiopia, "year"},
      {"", PayRail::india, "year"},
      {"", PayRail::patreon, std::nullopt},
  };
  for (const auto& c : cases) {
    Json j = parseJsonOrThrow(kPlans);
    // The key is added only for the cases that name a plan; the others test an offer without a
    // suggestion.
    if (*c.suggested) j["suggestedPlan"] = c.suggested;
    EXPECT_EQ(PremiumOffer::fromJson(j).defaultPlanFor(c.rail), c.want) << c.suggested << int(c.rail);
  }
  EXPECT_FALSE(PremiumOffer().defaultPlanFor(PayRail::ethiopia));
  EXPECT_FALSE(offerOf(kPlans).plans[0].sellableOn(PayRail::patreon));
}

// A plan without a price on a rail was judged by its ETB price and came out best (and chosen) there.
TEST(PremiumOffer, JudgesBestValueOnEachRailsOwnPriceAndNeverPicksAnUnpricedPlan) {
  const PremiumOffer o = offerOf(R"({"plans":[
    {"code":"month","durationDays":30,"etbMinor":15000,"usdMinor":300,"rails":["ethiopia","world"]},
    {"code":"year","durationDays":365,"usdMinor":2400,"rails":["ethiopia","world"]},
    {"code":"promo","durationDays":30,"etbMinor":1000,"rails":["ethiopia","world"]}]})");
  // The promo costs 1000 / 30 ≈ 33 a day against 500 for the month.
  EXPECT_EQ(o.bestValueCode(PayRail::ethiopia), "promo");  // the year has no ETB price
  // The year costs 2400 / 365 ≈ 6.6 a day against 300 / 30 = 10 for the month.
  EXPECT_EQ(o.bestValueCode(PayRail::world), "year");      // promo has no USD price
  EXPECT_EQ(o.defaultPlanFor(PayRail::world), "year");
  EXPECT_EQ(o.bestValueCode(PayRail::india), std::nullopt);
  EXPECT_EQ(o.defaultPlanFor(PayRail::india), std::nullopt);
}

TEST(PremiumPlan, PricesPerRailPerWeekAndTwoHalves) {
  const PremiumOffer o = offerOf(kPlans);
  const PremiumPlan &month = o.plans[0], &year = o.plans[2];
  EXPECT_EQ(month.priceOn(PayRail::ethiopia), "150 ETB");
  EXPECT_EQ(month.priceOn(PayRail::ethiopia, true), "200 ETB");
  EXPECT_EQ(month.priceOn(PayRail::india), "₹199");
  // The year has no USD price, and a direct rail answers that with an empty text, not with
  // nullopt.
  EXPECT_EQ(year.priceOn(PayRail::world), "");
  // 150 ETB over 30 days is 150 * 7 / 30 = 35 a week.
  EXPECT_EQ(month.perWeekOn(PayRail::ethiopia), "≈ 35 ETB/week");
  EXPECT_EQ(month.perWeekOn(PayRail::world), std::nullopt);
  const auto weekly = [](std::int64_t days, std::int64_t minor) {
    // The plan has no rails here, so the weekly price must depend on the duration and the ETB
    // price alone, not on where the plan is sold. Seven days is just under the limit and eight is
    // the first length that gets a text.
    return PremiumPlan{.durationDays = days, .etbMinor = minor}.perWeekOn(PayRail::ethiopia);
  };
  EXPECT_EQ(weekly(7, 2000), std::nullopt);
  EXPECT_EQ(weekly(8, 2000), "≈ 18 ETB/week");  // 17.5 rounds away from zero

  // Twice the half year: 2 * 80000 = 160000 minor units, shown as 1600 ETB.
  EXPECT_EQ(o.twoHalvesOn(year, PayRail::ethiopia), "1600 ETB");
  // The sum uses the half year's own USD price, 2 * 999 = 1998, so it works although the year has
  // no price on this rail.
  EXPECT_EQ(o.twoHalvesOn(year, PayRail::world), "$19.98");
  EXPECT_EQ(o.twoHalvesMinor(month, PayRail::ethiopia), std::nullopt);
  PremiumOffer noHalf = o;
  // The half year keeps its INR price but is no longer sold in India. That is enough to remove the
  // comparison, so a price alone does not make a plan count.
  noHalf.plans[1].rails = {"ethiopia"};
  EXPECT_EQ(noHalf.twoHalvesMinor(year, PayRail::india), std::nullopt);
}

TEST(PaymentOrder, ReadsOrdersAndTellsTheirStatus) {
  EXPECT_FALSE(PaymentOrder::fromJson(parseJsonOrThrow(R"({"id":""})")));
  const auto bare = PaymentOrder::fromJson(parseJsonOrThrow(R"({"id":"o1"})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, "unknown");
  EXPECT_EQ(bare->currency, "ETB");
  // An order without a status is in no group, so code that branches on these three must also
  // handle none of them being true.
  EXPECT_FALSE(bare->isPaid() || bare->isDead() || bare->awaitsReview());
  const auto gift = PaymentOrder::fromJson(parseJsonOrThrow(
      R"({"id":"o2","amountMinor":15000,"giftTo":{"email":"a@b.c","name":"  "},"giftLinks":false,
          "priceSnapshot":{"family":{}},"intent":{"kind":"extend"}})"));
  // A name made only of spaces is read as no name.
  EXPECT_EQ(gift->gift, (GiftRecipient{"a@b.c", std::nullopt}));
  // The flags come from different places: family from an object inside priceSnapshot, extend from
  // the intent's kind. giftLinks reads true here even though the answer holds false for it.
  EXPECT_TRUE(gift->giftLinks && gift->family && gift->extend);
  EXPECT_EQ(gift->amountLabel(), "150.00 ETB");
  // The order itself is still read; only the recipient is dropped.
  EXPECT_FALSE(PaymentOrder::fromJson(parseJsonOrThrow(R"({"id":"o","gift":{"email":"nobody"}})"))->gift);
  // "paid" is not isPaid(): the money still awaits review, and only "credited" counts as paid.
  // "refunded" belongs to no group.
  const struct {
    const char* status;
    bool paid, dead, review;
  } rows[] = {{"credited", true, false, false}, {"expired", false, true, false}, {"canceled", false, true, false},
              {"failed", false, true, false},   {"paid", false, false, true},    {"refunded", false, false, false}};
  for (const auto& r : rows) {
    PaymentOrder o{.id = "o", .status = r.status};
    EXPECT_EQ(std::tuple(o.isPaid(), o.isDead(), o.awaitsReview()), std::tuple(r.paid, r.dead, r.review)) << r.status;
  }
}

TEST(ProofAnswer, IsRefusedByStateOrReasonUnlessCredited) {
  // A true credited flag wins over a rejected state. The text "true" is not that flag, so the
  // fifth case is refused by its state. A reason such as "receipt_reused" refuses even while the
  // state is "checking", and an answer that is no object gives the defaults, which are not
  // refused.
  const struct {
    const char* json;
    bool refused;
  } cases[] = {
      {R"({"credited":true,"state":"rejected"})", false},          {R"({"state":"rejected","reason":"late"})", true},
      {R"({"state":"checking","reason":"receipt_reused"})", true}, {R"({"state":"in_review"})", false},
      {R"({"credited":"true","state":"rejected"})", true},         {R"([1])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProofAnswer::fromJson(parseJsonOrThrow(c.json)).refused(), c.refused) << c.json;
}

TEST(OrderBody, SendsTheGiftOrTheExtendIntentNeverBoth) {
  // The fields are filled in the order planCode, rail, giftEmail, giftMessage, extend. The third
  // case sets both a gift and extend, and the gift wins. Its message is trimmed, and a message of
  // spaces only is left out of the body.
  const struct {
    OrderAsk ask;
    const char* want;
  } cases[] = {
      {{"month", "ethiopia"}, R"({"planCode":"month","rail":"ethiopia"})"},
      {{"year", "world", std::nullopt, std::nullopt, true},
       R"({"planCode":"year","rail":"world","intent":{"kind":"extend"}})"},
      {{"year", "india", "f@x.y", "  enjoy ", true},
       R"({"planCode":"year","rail":"india","giftEmail":"f@x.y","giftMessage":"enjoy"})"},
      {{"year", "india", "f@x.y", "   "}, R"({"planCode":"year","rail":"india","giftEmail":"f@x.y"})"},
  };
  // The bodies are compared as text, so the order of the keys matters as well as their values.
  for (const auto& c : cases) EXPECT_EQ(base::dumpJson(orderBody(c.ask)), c.want);
}

// Adds nothing to ApiClientTest; it gives the tests that call the fake service a suite name of
// their own.
class PaymentsApiTest : public ApiClientTest {};

TEST_F(PaymentsApiTest, FallsBackToThePublicPlansWhenSignedOutAndRefusesAnythingElse) {
  // Only the config call is refused. The three plans must then come from the public plans path.
  svc.on("GET", "/svc/api/payments/config").status(401).json({{"message", "Unauthorized"}});
  svc.on("GET", "/svc/api/payments/plans").json(parseJsonOrThrow(kPlans));
  EXPECT_EQ(base::runUntil(fetchPremiumOffer()).plans.size(), 3u);

  svc.reset();
  // The service and the client's memory are both cleared, so the second half rests on the answers
  // set below and not on the plans read above.
  api().clearCache();
  svc.on("GET", "/svc/api/payments/config").json(Json::array());
  svc.on("GET", "/svc/api/payments/plans").json("nope");
  try {
    base::runUntil(fetchPremiumOffer());
    FAIL();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "Malformed plans response");
    EXPECT_EQ(e.failure(), ApiFailure::none);
  }
}

TEST_F(PaymentsApiTest, EveryWriteIsSentOnceAndOrdersAreReadWrappedOrBare) {
  // A 503 is a typical status to retry on, so a single recorded request shows that the write is
  // not repeated.
  svc.on("POST", "/svc/api/payments/*").status(503);
  // Runs the write until it throws, then counts the requests on its path. Each call below needs a
  // path of its own, or the counts would add up.
  const auto sendsOnce = [&](base::Task<void> write, const char* path) {
    EXPECT_THROW(base::runUntil(std::move(write)), ApiException) << path;
    EXPECT_EQ(svc.requests("POST", path).size(), 1u) << path;
  };
  // The calls return different types, so each is wrapped in a Task<void> that drops the result.
  // The lambdas capture nothing, so the coroutine needs no data from the temporary lambda object.
  sendsOnce(
      []() -> base::Task<void> {
        OrderAsk ask{"month", "ethiopia"};
        co_await createOrder(ask);
      }(),
      "/svc/api/payments/orders");
  sendsOnce([]() -> base::Task<void> { co_await submitOrderProof("o1", "CDL7K2M9QX"); }(),
            "/svc/api/payments/orders/o1/proof");
  sendsOnce([]() -> base::Task<void> { co_await checkByPhone("o1", "0912345678"); }(),
            "/svc/api/payments/orders/o1/phone");
  sendsOnce([]() -> base::Task<void> { co_await confirmGiftRecipient(" f@x.y "); }(),
            "/svc/api/payments/gift/recipient");
  sendsOnce([]() -> base::Task<void> { co_await startPatreonLink(); }(), "/svc/api/payments/patreon/start");
  // The address was passed with spaces around it and must be sent trimmed.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/gift/recipient")[0].json(), Json({{"email", "f@x.y"}}));

  svc.on("GET", "/svc/api/payments/orders/wrapped").json({{"order", {{"id", "wrapped"}, {"status", "credited"}}}});
  svc.on("GET", "/svc/api/payments/orders/bare").json({{"id", "bare"}});
  // A wrapped order with a status but no id is not an order, so fetchOrder throws order_missing
  // instead of returning a half-filled one.
  svc.on("GET", "/svc/api/payments/orders/empty").json({{"order", {{"status", "paid"}}}});
  EXPECT_TRUE(base::runUntil(fetchOrder("wrapped")).isPaid());
  EXPECT_EQ(base::runUntil(fetchOrder("bare")).id, "bare");
  try {
    base::runUntil(fetchOrder("empty"));
    FAIL();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "order_missing");
  }
  // A re-read always goes out: the answer memory is emptied first.
  base::runUntil(fetchOrder("bare"));
  // One request from the first read of "bare" and one from the read just above.
  EXPECT_EQ(svc.requests("GET", "/svc/api/payments/orders/bare").size(), 2u);
}

TEST_F(PaymentsApiTest, LatestOrderAndPatreonAnswers) {
  svc.on("GET", "/svc/api/payments/orders").json({{"orders", {{{"id", "a"}}, {{"id", "b"}}}}});
  // Of the two listed orders the first is taken, without comparing dates.
  EXPECT_EQ(base::runUntil(fetchLatestOrder())->id, "a");
  // The list may also come bare, without "orders" around it. Its one item has no id, which here
  // gives no order, where fetchOrder would throw.
  svc.on("GET", "/svc/api/payments/orders").json(Json::array({{{"status", "paid"}}}));
  EXPECT_FALSE(base::runUntil(fetchLatestOrder()));
  // An empty address is treated like a missing one, so the caller never gets a link it cannot
  // open.
  svc.on("POST", "/svc/api/payments/patreon/start").json({{"url", ""}});
  try {
    base::runUntil(startPatreonLink());
    FAIL();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "patreon_start_missing_url");
  }
  svc.on("GET", "/svc/api/payments/patreon/status").json(Json::array());
  // An answer that is no object still gives a PatreonInfo, filled with its defaults.
  EXPECT_EQ(base::runUntil(fetchPatreonStatus()).monthlyPriceUsdMinor, 199);
}

}  // namespace
}  // namespace bl
