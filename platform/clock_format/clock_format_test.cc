// The time of day in both clocks, and the desktop's setting read without aborting when its
// schema is missing.
#include "platform/clock_format/clock_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(ClockFormat, BothClocksAndAMissingSchema) {
  EXPECT_EQ(timeOfDay(14, 5, true), "14:05");
  EXPECT_EQ(timeOfDay(14, 5, false), "2:05 PM");
  EXPECT_EQ(timeOfDay(0, 30, false), "12:30 AM");
  EXPECT_EQ(timeOfDay(12, 0, false), "12:00 PM");
  // No schemas at all: the 24-hour clock, no abort.
  ::setenv("GSETTINGS_SCHEMA_DIR", "/nonexistent", 1);
  ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
  EXPECT_TRUE(uses24HourClock());
}

}  // namespace
}  // namespace platform
