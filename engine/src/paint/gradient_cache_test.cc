// Gradients laid down from kept pixels look as the gradients worked out afresh, and are worked
// out once per size.
#include "gradient_cache.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "ui/idle_work.h"
#include "ui/pixel_diff.h"

namespace ui::detail {
namespace {

using ui::testing::canvasOf;
using ui::testing::largestDifference;
using ui::testing::Surface;

// The loop's idle turns, where discs are made.
void runIdleTurns() { ASSERT_TRUE(base::runUntil([] { return !IdleWork::pending(); }, 5000)); }

struct Placement {
  const char* name;
  Gradient gradient;
  double scale;
  Rect rect;
  Radius radius;
  bool clipRounded;  // inside a rounded clip, as a hero's scrims are
  bool opaque;
  bool kept;
  // A radial gradient laid down as a disc comes out within this of the one worked out in place:
  // its centre lies on the nearest device pixel.
  int within = 0;
};

TEST(KeptGradient, LooksAsTheGradientWorkedOutAfresh) {
  const Color dark(0xB3000000), clear(0x00000000);
  const Gradient scrim = Gradient::linear({dark, clear}, Alignment::bottomCenter, Alignment::topCenter);
  const Gradient sheen = Gradient::linear({Color(0xFFE0A030), Color(0x403050E0), Color(0xFF20C060)},
                                          Alignment::centerLeft, Alignment::centerRight, {0, 0.3, 1});
  const Gradient glow = Gradient::radial({Color(0xFFFFFFFF), Color(0x00FFFFFF)}, Alignment(0.3, -0.2), 0.8);
  const Gradient lamp = Gradient::radial({Color(0xFFFFFFFF), Color(0x80203040)}, Alignment(0.3, -0.2), 0.8);
  // Gradients down the box are kept, and radial ones that end clear (see fillWithKeptGradient),
  // those made in the idle turn between the two passes.
  const Placement cases[] = {
      {"a scrim on whole pixels", scrim, 1, {32, 64, 300, 180}, {}, false, true, true},
      {"a scrim in a rounded clip", scrim, 1, {32, 64, 300, 180}, {}, true, true, true},
      {"a rounded scrim at twice the size on a clear surface",
       scrim,
       2,
       {10.5, 7, 300, 90},
       Radius(12),
       false,
       false,
       true},
      {"stops across the box", sheen, 2, {10.5, 7, 150, 90}, {}, false, false, false},
      {"radial", glow, 1.5, {4, 6, 200, 120}, {}, false, false, true, 2},
      {"radial between device pixels in a rounded clip",
       glow,
       1,
       {20.3, 16.6, 310.4, 170.1},
       Radius(14),
       true,
       true,
       true,
       2},
      {"radial too narrow to keep", glow, 1, {4, 6, 120, 70}, {}, false, false, false},
      {"radial that ends in a colour", lamp, 1, {4, 6, 200, 120}, {}, false, false, false},
      {"between device pixels", scrim, 1, {32.3, 64.4, 300.5, 180.2}, {}, false, true, true},
      {"between device pixels at one and a half", scrim, 1.5, {21.1, 7.7, 301, 95.3}, Radius(9), true, false, true},
      {"too small to keep", scrim, 1, {0, 0, 40, 20}, {}, false, true, false},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    clearKeptGradients();
    const int before = keptGradientsRendered();
    Surface kept = canvasOf(800, 600, c.opaque), fresh = canvasOf(800, 600, c.opaque);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass) runIdleTurns();
      for (cairo_surface_t* s : {kept.get(), fresh.get()}) {
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, c.scale, c.scale);
        if (c.clipRounded) {
          roundedRectPath(cr, c.rect.inflate(-1), Radius(28));
          cairo_clip(cr);
        }
        roundedRectPath(cr, c.rect, c.radius);
        if (s != kept.get() || !fillWithKeptGradient(cr, c.gradient, c.rect)) {
          cairo_pattern_t* p = c.gradient.pattern(c.rect);
          cairo_set_source(cr, p);
          cairo_fill(cr);
          cairo_pattern_destroy(p);
        }
        cairo_destroy(cr);
      }
    }
    EXPECT_LE(largestDifference(kept.get(), fresh.get()), c.within);
    EXPECT_EQ(keptGradientsRendered() - before, c.kept ? 1 : 0);
  }
}

TEST(KeptGradient, OneColumnServesEveryWidthAndPlaceAcross) {
  const Gradient scrim =
      Gradient::linear({Color(0xB3000000), Color(0x00000000)}, Alignment::topCenter, Alignment::bottomCenter);
  clearKeptGradients();
  const int before = keptGradientsRendered();
  Surface s = canvasOf(900, 400, true);
  cairo_t* cr = cairo_create(s.get());
  for (const Rect& r : {Rect{0, 40, 400, 160}, Rect{12.5, 40, 860, 160}, Rect{300, 40, 180, 160}}) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    EXPECT_TRUE(fillWithKeptGradient(cr, scrim, r));
  }
  cairo_destroy(cr);
  EXPECT_EQ(keptGradientsRendered() - before, 1);
}

