// Placeholders and the shimmer.
#include "core/widgets/skeleton.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"
#include "ui/pixel_diff.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The outer Align and the column's min sizing hand out loose constraints, so each block shows the
// size it picks for itself and not one forced by the 400 by 600 window.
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
  // Measured on the Skeleton inside the keyed line, which is the block itself, not the view that
  // holds it.
  const ui::Rect line = t.rect(ui::find::descendant(ui::find::byKey(ui::Key("line")), ui::find::byType<Skeleton>()));
  // The line takes its factor of the 200 offered: 0.55 * 200 = 110.
  EXPECT_DOUBLE_EQ(line.width, 110);
  EXPECT_DOUBLE_EQ(line.x, 0);
  const ui::Rect card = t.rect(ui::find::byKey(ui::Key("card")));
  EXPECT_DOUBLE_EQ(card.width, 150);
  // For a width of 150 the poster is 150 * 22 / 15 = 220 high, and the gaps and rows below it add
  // 87, so 307 in all.
  EXPECT_DOUBLE_EQ(card.height, 150 * 22.0 / 15 + 8 + 12 + 7 + 12 + 7 + 11 + 10 + 20);
}

TEST(SkeletonShimmer, SweepsUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    // Reduced motion is a global setting, so it is set before the tester mounts anything.
    ui::setReducedMotion(reduced);
    ui::Tester t({.size = {200, 40}});
    t.mount(Themed(AppTheme::dark(), ui::make<SkeletonShimmer>(ui::make<Skeleton>(200, 40, 0))));
    const ui::Color first = t.pixel(100, 20);
    t.pump(700);
    const ui::Color half = t.pixel(100, 20);
    // One comparison covers both runs: the centre pixel must change within the 700 ms when motion
    // is on and stay identical when it is reduced.
    EXPECT_EQ(first != half, !reduced) << reduced;
  }
  // The loop ends with motion reduced, which would carry over into later tests in the same
  // process.
  ui::setReducedMotion(false);
}

// Through a whole sweep, at whole and fractional pixel ratios: the band brightens only the
// blocks, never the gap between them, and leaves no seam where it starts or ends.
TEST(SkeletonShimmer, BandLiesOnlyOnTheBlocksWithoutSeams) {
  for (double ratio : {1.0, 1.5}) {
    ui::Tester t({.size = {240, 40}, .devicePixelRatio = ratio});
    t.mount(Themed(AppTheme::dark(),
                   ui::Align({.alignment = ui::Alignment::topLeft},
                             ui::make<SkeletonShimmer>(ui::Row(
                                 {.mainAxisSize = ui::MainAxisSize::min},
                                 {ui::make<Skeleton>(60, 40, 0), ui::Gap(40), ui::make<Skeleton>(100, 40, 0)})))));
    // Pixels are read in device coordinates, so logical positions are multiplied by the ratio: 20
    // becomes 30 at 1.5.
    const int y = int(20 * ratio);
    // The row ends at 60 + 40 + 100 = 200, so logical x 230 shows bare background, the colour the
    // gap has to keep.
    const ui::Color outside = t.pixel(int(230 * ratio), y);
    const ui::Color block = AppTheme::dark()->colors.muted;
    bool bright = false;
    // 28 steps of 50 ms follow the band for 1400 ms.
    for (int step = 0; step < 28; ++step) {
      t.pump(50);
      ui::Color last = t.pixel(0, y);
      for (int x = 0; x < int(200 * ratio); ++x) {
        const ui::Color p = t.pixel(x, y);
        const double css = x / ratio;
        // Blocks meet the gap at 60 and 100. Pixels within one logical pixel of those edges are
        // not judged, since an edge may mix both colours.
        if (css > 61 && css < 99) {
          ASSERT_EQ(p, outside) << "gap at " << x << ", ratio " << ratio << ", step " << step;
        } else if (css < 59 || css > 101) {
          for (int ch : {0, 1, 2}) {
            const auto of = [ch](ui::Color c) { return ch == 0 ? c.red() : ch == 1 ? c.green() : c.blue(); };
            // The band may only lighten a block; one level of slack allows for rounding.
            ASSERT_GE(of(p) + 1, of(block)) << x << ", ratio " << ratio << ", step " << step;
            // Neighbouring pixels may differ by 6 levels at most, so the band has to fade in and
            // out instead of starting with a step.
            ASSERT_LE(std::abs(of(p) - of(last)), 6) << "seam at " << x << ", ratio " << ratio << ", step " << step;
          }
          // Without this a band that is never drawn would pass the checks above.
          bright = bright || p.red() > block.red() + 8;
        }
        last = p;
      }
    }
    EXPECT_TRUE(bright) << ratio;
  }
}

// Each frame of a sweep repaints only where the band lit and lights (nothing while it lies beyond
// the blocks), and what it leaves is what a paint of the whole window gives.
TEST(SkeletonShimmer, RepaintsOnlyTheBandsStripAsAWholePaintWould) {
  for (double ratio : {1.0, 1.5}) {
    ui::Tester t({.size = {420, 120}, .devicePixelRatio = ratio});
    t.mount(Themed(AppTheme::dark(),
                   ui::Align({.alignment = ui::Alignment::topLeft},
                             ui::make<SkeletonShimmer>(ui::Row(
                                 {.mainAxisSize = ui::MainAxisSize::min},
                                 {ui::make<Skeleton>(120, 100, 14), ui::Gap(40), ui::make<Skeleton>(240, 60, 8)})))));
    // The row's width in device pixels: 120 + 40 + 240 = 400, or 600 at ratio 1.5.
    const double box = 400 * ratio;
    int still = 0;
    for (int step = 0; step < 90; ++step) {
      t.pump(16);
      // Read before the second frame() call below, which paints again for the comparison.
      const double repainted = t.stage().lastFrame().repainted.width;
      // The limit is 280 device pixels at ratio 1 and 420 at 1.5, so a frame that repaints the
      // whole row fails.
      EXPECT_LT(repainted, 0.7 * box) << "step " << step << ", ratio " << ratio;
      // Adds one for a frame that repainted nothing.
      still += repainted == 0;
      cairo_surface_t* live = t.stage().surface();
      // The live surface is painted over by the full repaint, so the partly repainted picture is
      // copied first.
      ui::testing::Surface kept =
          ui::testing::canvasOf(cairo_image_surface_get_width(live), cairo_image_surface_get_height(live), false);
      cairo_t* cr = cairo_create(kept.get());
      cairo_set_source_surface(cr, live, 0, 0);
      // SOURCE replaces the destination pixels, alpha included, so the copy is exact and not
      // blended.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      t.stage().setBackground(ui::Color::transparent);  // the whole window, at the same moment
      t.stage().frame(t.now());
      ASSERT_EQ(ui::testing::largestDifference(kept.get(), t.stage().surface()), 0)
          << "step " << step << ", ratio " << ratio;
    }
    // Over the 1440 ms, some frame must fall while the band is beyond the blocks and cost no
    // repaint.
    EXPECT_GT(still, 0) << ratio;
  }
}

}  // namespace
}  // namespace bl
