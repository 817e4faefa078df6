// Placeholders and the shimmer.
#include "core/widgets/skeleton.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

TEST(Skeleton, LinesAndPosterCardsTakeTheirSizes) {
  ui::Tester t({.size = {400, 600}});
  t.mount(
      Themed(AppTheme::dark(),
             ui::Align({.alignment = ui::Alignment::topLeft},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                  {ui::Sized({.width = 200, .height = 12},
                                             ui::Keyed(ui::Key("line"), ui::make<SkeletonLine>(SkeletonLine::Options{
                                                                            .widthFactor = 0.55, .height = 12}))),
                                   ui::Keyed(ui::Key("card"), ui::make<SkeletonPosterCard>(150, true))}))));
  const ui::Rect line = t.rect(ui::find::descendant(ui::find::byKey(ui::Key("line")), ui::find::byType<Skeleton>()));
  EXPECT_DOUBLE_EQ(line.width, 110);
  EXPECT_DOUBLE_EQ(line.x, 0);
  const ui::Rect card = t.rect(ui::find::byKey(ui::Key("card")));
  EXPECT_DOUBLE_EQ(card.width, 150);
  EXPECT_DOUBLE_EQ(card.height, 150 * 22.0 / 15 + 8 + 12 + 7 + 12 + 7 + 11 + 10 + 20);
}

TEST(SkeletonShimmer, SweepsUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    ui::setReducedMotion(reduced);
    ui::Tester t({.size = {200, 40}});
    t.mount(Themed(AppTheme::dark(), ui::make<SkeletonShimmer>(ui::make<Skeleton>(200, 40, 0))));
    const ui::Color first = t.pixel(100, 20);
    t.pump(700);
    const ui::Color half = t.pixel(100, 20);
    EXPECT_EQ(first != half, !reduced) << reduced;
  }
  ui::setReducedMotion(false);
}

}  // namespace
}  // namespace bl
