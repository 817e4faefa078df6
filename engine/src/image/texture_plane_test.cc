// A picture shown pixel for pixel is laid under what paints over it (the stage's video plane):
// every frame must match a full repaint of the same scene, and a frame where only the picture
// changed repaints nothing else. The window the stage is composited into (within each frame's
// damage, as the view widget does) must show the same, whether the picture went into the stage's
// own pixels or was laid straight into the window's.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/decoration.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace ui {
namespace {

using testing::drainLoop;
using testing::largestDifference;

constexpr int kW = 320, kH = 180;

Ref shade() {
  return DecoratedBox({.gradient = Gradient::linear({Color::black.withOpacity(0.7), Color::black.withOpacity(0.18),
                                                     Color::black.withOpacity(0.9)},
                                                    Alignment::topCenter, Alignment::bottomCenter, {0, 0.4, 1})});
}

struct Case {
  const char* name;
  Size window;
  double dpr;
  // The scene at a step; `picture` is the video, wrapped by the reference in a layer of its own.
  std::function<Ref(int step, Ref picture)> scene;
  unsigned changesAt;          // the steps (bits) at which the scene itself changes
  bool plane;                  // frames where only the picture changed go through the plane
  int tolerance;               // stacked translucent layers round once instead of at each layer
  unsigned layerAt = 0;        // the steps (bits) at which a fading layer is laid by the plane itself
  unsigned fromOverlayAt = 0;  // the steps (bits) at which a fresh layer takes the plane's overlay
};

// A layer fading from 0.9 down by 0.2 a step to 0.3 (stepping up from 0.3 to 0.7 where `up`).
Ref fading(int step, Ref child, bool up = false) {
  return Opacity(up ? std::min(0.3 + 0.2 * step, 0.7) : std::max(0.9 - 0.2 * step, 0.3), std::move(child));
}

Ref label(const char* text) { return Text(text, {.style = {.color = Color::white}}); }

// Shown for two steps, then fading out; the clock in it ticks at step 3.
Ref shownThenFading(int step) {
  const char* clock[] = {"0:01", "0:01", "0:01", "0:02", "0:02"};
  return Opacity(step < 2 ? 1 : 0.9 - 0.2 * (step - 2),
                 Stack({.fit = StackFit::expand}, {shade(), Positioned({.left = 12, .top = 16}, label("Playing")),
                                                   Positioned({.right = 12, .bottom = 16}, label(clock[step]))}));
}

TEST(TexturePlane, FramesMatchAFullRepaintAndAPictureAloneRepaintsNothingElse) {
  auto fill = [](Ref child) { return Stack({.fit = StackFit::expand}, {std::move(child)}); };
  const std::vector<Case> cases = {
      {"the picture alone", {320, 200}, 1, [&](int, Ref p) { return fill(p); }, 0, true, 0},
      {"a shade, a label and a button over it",
       {320, 200},
       1,
       [&](int, Ref p) {
         return Stack(
             {.fit = StackFit::expand},
             {p, shade(), Positioned({.left = 12, .top = 16}, Text("Playing", {.style = {.color = Color::white}})),
              Positioned({.left = 200, .top = 150, .width = 60, .height = 30}, ColoredBox(Color(0xFF2060C0)))});
       },
       0,
       true,
       2},
      {"an overlay fading over it",
       {320, 200},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, fading(step,
                                 Stack({.fit = StackFit::expand},
                                       {shade(), Positioned({.left = 12, .top = 16}, label("Paused"))}),
                                 true)});
       },
       0b0110,
       true,
       2,
       0b0110},
      {"a fade over a letterboxed picture",
       {400, 220},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {Positioned({.left = 40, .top = 20, .width = kW, .height = kH}, p), fading(step, shade())});
       },
       0b1110,
       true,
       2,
       0b1111},
      {"a fading layer whose content changes",
       {320, 200},
       1,
       [&](int step, Ref p) {
         const char* texts[] = {"One", "Two", "Three", "Four", "Four"};
         return Stack({.fit = StackFit::expand},
                      {p, fading(step, Stack({.fit = StackFit::expand},
                                             {shade(), Positioned({.left = 12, .top = 16}, label(texts[step]))}))});
       },
       0b1110,
       true,
       2,
       0b1111},
      {"a label painted over a fading layer",
       {320, 200},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, fading(step, shade()), Positioned({.left = 12, .top = 16}, label("Over"))});
       },
       0b1110,
       true,
       2},
      {"a box between the picture and a fading layer",
       {320, 200},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, Positioned({.left = 30, .top = 30, .width = 50, .height = 40}, ColoredBox(Color(0x80FF4040))),
                       fading(step, shade())});
       },
       0b1110,
       true,
       2},
      {"a box drawn over a faded layer",
       {320, 200},
       1,
       [&](int step, Ref p) {
         Refs layers{p, Opacity(step >= 1 ? 0.5 : 0.7, shade())};
         if (step >= 2) {
           layers.push_back(
               Positioned({.left = 30.0 * step, .top = 30, .width = 50, .height = 40}, ColoredBox(Color(0x80FF4040))));
         }
         return Stack({.fit = StackFit::expand}, std::move(layers));
       },
       0b11110,
       true,
       2,
       0b00010},
      {"boxes of different colours side by side along each row, fading",
       {320, 200},
       1,
       [&](int step, Ref p) {
         // Spans of one colour meet at the plane's tile edges (every 64 pixels) and between them.
         auto box = [](double left, double width, std::uint32_t argb) {
           return Positioned({.left = left, .top = 20, .width = width, .height = 120}, ColoredBox(Color(argb)));
         };
         return Stack(
             {.fit = StackFit::expand},
             {p, fading(step, Stack({.fit = StackFit::expand},
                                    {box(0, 64, 0x80FF4040), box(64, 128, 0x804040FF), box(192, 40, 0xFF40C040),
                                     box(232, 24, 0x60FFFFFF), Positioned({.left = 70, .top = 60}, label("Mix"))}))});
       },
       0b1110,
       true,
       2,
       0b1111},
      {"shown controls that start to fade",
       {kW, kH},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand}, {p, shownThenFading(step)});
       },
       0b11100,
       true,
       2,
       0b11100,
       0b00100},
      {"a fade that ends, then starts again",
       {kW, kH},
       1,
       [&](int step, Ref p) {
         const double opacity[] = {0.7, 0.4, 0, 0, 0.6};
         return Stack(
             {.fit = StackFit::expand},
             {p, Opacity(opacity[step], Stack({.fit = StackFit::expand},
                                              {shade(), Positioned({.left = 12, .top = 16}, label("Gone"))}))});
       },
       0b10110,
       true,
       2,
       0b10010},
      {"a label over shown controls that start to fade",
       {kW, kH},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, shownThenFading(step), Positioned({.left = 100, .top = 90}, label("Over"))});
       },
       0b11100,
       true,
       2},
      {"a box between the picture and shown controls that start to fade",
       {kW, kH},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, Positioned({.left = 30, .top = 30, .width = 50, .height = 40}, ColoredBox(Color(0x80FF4040))),
                       shownThenFading(step)});
       },
       0b11100,
       true,
       2},
      {"a translucent box moving over it",
       {320, 200},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, Positioned({.left = 20.0 + 70 * step, .top = 40, .width = 90, .height = 70},
                                     ColoredBox(Color(0x8040FF40)))});
       },
       ~0u,
       true,
       0},
      {"the picture moving by whole pixels",
       {400, 220},
       1,
       [&](int step, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {Positioned({.left = 10.0 * step, .top = 20, .width = kW, .height = kH}, p), shade()});
       },
       ~0u,
       true,
       0},
      {"a scaled picture",
       {400, 225},
       1,
       [&](int, Ref p) {
         return Stack({.fit = StackFit::expand}, {p, shade()});
       },
       0,
       false,
       0},
      {"a blur over the picture",
       {320, 200},
       1,
       [&](int, Ref p) {
         return Stack({.fit = StackFit::expand},
                      {p, Positioned({.left = 40, .top = 40, .width = 100, .height = 60}, BackdropBlur(4, Nothing()))});
       },
       0,
       false,
       0},
      {"at a device pixel ratio of 2",
       {160, 100},
       2,
       [&](int, Ref p) {
         return Stack({.fit = StackFit::expand}, {p, shade()});
       },
       0,
       true,
       0},
  };
  // Reading the stage's pixels after each frame lays the picture into them; not reading them leaves
  // it to the composite.
  for (const bool readStage : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (readStage ? ", the stage's pixels read" : ""));
      auto picture = PixelBuffer::make();
      auto texture = [&] { return TextureView(picture, {.bars = Color::black}); };
      Stage live;
      live.setBackground(Color::white);
      live.setWindow(c.window, c.dpr);
      cairo_surface_t* window =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(c.window.width * c.dpr), int(c.window.height * c.dpr));
      auto show = [&] {
        cairo_t* cr = cairo_create(window);
        live.composite(cr, live.damage());
        cairo_destroy(cr);
      };
      auto changes = [&](int step) { return step == 0 || (c.changesAt >> step & 1) != 0; };
      for (int step = 0; step < 5; ++step) {
        testing::drawChangingPicture(picture, kW, kH, step);
        if (changes(step)) live.setRoot(c.scene(step, texture()));
        drainLoop();  // the picture's listeners hear it
        ASSERT_TRUE(live.needsFrame());
        live.frame(step * 16);
        show();
        drainLoop();
        if (live.needsFrame()) {  // the first paint may settle the picture's size
          live.frame(step * 16 + 8);
          show();
        }
        const FrameStats& stats = live.lastFrame();
        if (step > 0) {
          EXPECT_EQ(stats.layerOverPlane, (c.layerAt >> step & 1) != 0) << "step " << step;
          EXPECT_EQ(stats.layerFromOverlay, (c.fromOverlayAt >> step & 1) != 0) << "step " << step;
        }
        if (!changes(step)) {
          EXPECT_EQ(stats.planeComposed, c.plane) << "step " << step;
          // Only the window is written: the stage's pixels go without the picture.
          EXPECT_EQ(stats.planeDeferred, c.plane) << "step " << step;
          // After an overlay blended in place (a fade), the first new picture repaints it once.
          if (c.plane && (step == 1 || !changes(step - 1))) {
            EXPECT_EQ(stats.painted, 0) << "step " << step;
          }
        }
        Stage fresh;
        fresh.setBackground(Color::white);
        fresh.setWindow(c.window, c.dpr);
        fresh.setRoot(c.scene(step, RepaintBoundary(texture())));
        fresh.frame(0);
        EXPECT_LE(largestDifference(window, fresh.surface()), c.tolerance) << "step " << step;
        if (readStage || step == 4) {
          EXPECT_LE(largestDifference(live.surface(), fresh.surface()), c.tolerance) << "step " << step;
        }
      }
      cairo_surface_destroy(window);
    }
  }
}

}  // namespace
}  // namespace ui
