// Campaigns, renewal, plan offers, welcome back and referrals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/async/clock.h"
#include "core/api/api_test_fixture.h"
#include "core/api/iso_time.h"
#include "features/premium/data/campaign.h"
#include "features/premium/data/payments_api.h"
#include "features/premium/data/plan_offers_api.h"
#include "features/premium/data/referrals.h"
#include "features/premium/data/renewal.h"
#include "features/premium/data/welcome_back.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// The value, kept for the test, for readers that take a member pointer.
const Json* held(const char* json) {
  // The vector is static and holds pointers, so an address handed out earlier stays good when a
  // later call grows the vector. Holding the Json values directly would move them on growth and
  // leave earlier callers with dangling pointers.
  static std::vector<std::unique_ptr<Json>> kept;
  kept.push_back(std::make_unique<Json>(parseJsonOrThrow(json)));
  return kept.back().get();
}

// Milliseconds, to match what parseIsoMs gives.
constexpr std::int64_t kMin = 60'000, kHour = 60 * kMin, kDay = 24 * kHour;

TEST(Campaigns, KeepOnlyTitledDatedCampaignsWithWholeBonusDays) {
  // One of the four entries comes through. IN has an empty title, KE has no code, and the day
  // counts of XX are -1 and 1.0.
  const Campaigns c = campaignsFromJson(held(R"({
    "ET":{"code":"x","title":"New year","endsAt":"2027-01-01T00:00:00Z","bonus":{"year":7,"month":0,"half_year":2.5}},
    "IN":{"code":"x","title":"","endsAt":"2027-01-01T00:00:00Z","bonus":{"year":7}},
    "XX":{"code":"x","title":"Zero","endsAt":"2027-01-01T00:00:00Z","bonus":{"year":-1,"month":1.0}},
    "KE":{"title":"No code","endsAt":"2027-01-01T00:00:00Z","bonus":{"year":3}}})"));
  // An assertion that stops the test, because the lines below index c[0].
  ASSERT_EQ(c.size(), 1u);
  // The month's 0 and the half year's 2.5 are dropped one by one; they don't cost the campaign its
  // valid year entry.
  EXPECT_EQ(c[0].second.bonus, (std::vector<std::pair<std::string, std::int64_t>>{{"year", 7}}));
  const std::int64_t end = *parseIsoMs("2027-01-01T00:00:00Z");
  // The end is exclusive: one millisecond before it the campaign still runs, and at the end itself
  // it is over.
  EXPECT_TRUE(campaignOnRail(c, PayRail::ethiopia, end - 1));
  EXPECT_FALSE(campaignOnRail(c, PayRail::ethiopia, end));
  // Time 0 lies long before the end, so this refusal comes from the rail and not from the date.
  EXPECT_FALSE(campaignOnRail(c, PayRail::patreon, 0));
  const std::vector<PremiumPlan> plans = {{.code = "month", .name = "Month"}, {.code = "year", .name = "Year"}};
  // The bonus is keyed by plan code, and the text takes the plan's name from the list: "year"
  // becomes "Year".
  EXPECT_EQ(bonusLine(c[0].second, plans), "+7 days on Year");
  EXPECT_EQ(bonusLine(std::nullopt, plans), "");
}

TEST(Campaigns, SayTheTimeLeft) {
  const struct {
    // Milliseconds from the fixed "now" to the end; zero and negative values both count as ended.
    std::int64_t left;
    const char* want;
  } cases[] = {{0, "Ended"},
               {-kDay, "Ended"},
               {30'000, "1 min left"},
               {59 * kMin, "59 min left"},
               {kHour, "1h 00m left"},
               {36 * kHour, "36h 00m left"},
               {47 * kHour + 5 * kMin, "47h 05m left"},
               {2 * kDay, "2 days left"},
               {3 * kDay - 1, "2 days left"}};
  // Part of a minute still shows as 1 min. Hours and minutes run up to two days, so 47 h 5 min is
  // "47h 05m left", and from there whole days are rounded down: three days less a millisecond is
  // "2 days left".
  for (const auto& c : cases) EXPECT_EQ(endsIn(1'000'000'000 + c.left, 1'000'000'000), c.want) << c.left;
}

TEST(Renewal, GivesBonusDaysWhileBothTheBonusAndTheWindowHold) {
  // Builds a renewal from two dates, the end of the window and the end of the bonus, so that each
  // can be made to come first.
  const auto renewal = [](const char* window, const char* bonusEnd) {
    const std::string json = std::string(R"({"endsAt":")") + window + R"(","bonus":{"code":"b","endsAt":")" + bonusEnd +
                             R"(","days":{"year":10}}})";
    return RenewalFace::fromJson(held(json.c_str()));
  };
  const std::int64_t now = *parseIsoMs("2027-01-01T00:00:00Z");
  const auto windowFirst = renewal("2027-01-05T00:00:00Z", "2027-01-09T00:00:00Z");
  EXPECT_EQ(earlyDays(windowFirst, "year", now), 10);
  // A plan that the bonus doesn't list gets 0 days, not an error.
  EXPECT_EQ(earlyDays(windowFirst, "month", now), 0);
  // The earlier of the two ends decides. A window that closes first is given as it is; a bonus
  // that ends first, as in the next check, is given one millisecond before its end.
  EXPECT_EQ(earlyBy(windowFirst, now), parseIsoMs("2027-01-05T00:00:00Z"));
  EXPECT_EQ(earlyBy(renewal("2027-01-09T00:00:00Z", "2027-01-05T00:00:00Z"), now),
            *parseIsoMs("2027-01-05T00:00:00Z") - 1);
  // On the 6th the bonus still has three days to run, but the window closed on the 5th, so no days
  // are given.
  EXPECT_EQ(earlyDays(windowFirst, "year", *parseIsoMs("2027-01-06T00:00:00Z")), 0);
  // A renewal without a bonus is still a renewal: it parses, gives 0 days and has no early date.
  const auto noBonus = RenewalFace::fromJson(held(R"({"endsAt":"2027-01-05T00:00:00Z"})"));
  ASSERT_TRUE(noBonus);
  EXPECT_EQ(earlyDays(noBonus, "year", now), 0);
  EXPECT_EQ(earlyBy(noBonus, now), std::nullopt);
  // A number where the date text belongs means no renewal at all.
  EXPECT_FALSE(RenewalFace::fromJson(held(R"({"endsAt":12})")));
}

