// The country promotion: the country picked, the Telebirr and agent-market prices, per-day
// prices, methods in words, the month bonus, the hide window and the calls skipped inside it.
#include "features/premium/data/country_promo.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "features/premium/data/payment_rules.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;
constexpr std::int64_t kDay = 86'400'000;
// A fixed time keeps the rule tests independent of the day they run; the campaign below ends 17
// days after it.
constexpr std::int64_t kNow = 1'800'000'000'000;  // 2027-01-15

TEST(CountryPromoRules, TheCountryPerDayPricesAndMethodsInWords) {
  // The service's code wins over a valid locale and comes back in upper case. In the next line
  // "US" isn't a promotion country, so the locale gets its turn.
  EXPECT_EQ(promoCountry("ke", "ET"), "KE");
  EXPECT_EQ(promoCountry("US", "IN"), "IN");
  EXPECT_EQ(promoCountry(std::nullopt, "gh"), "GH");
  EXPECT_EQ(promoCountry("US", "FR"), std::nullopt);

  // 150.00 over 30 days is exactly 5 and must not be pushed up to 5.1. The next two round up: 9.97
  // to 10.0 in tenths, 16.67 to 17 in whole units.
  EXPECT_EQ(perDay(15000, "ETB", 30), money(500, "ETB"));
  EXPECT_EQ(perDay(29900, "ETB", 30), money(1000, "ETB"));
  EXPECT_EQ(perDay(50000, "KES", 30), money(1700, "KES"));
  EXPECT_EQ(perDay(2000, "GHS", 30), "67 pesewas");
  EXPECT_EQ(perDay(3000, "GHS", 30), money(100, "GHS"));  // 1 cedi a day: no pesewas
  EXPECT_EQ(perDay(10000, "NGN", 0), std::nullopt);
  EXPECT_EQ(perDay(0, "NGN", 30), std::nullopt);

  EXPECT_EQ(methodsInWords({}), "");
  EXPECT_EQ(methodsInWords({"M-Pesa"}), "M-Pesa");
  EXPECT_EQ(methodsInWords({"Bank transfer (Equity)", "M-Pesa"}), "bank transfer (Equity) or M-Pesa");
  EXPECT_EQ(methodsInWords({"A", "B", "C"}), "A, B or C");

  ::setenv("LC_ALL", "", 1);
  ::setenv("LC_MESSAGES", "am_ET.UTF-8@x", 1);
  // LC_ALL is set but empty and so passed over; encoding and modifier are cut from LC_MESSAGES.
  EXPECT_EQ(localeCountry(), "ET");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "C.UTF-8", 1);
  // "C" has no country part. The empty LC_ALL and the unset LC_MESSAGES are skipped before LANG is
  // read.
  EXPECT_EQ(localeCountry(), std::nullopt);
}