// A glow in a box whose height follows its content: worked out in place the first time, then laid
// down from one disc made in the idle turn after, while the box keeps its width. A box shorter
// than wide changes the radius every time: the disc made ahead for its first height goes unused
// and is dropped, and later ones are made only for a height the box comes back to.
TEST(KeptGradient, OneDiscServesEveryHeightOfABoxOfOneWidth) {
  const Gradient glow = Gradient::radial({Color(0x24E0A030), Color(0x00E0A030)}, Alignment(0, -0.4), 0.85, {0, 0.7});
  clearKeptGradients();
  const int before = keptGradientsRendered();
  Surface s = canvasOf(800, 1100, true);
  cairo_t* cr = cairo_create(s.get());
  for (double height : {900.0, 913.7, 940.2, 1000.0, 600.0, 610.5, 620.0, 630.0, 610.5, 610.5}) {
    const Rect r{30, 40, 740, height};
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    EXPECT_TRUE(fillWithKeptGradient(cr, glow, r)) << height;
    cairo_new_path(cr);
    runIdleTurns();
  }
  cairo_destroy(cr);
  EXPECT_EQ(keptGradientsRendered() - before, 3) << "one for the width, one for 600, one for 610.5 come back";
}

// No frame makes a disc: the first fills work the glow out in place and the next idle turn makes
// it, so the fills after lay it down, as the glow worked out in place where its centre lies on a
// whole pixel (a box whose height comes back to one it had looks as it did).
TEST(KeptGradient, TheDiscIsMadeInTheIdleTurnAfterItsFirstAsk) {
  const Gradient glow = Gradient::radial({Color(0x24E0A030), Color(0x00E0A030)}, Alignment(0, -0.4), 0.85, {0, 0.7});
  clearKeptGradients();
  const int before = keptGradientsRendered();
  const Rect r{30, 40, 740, 900};  // its centre at (400, 310)
  Surface inPlace = canvasOf(800, 1100, true), fromDisc = canvasOf(800, 1100, true);
  const auto fill = [&](cairo_surface_t* s) {
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    EXPECT_TRUE(fillWithKeptGradient(cr, glow, r));
    cairo_destroy(cr);
  };
  fill(inPlace.get());
  fill(inPlace.get());
  EXPECT_EQ(keptGradientsRendered() - before, 0) << "a frame made the disc";
  runIdleTurns();
  EXPECT_EQ(keptGradientsRendered() - before, 1) << "no disc made ahead";
  fill(fromDisc.get());
  fill(fromDisc.get());
  EXPECT_EQ(keptGradientsRendered() - before, 1);
  EXPECT_EQ(largestDifference(inPlace.get(), fromDisc.get()), 0);
}

// Worked out in place, a glow comes out within a level of colour of the one pixman works out,
// wherever the box lies, in a rounded clip or not, with more than two stops.
TEST(KeptGradient, AGlowWorkedOutInPlaceLooksAsPixmansOwn) {
  const Gradient glow = Gradient::radial({Color(0x24E0A030), Color(0x00E0A030)}, Alignment(0, -0.4), 0.85, {0, 0.7});
  const Gradient rings = Gradient::radial({Color(0xFFFFFFFF), Color(0x80306090), Color(0x00000000)},
                                          Alignment(0.3, 0.2), 0.6, {0.1, 0.5, 0.9});
  const struct {
    const char* name;
    Gradient gradient;
    double scale;
    Rect rect;
    bool clipRounded, opaque;
  } cases[] = {
      {"a short wide glow", glow, 1, {30, 40, 740, 530.6}, false, true},
      {"between device pixels in a rounded clip", glow, 1, {20.3, 16.6, 610.4, 370.1}, true, false},
      {"three stops at one and a half", rings, 1.5, {10.5, 7, 300, 250}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearKeptGradients();
    const int before = keptGradientsRendered();
    Surface ours = canvasOf(800, 600, c.opaque), fresh = canvasOf(800, 600, c.opaque);
    for (cairo_surface_t* s : {ours.get(), fresh.get()}) {
      cairo_t* cr = cairo_create(s);
      cairo_scale(cr, c.scale, c.scale);
      if (c.clipRounded) {
        roundedRectPath(cr, c.rect.inflate(-1), Radius(24));
        cairo_clip(cr);
      }
      cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
      if (s == ours.get()) {
        EXPECT_TRUE(fillWithKeptGradient(cr, c.gradient, c.rect));
      } else {
        cairo_pattern_t* p = c.gradient.pattern(c.rect);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
      }
      cairo_destroy(cr);
    }
    EXPECT_LE(largestDifference(ours.get(), fresh.get()), 1);
    EXPECT_EQ(keptGradientsRendered() - before, 0);
  }
}

}  // namespace
}  // namespace ui::detail
