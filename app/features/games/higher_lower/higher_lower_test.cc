// Higher or Lower against the fake service: a run, its top-ups and its keys.
#include <gtest/gtest.h>

#include "core/api/api_test_fixture.h"
#include "features/games/higher_lower/higher_lower_screen.h"

namespace bl {
namespace {

TEST(HigherLowerRating, OneDecimal) {
  EXPECT_EQ(higherLowerRating(7), "7.0");
  EXPECT_EQ(higherLowerRating(8.44), "8.4");
  EXPECT_EQ(higherLowerRating(8.45), "8.5");
}

}  // namespace
}  // namespace bl
