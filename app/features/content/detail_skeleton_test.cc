// The placeholders' geometry follows the sections they stand for.
#include "features/content/detail_skeleton.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(DetailGeometry, TitleSizeAndGridFollowTheWidth) {
  // The pair 1000 and 999 pins the desktop threshold, and 1400 shows that the compact size ignores
  // width.
  const struct {
    bool desktop;
    double width, title;
  } titles[] = {{true, 1000, 48}, {true, 999, 36}, {false, 1400, 32}};
  for (const auto& c : titles) EXPECT_EQ(ledeTitleSize(c.desktop, c.width), c.title) << c.width;
  EXPECT_EQ(ledeTextWidth(true, 900), 576);
  EXPECT_EQ(ledeTextWidth(false, 900), 900);
  // 1312 is the smallest width with eight columns, as 1328 / 166 is exactly 8; 400 would give two
  // without the minimum.
  const struct {
    double width;
    int columns;
  } grids[] = {{1200, 7}, {500, 3}, {400, 3}, {1312, 8}};
  for (const auto& c : grids) EXPECT_EQ(similarColumns(c.width), c.columns) << c.width;
  EXPECT_DOUBLE_EQ(similarCardWidth(1200), (1200 - 96) / 7.0);
}

}  // namespace
}  // namespace bl
