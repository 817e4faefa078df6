/*
 * Checks the number, runtime, date and plan-expiry texts against fixed inputs, then how an
 * account-pause body is read and how long the last one is remembered. The expiry tests pass in
 * their own now and the last test moves a fake clock, so no result hangs on the real time. The
 * edition flag and the TZ variable belong to the whole process, so the tests that set them put
 * them back before they end.
 */
#include "core/formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/async/clock.h"
#include "core/account_pause.h"
#include "core/edition.h"

namespace bl {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(Formats, Numbers) {
  struct Case {
    std::int64_t n;
    const char* thousands;
    const char* compact;
    const char* votes;
  };
  // The rows sit on the rounding edges. 999,999 is 999.999 thousands, which rounds up to "1000k",
  // so the unit has to be picked before rounding. INT64_MIN has no positive counterpart in 64
  // bits, so code that simply negates a negative number would overflow on it.
  const Case cases[] = {
      {0, "0", "0", "0"},
      {999, "999", "999", "999"},
      {1234, "1,234", "1.2k", "1k"},
      {1499, "1,499", "1.5k", "1k"},
      {1500, "1,500", "1.5k", "2k"},
      {2000, "2,000", "2k", "2k"},
      {999'600, "999,600", "999.6k", "1000k"},
      {999'999, "999,999", "1000k", "1000k"},
      {1'000'000, "1,000,000", "1M", "1M"},
      {1'250'000, "1,250,000", "1.25M", "1.3M"},
      {1'500'000, "1,500,000", "1.5M", "1.5M"},
      {2'000'000, "2,000,000", "2M", "2M"},
      {1'234'567, "1,234,567", "1.23M", "1.2M"},
      {-1234, "-1,234", "-1234", "-1234"},
      {INT64_MIN, "-9,223,372,036,854,775,808", "-9223372036854775808", "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    // A failed EXPECT does not stop the loop, so the number is streamed to show which row broke.
    EXPECT_EQ(formatThousands(c.n), c.thousands) << c.n;
    EXPECT_EQ(formatCompact(c.n), c.compact) << c.n;
    EXPECT_EQ(formatVotes(c.n), c.votes) << c.n;
  }
  EXPECT_EQ(formatVotes(std::nullopt), "0");
}

TEST(Formats, Runtime) {
  EXPECT_EQ(formatRuntime(45), "45m");
  EXPECT_EQ(formatRuntime(60), "1h");
  EXPECT_EQ(formatRuntime(135), "2h 15m");
  EXPECT_EQ(formatRuntime(0), "");
  EXPECT_EQ(formatRuntime(std::nullopt), "");
  // Every check until the reset is an EXPECT, which carries on after a failure. A failing ASSERT
  // would return early and leave the flag on for later tests.
  AppEdition::amharic = true;
  EXPECT_EQ(formatRuntime(45), "45 ደቂቃ");
  EXPECT_EQ(formatRuntime(60), "1 ሰዓት");
  EXPECT_EQ(formatRuntime(135), "2 ሰዓት 15 ደቂቃ");
  AppEdition::amharic = false;
}

TEST(Formats, LongDateInLocalTime) {
  setenv("TZ", "UTC", 1);
  // The C library takes up a changed TZ for certain only after tzset, so each change of the
  // variable is followed by one.
  tzset();
  // 2026-03-05 23:30 UTC
  Moment m = Moment{} + std::chrono::seconds(1772753400);
  EXPECT_EQ(longDate(m), "5 March 2026");
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: already the 6th
  tzset();
  EXPECT_EQ(longDate(m), "6 March 2026");
  unsetenv("TZ");
  tzset();
}

TEST(Formats, DaysLeft) {
  Moment now = Moment{} + hours(500000);
  EXPECT_EQ(daysLeft(std::nullopt, now), std::nullopt);
  EXPECT_EQ(daysLeft(now + hours(1), now), 1);
  EXPECT_EQ(daysLeft(now + hours(24), now), 1);
  // One millisecond over a full day already counts as a second day, while exactly 24 hours stays
  // 1.
  EXPECT_EQ(daysLeft(now + hours(24) + milliseconds(1), now), 2);
  EXPECT_EQ(daysLeft(now, now), 0);
  // A moment 30 hours ago gives 0, not a negative count.
  EXPECT_EQ(daysLeft(now - hours(30), now), 0);
}

TEST(Formats, ExpiryNotice) {
  Moment now = Moment{} + hours(500000);
  // 74 / 24 is about 3.08, rounded up to 4, which is just outside urgent. The 70 hours below round
  // up to 3 and are urgent.
  auto n = expiryNotice(now + hours(74), true, now, true);  // 3 days and 2 hours
  ASSERT_TRUE(n);
  EXPECT_EQ(n->count, "4");
  EXPECT_EQ(n->unit, "days left");
  EXPECT_EQ(n->sentence, "4 days left until your plan expires");
  EXPECT_FALSE(n->urgent);

  n = expiryNotice(now + hours(70), true, now, true);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->count, "3");
  EXPECT_TRUE(n->urgent);

  // Exactly 24 hours is one day left, the case with its own "<1", singular unit and sentence.
  n = expiryNotice(now + hours(24), true, now, true);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->count, "<1");
  EXPECT_EQ(n->unit, "day left");
  EXPECT_EQ(n->sentence, "Your plan expires in less than a day");
  EXPECT_TRUE(n->urgent);

  // Eight days is one more than the window allows.
  EXPECT_FALSE(expiryNotice(now + hours(8 * 24), true, now, true));
  EXPECT_FALSE(expiryNotice(now + hours(70), false, now, true));  // cannot be extended
  EXPECT_FALSE(expiryNotice(now + hours(70), true, now, false));  // not premium
  EXPECT_FALSE(expiryNotice(std::nullopt, true, now, true));
  EXPECT_FALSE(expiryNotice(now - hours(1), true, now, true));  // already over
}

TEST(Formats, ExtendedUntil) {
  Moment now = Moment{} + hours(500000);
  // A plan that has ended is extended from now, so the day already lost is not taken off the 30.
  EXPECT_EQ(extendedUntil(now - hours(24), 30, now), now + hours(30 * 24));
  // The 48 hours still left are kept: 2 + 30 = 32 days.
  EXPECT_EQ(extendedUntil(now + hours(48), 30, now), now + hours(32 * 24));
  EXPECT_EQ(extendedUntil(std::nullopt, 1, now), now + hours(24));
}

TEST(AccountPause, ReadsOnlyAnExactRestrictedTrue) {
  struct Case {
    const char* body;
    std::optional<std::string> reason;
  };
  // Only an object whose field is the JSON boolean true counts; the text "true", the number 1 and
  // an object inside an array do not. A blank, non-text or absent reason still gives a pause, with
  // the stock wording.
  const Case cases[] = {
      {"", std::nullopt},
      {"not json", std::nullopt},
      {R"({"restricted": false, "reason": "x"})", std::nullopt},
      {R"({"restricted": "true"})", std::nullopt},
      {R"({"restricted": 1})", std::nullopt},
      {R"([{"restricted": true}])", std::nullopt},
      {R"({"restricted": true, "reason": "   "})", "No reason given"},
      {R"({"restricted": true, "reason": 7})", "No reason given"},
      {R"({"restricted": true})", "No reason given"},
      {R"({"restricted": true, "reason": "  Chargeback  ", "since": "2026-01-01"})", "Chargeback"},
  };
  for (const Case& c : cases) {
    auto p = AccountPause::fromBody(c.body);
    EXPECT_EQ(p ? std::optional(p->reason) : std::nullopt, c.reason) << c.body;
  }
}

TEST(AccountPause, HeardIsAnnouncedAndRememberedFor20Seconds) {
  base::ScopedFakeClock clock;
  AccountPauses::resetForTest();
  std::vector<std::string> shown;
  // The callback refers to shown, so the subscription is declared after it and destroyed first.
  base::Subscription showing = AccountPauses::onPause.fill([&](const AccountPause& p) { shown.push_back(p.reason); });

  EXPECT_FALSE(AccountPauses::heard(R"({"restricted": false})"));
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(AccountPauses::justRefused());

  ASSERT_TRUE(AccountPauses::heard(R"({"restricted": true, "reason": "Paused"})"));
  EXPECT_EQ(shown, std::vector<std::string>{"Paused"});
  // The limit is inclusive: at exactly 20,000 ms the pause is still remembered, at 21,000 ms it is
  // gone.
  clock->advance(20'000);
  ASSERT_TRUE(AccountPauses::justRefused());
  EXPECT_EQ(AccountPauses::justRefused()->reason, "Paused");
  clock->advance(1'000);
  EXPECT_FALSE(AccountPauses::justRefused());
  AccountPauses::resetForTest();
}

}  // namespace
}  // namespace bl
