// A layer laid under a scale (a dialog growing in as it fades) and blended by hand gives cairo's
// picture within two levels (a sample on the edge of a weight), four pixels a step or one; scales cairo filters otherwise,
// and turns, are left to cairo.
#include <gtest/gtest.h>

#include <functional>

#include "fade_over_clear.h"
#include "ui/built_in_turns.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace ui::detail {
namespace {

using ui::testing::largestDifference;

// A face with clear, translucent and opaque pieces and curved edges, over an opaque page with a
// gradient, so a sample taken a pixel off or blended wrong shows.
Ref face(double opacity) {
  return Opacity(
      opacity,
      Stack({.fit = StackFit::expand, .clip = false},
            {Positioned({.left = 13, .top = 9, .width = 170, .height = 60}, ColoredBox(Color(0x80FF8040))),
             Positioned({.left = 231, .top = 40, .width = 97, .height = 151},
                        DecoratedBox({.color = Color(0xFFE0E8F0), .radius = 18})),
             Positioned({.left = 0, .top = 120, .width = 190, .height = 50},
                        DecoratedBox({.gradient = Gradient::linear({Color(0xF0204060), Color(0x10FFFFFF)},
                                                                   Alignment::centerLeft, Alignment::centerRight)})),
             Positioned({.right = 0, .bottom = 0, .width = 60, .height = 40}, ColoredBox(Color(0xFF30C060)))}));
}

Ref over(Ref fading) {
  return ColoredBox(Color(0xFF101418),
                    Stack({.fit = StackFit::expand},
                          {DecoratedBox({.gradient = Gradient::linear({Color(0xFF4080C0), Color(0xFF201008)},
                                                                      Alignment::topLeft, Alignment::bottomRight)}),
                           Padding({.all = 20}, std::move(fading))}));
}

Ref scaled(TransformOptions o, double opacity) { return over(Transform(o, face(opacity))); }

// A dialog growing in over the page kept in its layer under the barrier's tint.
Ref underTint(double scale, double opacity) {
  return Stack({.fit = StackFit::expand}, {LayerFade(1, over(Nothing()), true),
                                           ColoredBox(Color(0x8A000000).withOpacity(opacity)),
                                           Transform({.scale = scale}, face(opacity))});
}

struct Case {
  const char* name;
  std::function<Ref(double opacity)> view;
  double dpr;
  bool taken;
  bool inLayDown = false;  // in the pass that lays the page kept under the tint
};

// Paints each case's frames on two stages, one blending by hand (four pixels a step, or one),
// one through cairo, and answers the largest difference seen.
int worstOver(const Case& c, bool wide, const std::function<void(int laid, int inLayDown)>& check) {
  Stage laid, blended;
  for (Stage* s : {&laid, &blended}) {
    s->setWindow({402, 264}, c.dpr);  // whole device pixels at 1.5
    s->setBackground(Color(0xFF0B0D10));
  }
  fadeWide(wide);
  int worst = 0, step = 0;
  // The first frame paints the layers; the next lay them down again.
  for (const double opacity : {0.21, 0.5, 0.87}) {
    const int before = scaledFadesOver(), beforeInLayDown = scaledFadesInLayDown();
    laid.setRoot(c.view(opacity));
    laid.frame(step * 16);
    check(scaledFadesOver() - before, scaledFadesInLayDown() - beforeInLayDown);
    fuseFades(false);
    blended.setRoot(c.view(opacity));
    blended.frame(step * 16);
    fuseFades(true);
    ++step;
    worst = std::max(worst, largestDifference(laid.surface(), blended.surface()));
  }
  fadeWide(true);
  return worst;
}

TEST(ScaledFadeOver, GivesCairosPictureWithinItsRounding) {
  const Case cases[] = {
      {"grown in from 0.95", [](double o) { return scaled({.scale = 0.95}, o); }, 1, true},
      {"nearly grown", [](double o) { return scaled({.scale = 0.9987}, o); }, 1, true},
      {"grown past its size", [](double o) { return scaled({.scale = 1.043}, o); }, 1, true},
      {"wider than tall", [](double o) { return scaled({.scaleX = 0.91, .scaleY = 1.07}, o); }, 1, true},
      {"at 1.5", [](double o) { return scaled({.scale = 0.97}, o); }, 1.5, true},
      {"about its corner", [](double o) { return scaled({.scale = 0.8, .alignment = Alignment::topLeft}, o); }, 1,
       true},
      {"reaching past the window", [](double o) { return scaled({.scale = 1.2, .translate = {-30, 25}}, o); }, 1,
       true},
      {"laid whole, unfaded",
       [](double o) { return over(Transform({.scale = 0.95}, LayerFade(1, face(o), true))); }, 1, true},
      {"under a curved clip", [](double o) { return over(ClipRRect(40, Transform({.scale = 0.96}, face(o)))); }, 1,
       true},
      {"over a page kept under a dialog's tint, in its pass", [](double o) { return underTint(0.96, o); }, 1, true,
       true},
      {"at 1.5, over a page kept under a tint", [](double o) { return underTint(1.03, o); }, 1.5, true, true},
      {"shrunk past three quarters", [](double o) { return scaled({.scale = 0.6}, o); }, 1, false},
      {"turned", [](double o) { return scaled({.scale = 0.95, .rotation = 0.05}, o); }, 1, false},
  };
  for (const Case& c : cases) {
    for (const bool wide : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (wide ? ", four a step" : ", one a step"));
      const int worst = worstOver(c, wide, [&](int laid, int inLayDown) {
        if (c.taken) {
          EXPECT_GE(laid, 1);
        } else {
          EXPECT_EQ(laid, 0);
        }
        EXPECT_EQ(inLayDown, c.inLayDown ? 1 : 0);
      });
      EXPECT_LE(worst, c.taken ? 2 : 0);
    }
  }
}

// Four pixels a step and one give the same pixels.
TEST(ScaledFadeOver, FourAStepGiveTheOnesPixels) {
  for (const double scale : {0.77, 0.93, 1.0001, 1.31}) {
    SCOPED_TRACE(scale);
    Stage four, one;
    for (Stage* s : {&four, &one}) s->setWindow({331, 217});
    for (int step = 0; step < 3; ++step) {
      const double opacity = 0.3 + 0.3 * step;
      fadeWide(true);
      four.setRoot(scaled({.scale = scale}, opacity));
      four.frame(step * 16);
      fadeWide(false);
      one.setRoot(scaled({.scale = scale}, opacity));
      one.frame(step * 16);
      EXPECT_EQ(largestDifference(four.surface(), one.surface()), 0) << "at " << opacity;
    }
  }
  fadeWide(true);
}

}  // namespace
}  // namespace ui::detail
