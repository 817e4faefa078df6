// A layer keeps its pixels from frame to frame: a change in its subtree repaints only the part it
// reaches, a new opacity repaints nothing inside, and every frame matches a full repaint of the
// same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../tree/layer_bounds.h"
#include "layer_pool.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace ui {
namespace {

using testing::largestDifference;

Ref tile(Color c, double w = 40, double h = 30) { return Box({.width = w, .height = h, .decoration = {.color = c}}); }

// How far live's pixels lie from those of a fresh stage on white painting root at once.
int differenceFromFresh(Stage& live, Size window, Ref root) {
  Stage fresh;
  fresh.setBackground(Color::white);
  fresh.setWindow(window, 1);
  fresh.setRoot(std::move(root));
  fresh.frame(0);
  return largestDifference(live.surface(), fresh.surface());
}

// A translucent panel with a label, the kind of content a fading overlay holds.
Ref panel(const char* text) {
  return Box({.padding = Insets::all(6), .decoration = {.color = Color(0x99202840), .radius = Radius(8)}},
             Text(text, {.style = {.color = Color::white}}));
}

struct Case {
  const char* name;
  Size window;
  double dpr;
  std::function<Ref(int step)> scene;
  unsigned partlyAt;  // the steps (bits) at which a layer repaints only where its subtree changed
  unsigned keptAt;    // the steps (bits) at which a layer is laid again with nothing painted inside
};

TEST(LayerKeep, ALayerRepaintsOnlyWhereItsSubtreeChangedAndMatchesAFullRepaint) {
  auto fill = [](Refs children) { return Stack({.fit = StackFit::expand}, std::move(children)); };
  auto over = [&](Ref content) {
    return fill({ColoredBox(Color(0xFF336699)), Positioned({.left = 20, .top = 10}, tile(Color(0xFFEEAA22), 60, 60)),
                 std::move(content)});
  };
  const Color colours[] = {Color(0xFFCC3333), Color(0x8033CC33), Color(0xFF3333CC), Color(0x40FFFFFF),
                           Color(0xFF888888)};
  const std::vector<Case> cases = {
      {"a small change inside",
       {200, 120},
       1,
       [&](int step) {
         return over(Opacity(0.6, fill({Positioned({.left = 8, .top = 8}, panel("Playing")),
                                        Positioned({.left = 90, .top = 50}, tile(colours[step]))})));
       },
       0b11110,
       0},
      {"a label whose text changes pushes its neighbour",
       {200, 120},
       1,
       [&](int step) {
         const char* texts[] = {"0:01", "10:02", "1:13", "1:03:44", "1:04"};
         return over(
             Opacity(0.5, fill({Positioned({.left = 8, .bottom = 8, .width = 180},
                                           Row({panel(texts[step]), tile(colours[0], 20, 20), Text("end", {})})),
                                Positioned({.left = 8, .top = 8}, panel("Title"))})));
       },
       0b11110,
       0},
      {"a change at the layer's edge",
       {200, 120},
       1,
       [&](int step) {
         return over(Opacity(0.7, fill({Positioned({.left = 8, .top = 8}, panel("Edge")),
                                        Positioned({.right = -10, .bottom = -8}, tile(colours[step], 50, 40))})));
       },
       0b11110,
       0},
      {"everything inside changes",
       {200, 120},
       1,
       [&](int step) { return over(Opacity(0.6, fill({ColoredBox(colours[step])}))); },
       0b11110,
       0},
      {"the layer grows",
       {200, 120},
       1,
       [&](int step) {
         return over(Positioned({.left = 10, .top = 10, .width = 100.0 + 10 * step, .height = 60},
                                Opacity(0.6, fill({panel("Grows"), Positioned({.right = 0}, tile(colours[step]))}))));
       },
       0,
       0},
      {"only the opacity changes",
       {200, 120},
       1,
       [&](int step) {
         return over(Opacity(0.9 - 0.2 * step, fill({Positioned({.left = 8, .top = 8}, panel("Fading")),
                                                     Positioned({.left = 90, .top = 50}, tile(colours[0]))})));
       },
       0,
       0b11110},
      {"nested layers",
       {200, 120},
       1,
       [&](int step) {
         return over(Opacity(
             0.8, fill({Positioned({.left = 8, .top = 8}, panel("Outer")),
                        Positioned({.left = 60, .top = 40, .width = 120, .height = 70},
                                   Opacity(0.5, fill({panel("Inner"), Positioned({.right = 4, .bottom = 4},
                                                                                 tile(colours[step], 30, 20))})))})));
       },
       0b11110,
       0},
      {"a child that comes, moves and goes",
       {200, 120},
       1,
       [&](int step) {
         Refs children{Positioned({.left = 8, .top = 8}, panel("Stays"))};
         if (step >= 1 && step <= 3)
           children.push_back(Positioned({.left = 40.0 + 30 * step, .top = 60}, tile(colours[step])));
         return over(RepaintBoundary(fill(std::move(children))));
       },
       0b11110,
       0},
      {"a layer changed while an opacity around it hid it",
       {200, 120},
       1,
       [&](int step) {
         const char* texts[] = {"One", "Two", "Three", "Three", "Four"};
         const double opacity[] = {1, 0, 0, 1, 1};
         return over(
             Opacity(opacity[step], RepaintBoundary(fill({Positioned({.left = 8, .top = 8}, panel("Title")),
                                                          Positioned({.left = 90, .top = 60}, panel(texts[step]))}))));
       },
       0b11000,
       0},
      {"boxes in a layer hidden under no opacity, changed and moved while hidden, shown again",
       {200, 120},
       1,
       [&](int step) {
         const double opacity[] = {1, 0, 0, 1, 1};
         const char* texts[] = {"One", "One", "Three", "Four", "Five"};
         auto hidden = [&](Ref child) { return Opacity(opacity[step], std::move(child)); };
         return over(RepaintBoundary(fill(
             {Positioned({.left = 8, .top = 8}, panel("Title")),
              Positioned({.left = 70.0 + 12 * step, .top = 50}, hidden(Column({panel(texts[step]), tile(colours[step])}))),
              Positioned({.top = 4, .right = 4}, hidden(tile(colours[step], 20, 20)))})));
       },
       0b11110,
       0},
      {"at a device pixel ratio of 1.5, between pixels",
       {133, 81},
       1.5,
       [&](int step) {
         return over(Positioned({.left = 3.3, .top = 2.7, .width = 120, .height = 70},
                                Opacity(0.6, fill({panel("Half"), Positioned({.left = 50.5, .top = 33.3},
                                                                             tile(colours[step], 21.7, 13.1))}))));
       },
       0b11110,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage live;
    live.setBackground(Color::white);
    live.setWindow(c.window, c.dpr);
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      live.setRoot(c.scene(step));
      live.frame(step * 16);
      const FrameStats& stats = live.lastFrame();
      if (step > 0) {
        EXPECT_EQ(stats.layersPartlyRepainted > 0, (c.partlyAt >> step & 1) != 0);
        EXPECT_EQ(stats.layersKept > 0, (c.keptAt >> step & 1) != 0) << "a new opacity alone paints nothing inside";
      }
      Stage fresh;
      fresh.setBackground(Color::white);
      fresh.setWindow(c.window, c.dpr);
      fresh.setRoot(c.scene(step));
      fresh.frame(0);
      EXPECT_EQ(largestDifference(live.surface(), fresh.surface()), 0);
    }
  }
}

// A layer that lies between device pixels is laid on the nearest whole ones, copied instead of
// resampled: its hard edges stay hard. A layer inside another lands where the two together put
// it, rounded once.
TEST(LayerKeep, ALayerBetweenDevicePixelsIsLaidOnTheNearestWholeOnes) {
  struct Landing {
    const char* name;
    double dpr, at, inner;  // the layer's left edge (logical), and an inner layer's within it
    int firstColumn;        // the device column where the red begins
  };
  const Landing cases[] = {
      {"a little past a pixel", 1, 10.4, -1, 10},
      {"more than half past", 1, 10.6, -1, 11},
      {"at a ratio of 1.5", 1.5, 3.3, -1, 5},
      {"nested, rounded once", 1, 10.4, 0.4, 11},
  };
  for (const Landing& c : cases) {
    SCOPED_TRACE(c.name);
    Ref red = Box({.width = 20, .height = 10, .decoration = {.color = Color(0xFFFF0000)}});
    Ref layer = c.inner < 0 ? RepaintBoundary(red)
                            : RepaintBoundary(Stack({}, {Positioned({.left = c.inner, .top = 0}, RepaintBoundary(red))}));
    Stage stage;
    stage.setBackground(Color::white);
    stage.setWindow({60, 20}, c.dpr);
    stage.setRoot(Stack({}, {Positioned({.left = c.at, .top = 2, .width = c.inner < 0 ? 20 : 21, .height = 10}, layer)}));
    stage.frame(0);
    cairo_surface_t* s = stage.surface();
    cairo_surface_flush(s);
    const int y = int(5 * c.dpr);
    auto pixel = [&](int x) {
      return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                    y * cairo_image_surface_get_stride(s))[x];
    };
    const int last = c.firstColumn + int(std::lround(20 * c.dpr)) - 1;
    EXPECT_EQ(pixel(c.firstColumn - 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(c.firstColumn), 0xFFFF0000u);
    EXPECT_EQ(pixel(last), 0xFFFF0000u);
    EXPECT_EQ(pixel(last + 1), 0xFFFFFFFFu);
  }
}

// A layer painted under a scale lays the layers inside on whole pixels of its own, as they land
// once the scale ends (an entrance's last frame). Lying then on whole pixels, its pixels stand,
// nothing inside painted again; lying between them, it is painted again where the layers inside
// now land. Either way what was recorded inside follows, so a box that shrinks later (a change
// only its own old bounds find) leaves no old edge.
TEST(LayerKeep, ALayerPaintedUnderAScaleKeepsItsPixelsWhenTheScaleEndsOnWholePixels) {
  const double scales[] = {0.95, 0.9998, 1, 1, 1};
  struct Case {
    const char* name;
    Offset at;
    bool stands;
  };
  for (const Case& c : {Case{"on whole pixels", {0, 0}, true}, Case{"between them", {0.4, 0.3}, false}}) {
    SCOPED_TRACE(c.name);
    auto scene = [&](int step) {
      Ref inner = RepaintBoundary(Column(
          {tile(Color(0xFF2266CC), 50, 7), tile(step < 4 ? Color(0xFFEEAA22) : Color(0x8022AAEE), 50, 9)}));
      Ref shrinking = tile(Color(0xFF33AA55), step < 3 ? 24 : 8, step < 3 ? 24 : 8);
      return Stack({.fit = StackFit::expand},
                   {ColoredBox(Color::white),
                    Positioned({.left = c.at.x, .top = c.at.y, .right = 0, .bottom = 0},
                               Transform({.scale = scales[step]},
                                         RepaintBoundary(Stack({.fit = StackFit::expand},
                                                               {Positioned({.left = 10.3, .top = 10.64}, inner),
                                                                Positioned({.left = 260, .top = 160}, shrinking)}))))});
    };
    Stage live;
    live.setBackground(Color::white);
    live.setWindow({300, 200}, 1);
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      live.setRoot(scene(step));
      live.frame(step * 16);
      // At the scale's end, standing, only the four boxes above the layer paint, none inside.
      if (step == 2) {
        EXPECT_EQ(live.lastFrame().painted <= 4, c.stands) << live.lastFrame().painted;
      }
      EXPECT_EQ(differenceFromFresh(live, {300, 200}, scene(step)), 0);
    }
  }
}