TEST(CountryPromoRules, TelebirrAndAgentMarketsAnswers) {
  const auto plans = parseJsonOrThrow(R"({"rails":{"ethiopia":{"available":true}},
    "plans":[{"code":"year","etbMinor":9},{"code":"month","etbMinor":15000,"listEtbMinor":20000,"durationDays":30}],
    "campaigns":{"ET":{"title":"New Year","endsAt":"2027-02-01T00:00:00Z","bonus":{"month":7}}}})");
  const auto et = telebirrPromo(plans, kNow);
  ASSERT_TRUE(et);
  // The year plan stands first and is passed over; of the month's two amounts the list price,
  // 20000, is the one shown.
  EXPECT_EQ(et->price, money(20000, "ETB"));
  EXPECT_EQ(et->methods, "Telebirr");
  ASSERT_TRUE(et->bonus);
  EXPECT_EQ(et->bonus->month, 7);
  EXPECT_EQ(et->flag(), "🇪🇹");
  // The campaign has ended by then: no bonus.
  EXPECT_FALSE(telebirrPromo(plans, kNow + 30 * kDay)->bonus);
  auto closed = plans;
  // Changed on a copy, so the other checks keep the open rail.
  closed["rails"]["ethiopia"]["available"] = false;
  EXPECT_FALSE(telebirrPromo(closed, kNow));

  const auto markets = parseJsonOrThrow(R"({"markets":[
    {"country":"KE","agentsOnline":2,"currency":"KES","methods":["Bank transfer KCB","M-Pesa"],
     "plans":[{"code":"month","price":"KES 500","amountMinor":50000,"durationDays":30}]},
    {"country":"NG","agentsOnline":0,"plans":[{"code":"month","price":"NGN 2,000"}]},
    {"country":"GH","agentsOnline":1,"plans":[{"code":"year","price":"x"}]},
    {"country":"GH","agentsOnline":1,"plans":[{"code":"month","price":""}]}]})");
  // Covers the whole path of a market: methods put into words, 500.00 over 30 days rounded up to
  // 17 a day, and the slug from the fixed table.
  const auto ke = agentPromo(markets, "KE", kNow);
  ASSERT_TRUE(ke);
  EXPECT_EQ(ke->price, "KES 500");
  EXPECT_EQ(ke->methods, "bank transfer KCB or M-Pesa");
  EXPECT_EQ(ke->perDay, money(1700, "KES"));
  EXPECT_EQ(ke->slug(), "kenya");
  EXPECT_FALSE(agentPromo(markets, "NG", kNow));  // nobody online
  // GH is listed twice: the entry with just a year plan is passed over, and the second ends the
  // search with its empty price.
  EXPECT_FALSE(agentPromo(markets, "GH", kNow));  // an empty price
  EXPECT_FALSE(agentPromo(markets, "IN", kNow));
}

class CountryPromoLoad : public ApiClientTest {};

TEST_F(CountryPromoLoad, TheHideWindowAndTheLoadsRoads) {
  auto prefs = AppStorage::prefs();
  ASSERT_TRUE(prefs);
  const std::int64_t now = base::clock().wallMs();
  EXPECT_FALSE(promoHidden(*prefs, now));
  // Both sides of the window: 13 days after hiding it still holds, and at exactly 14 days it is
  // over.
  hidePromo(*prefs, now - 13 * kDay);
  EXPECT_TRUE(promoHidden(*prefs, now));
  hidePromo(*prefs, now - 14 * kDay);
  EXPECT_FALSE(promoHidden(*prefs, now));

  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "en_IN.UTF-8", 1);
  // The service names a country without a promotion, so the IN of LANG decides and the agent
  // markets are asked. LC_ALL and LC_MESSAGES are unset above because they would be read before
  // LANG.
  svc.on("GET", "/svc/api/geo").json(parseJsonOrThrow(R"({"country":"us"})"));
  svc.on("GET", "/svc/api/payments/agent/markets").json(parseJsonOrThrow(R"({"markets":[
    {"country":"IN","agentsOnline":1,"methods":["UPI"],"plans":[{"code":"month","price":"₹199"}]}]})"));
  // The market has no amount, days or currency, which costs the daily price but not the promotion.
  const auto india = base::runUntil(loadCountryPromo());
  ASSERT_TRUE(india);
  EXPECT_EQ(india->name(), "India");
  // Every failure answers none.
  api().clearCache();
  svc.on("GET", "/svc/api/payments/agent/markets").status(404);
  // The country is still found through the locale; it is the 404 of the markets that leaves
  // nothing to show.
  EXPECT_FALSE(base::runUntil(loadCountryPromo()));
  svc.on("GET", "/svc/api/geo").json(parseJsonOrThrow(R"({"country":"ET"})"));
  // With ET the plans are asked instead of the markets, and this body isn't JSON, so the load must
  // answer none and not throw.
  svc.on("GET", "/svc/api/payments/plans").body("nope", "application/json");
  // Cleared after the new answers are set up, so the load can't be served from the earlier ones.
  api().clearCache();
  EXPECT_FALSE(base::runUntil(loadCountryPromo()));
}

}  // namespace
}  // namespace bl
