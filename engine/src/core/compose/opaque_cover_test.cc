// Opaque covers are found wherever the damage lies, however many boxes lie elsewhere: the stage
// does not clear damage under a page's background, and the background is filled only around the
// opaque box over the damage. Either way each frame matches a fresh paint.
#include <gtest/gtest.h>

#include <vector>

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {
namespace {

// A page's background over a strip of many tiny boxes at its top and an opaque panel under it,
// whose colour changes each step.
Ref page(int step) {
  Refs tiny;
  for (int i = 0; i < 5000; ++i) tiny.push_back(Sized({.width = 1, .height = 0.001}));
  return ColoredBox(Color(0xFF202020),
                    Stack({.fit = StackFit::expand},
                          {Positioned({.left = 0, .top = 0, .width = 800, .height = 10}, Column(std::move(tiny))),
                           Positioned({.left = 0, .top = 100, .width = 800, .height = 500},
                                      ColoredBox(Color(0xFF103050u + unsigned(step) * 0x100000u)))}));
}

std::vector<unsigned char> pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const auto* d = cairo_image_surface_get_data(s);
  return {d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

TEST(OpaqueCover, CoversOverTheDamageAreFoundPastManyBoxesElsewhere) {
  Stage live;
  live.setBackground(Color::white);
  live.setWindow({800, 600}, 1);
  live.setRoot(page(0));
  live.frame(0);
  for (int step = 1; step < 3; ++step) {
    live.setRoot(page(step));
    live.frame(step * 16);
    EXPECT_TRUE(live.lastFrame().covered) << "step " << step;
    EXPECT_EQ(live.lastFrame().fillsTrimmed, 1) << "step " << step;
    Stage fresh;
    fresh.setBackground(Color::white);
    fresh.setWindow({800, 600}, 1);
    fresh.setRoot(page(step));
    fresh.frame(0);
    ASSERT_EQ(pixels(live.surface()), pixels(fresh.surface())) << "step " << step;
  }
}

}  // namespace
}  // namespace ui