// The plane asks for a clear surface while a fade runs and takes it when the fade has ended: only
// one made clear ahead is taken so, never one given back with pixels in it.
TEST(LayerKeep, APoolHandsOutOnlyASurfaceMadeClearAhead) {
  detail::LayerPool pool;
  EXPECT_EQ(pool.takeClear(96, 64), nullptr);
  cairo_surface_t* used = pool.take(96, 64);
  cairo_t* cr = cairo_create(used);
  cairo_paint(cr);
  cairo_destroy(cr);
  pool.give(used);
  EXPECT_EQ(pool.takeClear(96, 64), nullptr) << "one given back holds what was left in it";
  pool.prepareClear(96, 64);
  pool.waitForSpare();
  cairo_surface_t* clear = pool.takeClear(96, 64);
  ASSERT_NE(clear, nullptr);
  EXPECT_NE(clear, used);
  cairo_surface_flush(clear);
  const unsigned char* data = cairo_image_surface_get_data(clear);
  const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(clear)) * 64;
  EXPECT_TRUE(std::all_of(data, data + bytes, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(pool.takeClear(96, 64), nullptr);
  cairo_surface_destroy(clear);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Two corners of a grid change: inside a layer, as straight in the stage, only the boxes those
// changes reach are painted again, not every one within the box around both.
TEST(LayerKeep, ALayerRepaintsOnlyTheBoxesItsChangesReach) {
  auto scene = [](bool layered, int step) {
    Refs cells;
    for (int i = 0; i < 16; ++i) {
      const Color c = step > 0 && (i == 0 || i == 15) ? Color(0xFFCC3333) : Color(0xFF3333CC);
      cells.push_back(Positioned({.left = 10.0 + 45 * (i % 4), .top = 10.0 + 45 * (i / 4)},
                                 Box({.width = 30, .height = 30, .decoration = {.color = c, .radius = Radius(6)}},
                                     Text(std::to_string(i), {.style = {.color = Color::white}}))));
    }
    Ref grid = Stack({.fit = StackFit::expand}, std::move(cells));
    return Stack({.fit = StackFit::expand}, {ColoredBox(Color(0xFF202020)), layered ? RepaintBoundary(grid) : grid});
  };
  int painted[2] = {};
  for (const bool layered : {false, true}) {
    SCOPED_TRACE(layered ? "in a layer" : "in the stage");
    Stage live;
    live.setBackground(Color::white);
    live.setWindow({200, 200}, 1);
    live.setRoot(scene(layered, 0));
    live.frame(0);
    live.setRoot(scene(layered, 1));
    live.frame(16);
    EXPECT_EQ(live.lastFrame().layersPartlyRepainted, layered ? 1 : 0);
    painted[layered] = live.lastFrame().painted;
    Stage fresh;
    fresh.setBackground(Color::white);
    fresh.setWindow({200, 200}, 1);
    fresh.setRoot(scene(layered, 1));
    fresh.frame(0);
    EXPECT_EQ(largestDifference(live.surface(), fresh.surface()), 0);
  }
  // The stage paints the two cells and what holds them; the layer, one box more: itself.
  EXPECT_LE(painted[true], painted[false] + 1);
  EXPECT_LT(painted[true], 16);
}

// A layer that has no pixels yet paints whole, so what changed inside it is not looked for; once
// painted, a change inside it is found there.
TEST(LayerKeep, ALayerWithoutPixelsYetIsNotAskedWhatChangedInside) {
  auto firstLayer = [](RenderBox* box) {
    while (box && !box->isRepaintBoundary()) box = box->children().empty() ? nullptr : box->children().back();
    return box;
  };
  for (const double opacity : {0.0, 1.0}) {
    SCOPED_TRACE(opacity);
    Stage live;
    live.setWindow({200, 200}, 1);
    live.setRoot(Stack({.fit = StackFit::expand},
                       {ColoredBox(Color(0xFF202020)), Opacity(opacity, RepaintBoundary(Center(tile(Color::white))))}));
    live.frame(0);
    RenderBox* layer = firstLayer(live.rootBox());
    ASSERT_NE(layer, nullptr);
    layer->children().front()->markNeedsPaint();
    cairo_matrix_t toStage;
    cairo_matrix_init_identity(&toStage);
    cairo_region_t* within = live.takeLayerDamage(*layer, toStage);
    EXPECT_EQ(within != nullptr, opacity > 0);  // a hidden layer was never painted
    if (within) {
      EXPECT_FALSE(cairo_region_is_empty(within));
      cairo_region_destroy(within);
    }
  }
}

// A layer whose boxes take far more room than its subtree paints on (a card in a window-sized
// centring box) holds only the painted part, on whole device pixels; a roomier or small one keeps
// its boxes' room. Scaled and faded frames match a paint from scratch either way.
TEST(LayerKeep, ALayerHoldsOnlyWhereItsSubtreePaintsWhenMostOfItsRoomIsBare) {
  const Color card(0xFFCC3333);
  struct Bounds {
    const char* name;
    Size window;
    double dpr;
    std::function<Ref()> content;
    std::optional<Rect> tight;  // the card's rectangle, when the layer holds only it
  };
  const Bounds cases[] = {
      {"a card in a centring box",
       {1280, 800},
       1,
       [&] { return Center(tile(card, 300, 200)); },
       Rect{490, 300, 300, 200}},
      {"between device pixels at 1.5",
       {1281, 801},
       1.5,
       [&] { return Center(tile(card, 300.3, 200.7)); },
       Rect{490.35, 300.15, 300.3, 200.7}},
      {"in a clipping stack, beside boxes that paint nothing",
       {1280, 800},
       1,
       [&] {
         return Stack({.fit = StackFit::expand},
                      {ColoredBox(Color::transparent), Positioned({.left = 1200, .top = 700}, tile(card, 200, 200))});
       },
       Rect{1200, 700, 80, 100}},
      {"content over most of the room", {1280, 800}, 1, [&] { return Center(tile(card, 1000, 700)); }, std::nullopt},
      {"a small room", {300, 200}, 1, [&] { return Center(tile(card, 50, 40)); }, std::nullopt},
  };
  auto findLayer = [](RenderBox* box) {
    while (box && !box->isRepaintBoundary()) box = box->children().empty() ? nullptr : box->children().back();
    return box;
  };
  for (const Bounds& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene = [&](int step) {
      return Stack({.fit = StackFit::expand},
                   {ColoredBox(Color(0xFF336699)),
                    Transform({.scale = 0.95 + 0.02 * step}, Opacity(0.4 + 0.2 * step, c.content()))});
    };
    Stage live;
    live.setBackground(Color::white);
    live.setWindow(c.window, c.dpr);
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      live.setRoot(scene(step));
      live.frame(step * 16);
      Stage fresh;
      fresh.setBackground(Color::white);
      fresh.setWindow(c.window, c.dpr);
      fresh.setRoot(scene(step));
      fresh.frame(0);
      EXPECT_EQ(largestDifference(live.surface(), fresh.surface()), 0);
    }
    RenderBox* layer = findLayer(live.rootBox());
    ASSERT_NE(layer, nullptr);
    const Rect held = detail::layerBounds(*layer, c.dpr);
    if (!c.tight) {
      EXPECT_EQ(held, Rect::fromOffsetSize({}, c.window));
      continue;
    }
    const Rect& t = *c.tight;
    EXPECT_TRUE(held.x <= t.x + 1e-9 && held.y <= t.y + 1e-9 && held.right() >= t.right() - 1e-9 &&
                held.bottom() >= t.bottom() - 1e-9)
        << "the whole card is held";
    EXPECT_LT(held.width - t.width, 2 / c.dpr);
    EXPECT_LT(held.height - t.height, 2 / c.dpr);
    for (const double edge : {held.x, held.y, held.right(), held.bottom()})
      EXPECT_NEAR(edge * c.dpr, std::round(edge * c.dpr), 1e-9) << "on whole device pixels";
  }
}

TEST(LayerKeep, ARouteFadingOutAndGoneLeavesNothingBehind) {
  const double opacity[] = {1, 0.6, 0.3, 0.1, 0, -1, -1};
  auto scene = [&](int step) {
    Refs children{ColoredBox(Color(0xFF336699)), Positioned({.left = 20, .top = 10}, tile(Color(0xFFEEAA22), 60, 60))};
    if (opacity[step] >= 0)
      children.push_back(Opacity(
          opacity[step], Stack({.fit = StackFit::expand},
                               {ColoredBox(Color(0xFF202020)), Positioned({.left = 8, .top = 8}, panel("Sign in"))})));
    return Stack({.fit = StackFit::expand}, std::move(children));
  };
  Stage live;
  live.setBackground(Color::white);
  live.setWindow({200, 120}, 1);
  for (int step = 0; step < 7; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    live.setRoot(scene(step));
    live.frame(step * 16);
    EXPECT_EQ(differenceFromFresh(live, {200, 120}, scene(step)), 0);
  }
}

}  // namespace
}  // namespace ui