TEST(PlanOffers, ReadLenientlyAndDropTheFamilyOfferOnDismissal) {
  const PlanOffers o = PlanOffers::fromJson(parseJsonOrThrow(R"({
    "unpaid":{"orderId":"o1","reasons":[{"label":"Too dear","reason":"price"},{"label":3,"reason":"x"}]},
    "year":{"saves":{"label":"Save 200 ETB"}},
    "giftMonths":[{"code":"g1","url":"https://x/g1"},{"code":"g2","url":"https://x/g2","status":"redeemed"},{"code":"g3"}],
    "family":{}})"));
  ASSERT_TRUE(o.unpaid && o.year);
  // The reason whose label is the number 3 is skipped, and the unpaid offer stays with the other
  // one.
  EXPECT_EQ(o.unpaid->reasons.size(), 1u);
  // The JSON names no number of months, so this is the default.
  EXPECT_EQ(o.year->monthsInARow, 2);
  // g3 has no url and is left out.
  ASSERT_EQ(o.giftMonths.size(), 2u);
  // A gift month without a status counts as unused.
  EXPECT_TRUE(o.giftMonths[0].unused());
  EXPECT_FALSE(o.giftMonths[1].unused());
  // The empty object is enough to switch the family offer on.
  EXPECT_TRUE(o.family);
  const PlanOffers kept = o.copyWith();
  // Calling copyWith with no arguments clears the family offer and carries the other three over.
  EXPECT_FALSE(kept.family);
  EXPECT_TRUE(kept.unpaid && kept.year && kept.giftMonths.size() == 2);
  // A bare true, unlike the empty object above, doesn't count as a family offer.
  EXPECT_FALSE(PlanOffers::fromJson(parseJsonOrThrow(R"({"family":true,"year":{"saves":{"label":""}}})")).family);
}

TEST(Referrals, InviteTextNamesTheShortestPlan) {
  // A shortest plan of 30 days reads as "a month"; 31 below has no such word and is written in
  // days.
  ReferralView v{.on = true, .code = "AB12", .days = 7, .minPlanDays = 30};
  EXPECT_NE(inviteText(v).find("Get Premium for a month or longer with my link and you get 7 extra days free: "),
            std::string::npos);
  EXPECT_TRUE(inviteText(v).ends_with("/r/AB12"));
  v.minPlanDays = 31;
  EXPECT_NE(inviteText(v).find("for 31 days or longer"), std::string::npos);
  // An empty code parses but gives no link, and an invitation worth 0 days is dropped.
  EXPECT_FALSE(ReferralView::fromJson(parseJsonOrThrow(R"({"code":""})"))->link());
  EXPECT_FALSE(ReferralView::fromJson(parseJsonOrThrow(R"({"invitedBy":{"days":0}})"))->invitedBy);
}

// Gives these tests a suite name of their own on the shared fixture, which provides svc.
class OffersApiTest : public ApiClientTest {};

TEST_F(OffersApiTest, ReadsNothingOnFailureAndClaimsWelcomeBackForADayWithoutAnEnd) {
  // Time is faked so that the end of the claim below can be compared exactly.
  base::ScopedFakeClock clock;
  // Every path answers 404 until a later line gives it its own reply.
  svc.on("*", "/svc/api/*").status(404);
  EXPECT_FALSE(base::runUntil(fetchPlanOffers()).family);
  EXPECT_FALSE(base::runUntil(fetchReferrals()));
  EXPECT_TRUE(std::holds_alternative<WelcomeBackNone>(base::runUntil(WelcomeBackApi::check())));
  // Neither call is wrapped in an expectation: an exception from either would fail the test, so
  // both must swallow the 404. The claim below must let it through.
  base::runUntil(WelcomeBackApi::dismiss());
  base::runUntil(notePlanOffer("year", "seen"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/me/plan-offers/event").size(), 1u);
  EXPECT_THROW(base::runUntil(WelcomeBackApi::claim()), ApiException);
  EXPECT_EQ(svc.requests("POST", "/svc/api/me/welcome-back").size(), 2u);  // the dismissal and one claim

  // The state says on, but "soon" is no date, so there is nothing to welcome back with.
  svc.on("GET", "/svc/api/me/welcome-back").json({{"show", true}, {"state", "on"}, {"until", "soon"}});
  EXPECT_TRUE(std::holds_alternative<WelcomeBackNone>(base::runUntil(WelcomeBackApi::check())));
  svc.on("POST", "/svc/api/me/welcome-back").json({{"ok", true}});
  // The answer confirms the claim without naming an end, so the end is the clock's time plus one
  // day.
  EXPECT_EQ(base::runUntil(WelcomeBackApi::claim()).until, clock->wallMs() + kDay);
  // The switch outranks the code: "on" being false hides a referral that has one.
  svc.on("GET", "/svc/api/referrals/me").json({{"on", false}, {"code", "X"}});
  EXPECT_FALSE(base::runUntil(fetchReferrals()));
}

}  // namespace
}  // namespace bl
