// The view widget's scene keeps an image made like the window's surface up to date with every
// frame since the window last drew, the video plane laid straight into it: what the window shows
// must be what a full repaint of the same scene gives, however many frames ran between draws.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "embed_scene.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"

namespace ui {
namespace {

using testing::drainLoop;
using testing::largestDifference;

constexpr int kW = 240, kH = 135;

// A picture with a box over it, and beside it two boxes that take turns to change colour, so
// that each frame damages only what it changed.
Ref scene(const PixelBufferRef& picture, int step) {
  auto shade = [](int n) { return Color(0xFF000000u | unsigned(n * 40) << 8 | 0x30u); };
  return Stack(
      {.fit = StackFit::expand},
      {Positioned({.left = 0, .top = 0, .width = kW, .height = kH}, TextureView(picture, {.bars = Color::black})),
       Positioned({.left = 40, .top = 20, .width = 50, .height = 30}, ColoredBox(Color(0xC02060C0))),
       Positioned({.left = kW + 10, .top = 10, .width = 40, .height = 30}, ColoredBox(shade((step + 1) / 2))),
       Positioned({.left = kW + 10, .top = 60, .width = 40, .height = 30}, ColoredBox(shade(step / 2)))});
}

TEST(StageScene, TheWindowShowsEveryFrameSinceItLastDrewAsAFullRepaintWould) {
  auto picture = PixelBuffer::make();
  std::unique_ptr<EmbedScene> live = makeStageScene();
  live->setBackground(0xFFFFFFFF);
  live->resize(300, 160, 1);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 160);
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    testing::drawChangingPicture(picture, kW, kH, step);
    live->showRoot(scene(picture, step));
    drainLoop();
    live->frame(step * 16);
    drainLoop();
    if (live->needsFrame()) live->frame(step * 16 + 8);
    if (step % 3 == 1) continue;  // the window does not draw after every frame
    cairo_t* cr = cairo_create(window);
    EXPECT_TRUE(live->composite(cr));
    cairo_destroy(cr);

    Stage fresh;
    fresh.setBackground(Color::white);
    fresh.setWindow({300, 160});
    fresh.setRoot(scene(picture, step));
    fresh.frame(0);
    EXPECT_EQ(largestDifference(window, fresh.surface()), 0);
  }
  cairo_surface_destroy(window);
}

}  // namespace
}  // namespace ui
