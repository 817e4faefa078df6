/*
 * Checks the date labels under several machine time zones, and the escaping of values that become
 * one segment of an address path.
 */
#include "core/utils/date_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/utils/path_segment.h"

namespace bl {
namespace {

// The machine's zone must never move a date: each case holds in every zone.
TEST(DateLabels, AZonedTextGivesItsUtcDateAndAPlainOneTheDateAsWritten) {
  struct Case {
    const char* text;
    std::optional<std::string> shortLabel;
    std::optional<std::string> joined;
  };
  const Case cases[] = {
      {"2024-03-05T23:30:00Z", "Mar 5, 2024", "Joined Mar 2024"},
      {"2024-03-05T01:00:00+03:00", "Mar 4, 2024", "Joined Mar 2024"},
      {"2024-03-01T01:00:00+03:00", "Feb 29, 2024", "Joined Feb 2024"},
      {"2024-03-05T23:30:00", "Mar 5, 2024", "Joined Mar 2024"},
      {"2024-12-31", "Dec 31, 2024", "Joined Dec 2024"},
      {"2024-03-05T23:30:00.123Z", "Mar 5, 2024", "Joined Mar 2024"},
      {"no date", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"2024-13-05", std::nullopt, std::nullopt},
  };
  // The zones lie on both sides of UTC, so a slip into local time would move a date near midnight:
  // 23:30 UTC on March 5 is already March 6 in Kiritimati. tzset makes the C library take up the
  // changed TZ.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Los_Angeles", "Asia/Kathmandu"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (const Case& c : cases) {
      EXPECT_EQ(shortDateLabel(c.text), c.shortLabel) << c.text << " in " << zone;
      EXPECT_EQ(monthYearLabel(c.text, "Joined "), c.joined) << c.text << " in " << zone;
    }
  }
  unsetenv("TZ");
  tzset();
}

TEST(PathSegment, AValueStaysOneSegmentAndNeverClimbs) {
  EXPECT_EQ(pathSegment("moviefan"), "moviefan");
  EXPECT_EQ(pathSegment("a/b?c#d e%"), "a%2Fb%3Fc%23d%20e%25");
  EXPECT_EQ(pathSegment("a..b"), "a..b");
  // Dots alone are refused here, while "a..b" above passes unchanged, since a segment climbs only
  // when it is nothing but dots.
  for (const char* refused : {"", ".", ".."}) EXPECT_THROW(resourceSegment(refused), std::invalid_argument) << refused;
  EXPECT_EQ(resourceSegment("a/b"), "a%2Fb");
}

}  // namespace
}  // namespace bl
