// The view widget's scene keeps an image made like the window's surface up to date with every
// frame since the window last drew, the video plane laid straight into it: what the window shows
// must be what a full repaint of the same scene gives, however many frames ran between draws.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "embed_scene.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {
namespace {

constexpr int kW = 240, kH = 135;

void drawPicture(const PixelBufferRef& b, int step) {
  b->write(kW, kH, [&](PixelBuffer::Frame& f) {
    for (int y = 0; y < f.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
      for (int x = 0; x < f.width; ++x)
        row[x] = ((unsigned(x * 3 + step * 17) & 255) << 16) | (unsigned(y + step * 5) & 255);
    }
  });
  b->frameReady();
}

void drainLoop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

int largestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int worst = 0;
  for (int y = 0; y < cairo_image_surface_get_height(a); ++y) {
    const auto* ra = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
    const auto* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int i = 0; i < cairo_image_surface_get_width(a) * 4; ++i) worst = std::max(worst, std::abs(ra[i] - rb[i]));
  }
  return worst;
}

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
    drawPicture(picture, step);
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
