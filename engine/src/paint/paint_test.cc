#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>

#include "shadow_masks.h"
#include "testing/pictures.h"
#include "ui/pixel_diff.h"
#include "ui/progress.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Color;

const Color kRed(0xFFFF0000), kBlue(0xFF0000FF), kWhite(0xFFFFFFFF);

// Channels within a tolerance (antialiasing and rounding).
::testing::AssertionResult near(Color got, Color want, int tol = 3) {
  auto d = [](int a, int b) { return std::abs(a - b); };
  if (d(got.alpha(), want.alpha()) <= tol && d(got.red(), want.red()) <= tol && d(got.green(), want.green()) <= tol &&
      d(got.blue(), want.blue()) <= tol) {
    return ::testing::AssertionSuccess();
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "#%08X, wanted #%08X", got.argb, want.argb);
  return ::testing::AssertionFailure() << buf;
}

ui::Ref at(ui::Ref child) { return ui::Align({.alignment = ui::Alignment::topLeft}, std::move(child)); }

// How far live's pixels lie from those of a stage painting root from scratch at its size.
int differenceFromFresh(const ui::Stage& live, ui::Ref root, ui::Size size, double dpr) {
  ui::Stage fresh;
  fresh.setBackground(kWhite);
  fresh.setWindow(size, dpr);
  fresh.setRoot(std::move(root));
  fresh.frame(0);
  return ui::testing::largestDifference(live.surface(), fresh.surface());
}

TEST(Paint, DecorationShapesBordersAndRadii) {
  ui::Tester t({.size = {200, 100}});
  t.stage().setBackground(kWhite);
  t.mount(at(ui::Row({
      ui::Box({.width = 40, .height = 40, .decoration = {.color = kRed, .radius = 12}}),
      ui::Box({.width = 40, .height = 40, .decoration = {.color = kBlue, .shape = ui::Shape::circle}}),
      ui::Box({.width = 40,
               .height = 40,
               .decoration = {.color = kWhite,
                              .border = {.left = {kRed, 6}, .top = {kBlue, 2}, .right = {}, .bottom = {kBlue, 2}}}}),
      ui::Box({.width = 40,
               .height = 40,
               .decoration = {.gradient = ui::Gradient::linear({kRed, kBlue}), .radius = ui::Radius(0, 20, 0, 0)}}),
      // Clipped to its shape, with a child filling it.
      ui::Box({.width = 40,
               .height = 40,
               .decoration = {.color = kWhite, .radius = 8, .border = ui::Border::all(kRed, 3)},
               .clip = true},
              ui::ColoredBox(kBlue)),
  })));
  EXPECT_TRUE(near(t.pixel(20, 20), kRed));
  EXPECT_TRUE(near(t.pixel(1, 1), kWhite));                    // rounded corner left out
  EXPECT_TRUE(near(t.pixel(60, 20), kBlue));                   // circle centre
  EXPECT_TRUE(near(t.pixel(41, 1), kWhite));                   // outside the circle
  EXPECT_TRUE(near(t.pixel(83, 20), kRed));                    // wide left border
  EXPECT_TRUE(near(t.pixel(100, 0), kBlue));                   // top border
  EXPECT_TRUE(near(t.pixel(100, 20), kWhite));                 // inside
  EXPECT_TRUE(near(t.pixel(121, 20), Color(0xFFF9000A), 12));  // gradient starts red
  EXPECT_TRUE(near(t.pixel(158, 30), Color(0xFF0A00F9), 12));  // and ends blue
  EXPECT_TRUE(near(t.pixel(159, 0), kWhite));                  // only the top right corner is round
  EXPECT_TRUE(near(t.pixel(121, 39), Color(0xFFF9000A), 12));
  EXPECT_TRUE(near(t.pixel(180, 1), kRed));   // the border goes over the clipped child
  EXPECT_TRUE(near(t.pixel(180, 20), kBlue));
  EXPECT_TRUE(near(t.pixel(160, 0), kWhite));  // the corner cut off the child too
}

// A known amount fills its share and lets frames rest; a running one keeps asking for frames.
TEST(Paint, ProgressMarks) {
  ui::Tester t({.size = {100, 40}});
  t.stage().setBackground(kWhite);
  auto bar = [](std::optional<double> v) {
    return at(ui::Sized({.width = 100}, ui::LinearProgress({.value = v, .color = kRed, .track = kBlue, .height = 10})));
  };
  t.mount(bar(0.5));
  EXPECT_TRUE(near(t.pixel(25, 5), kRed));
  EXPECT_TRUE(near(t.pixel(75, 5), kBlue));
  EXPECT_EQ(t.pumpAndSettle(), 0);
  t.mount(bar(std::nullopt));
  EXPECT_THROW(t.pumpAndSettle(16, 2000), std::exception);
  t.mount(at(ui::CircularProgress({.value = 0.25, .size = 40, .color = kRed, .strokeWidth = 4})));
  EXPECT_TRUE(near(t.pixel(38, 20), kRed));   // a quarter turn from the top reaches the right
  EXPECT_TRUE(near(t.pixel(2, 20), kWhite));  // the left is still empty
}

TEST(Paint, ShadowsBlurOutsideTheBox) {
  ui::Tester t({.size = {200, 200}, .devicePixelRatio = 2});
  t.stage().setBackground(kWhite);
  t.mount(ui::Center(ui::Box(
      {.width = 80,
       .height = 40,
       .decoration = {
           .color = kWhite, .radius = 16, .shadows = {{.color = Color(0x59000000), .offset = {0, 10}, .blur = 28}}}})));
  // Below the card the shadow darkens the background, fading with distance.
  const int cx = 200, below = (100 + 20 + 6) * 2;
  Color nearShadow = t.pixel(cx, below), farShadow = t.pixel(cx, below + 40), gone = t.pixel(cx, 390);
  EXPECT_LT(nearShadow.red(), farShadow.red());
  EXPECT_LT(farShadow.red(), 255);
  EXPECT_TRUE(near(gone, kWhite, 2));
  EXPECT_TRUE(near(t.pixel(cx, 200), kWhite));  // the card itself covers its shadow
}

// A long shape's shadow is blurred as a short one with its middle repeated: the mask has the
// pixels a blur of the whole shape gives, and another length of the same shape blurs nothing more.
TEST(Paint, ALongShadowsMaskIsAShortOneStretchedWithTheSamePixels) {
  struct Case {
    const char* what;
    int w, h;
    ui::Radius r;
    double sigma;
  };
  const Case cases[] = {
      {"a wide card", 920, 180, ui::Radius(48), 28},
      {"a tall one with a sharp corner", 80, 700, ui::Radius(18, 18, 6, 18), 9.5},
      {"long both ways", 600, 500, ui::Radius(12), 4.3},
      {"corners scaled down to fit", 640, 40, ui::Radius(30), 14},
      {"short: blurred as it is", 60, 50, ui::Radius(8), 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int pad = int(std::ceil(c.sigma * 3));
    EXPECT_TRUE(ui::detail::shadowMaskPixels(c.w, c.h, c.r, c.sigma, pad, false) ==
                ui::detail::shadowMaskPixels(c.w, c.h, c.r, c.sigma, pad, true));
  }
  // The wide card, 500 wider: its mask comes of the short one already blurred.
  const long long blurred = ui::detail::shadowPixelsBlurred();
  ui::detail::shadowMaskPixels(1420, 180, ui::Radius(48), 28, 84, false);
  EXPECT_EQ(ui::detail::shadowPixelsBlurred(), blurred);
}

// A shadowed card laid out hidden, as a fade in starts it, has its shadow blurred in the idle turn
// after that frame: the frame it first shows in blurs nothing and looks as a paint from scratch.
// One painted in the frame that lays it out leaves the idle turn nothing to make.
TEST(Paint, AShadowLaidOutHiddenIsMadeBetweenFramesAndShowsAsAPaintFromScratch) {
  auto card = [](double opacity, double height) {
    return at(ui::Padding(
        {.all = 40},
        ui::Opacity(opacity,
                    ui::RepaintBoundary(ui::Box(
                        {.width = 173,
                         .height = height,
                         .decoration = {.color = Color(0xFFE8C547),
                                        .radius = 24,
                                        .shadows = {{.color = Color(0x40000000), .offset = {0, 12}, .blur = 24}}}})))));
  };
  struct Case {
    double dpr, height;
    bool hidden;
  };
  for (const Case& c : {Case{1, 61, true}, Case{1.5, 61, true}, Case{1.25, 47, false}}) {
    SCOPED_TRACE("dpr " + std::to_string(c.dpr) + (c.hidden ? ", hidden first" : ", shown at once"));
    ui::testing::drainLoop();
    ui::Stage live;
    live.setBackground(kWhite);
    live.setWindow({320, 240}, c.dpr);
    live.setRoot(card(c.hidden ? 0 : 0.6, c.height));
    const int before = ui::detail::shadowMasksMade();
    live.frame(0);
    EXPECT_EQ(ui::detail::shadowMasksMade(), before + (c.hidden ? 0 : 1));
    ui::testing::drainLoop();
    EXPECT_EQ(ui::detail::shadowMasksMade(), before + 1);
    live.setRoot(card(0.6, c.height));
    live.frame(16);
    EXPECT_EQ(ui::detail::shadowMasksMade(), before + 1);
    EXPECT_EQ(differenceFromFresh(live, card(0.6, c.height), {320, 240}, c.dpr), 0);
  }
}

// A layer laid out under a zero opacity, as a fade in from nothing starts it, is painted between
// frames: the frame the fade starts in paints nothing inside it, and its pixels, where it has moved
// to by then, are those of a paint from scratch.
TEST(Paint, ALayerLaidOutUnderAZeroOpacityIsPaintedBetweenFramesAndFadesInAsAPaintFromScratch) {
  auto card = [](double opacity, ui::Offset at) {
    return ui::Stack({ui::Positioned(
        {.left = 30, .top = 30},
        ui::Transform(
            {.translate = at},
            ui::Opacity(opacity,
                        ui::RepaintBoundary(ui::Box(
                            {.width = 150,
                             .padding = ui::Insets::all(12),
                             .decoration = {.color = Color(0xFF8FD3C5),
                                            .radius = 18,
                                            .shadows = {{.color = Color(0x40000000), .offset = {0, 8}, .blur = 16}}}},
                            ui::Text("Look at that light on the water",
                                     {.style = {.size = 15, .color = Color(0xFF111111)}, .maxLines = 3}))))))});
  };
  struct Case {
    double dpr;
    ui::Offset hidden, shown;
  };
  for (const Case& c : {Case{1, {0, 24}, {0.4, 19.7}}, Case{1.5, {3, 24}, {-2.25, 21.5}}}) {
    SCOPED_TRACE("dpr " + std::to_string(c.dpr));
    ui::Stage live;
    live.setBackground(kWhite);
    live.setWindow({260, 200}, c.dpr);
    live.setRoot(card(0, c.hidden));
    live.frame(0);
    ui::testing::drainLoop();
    live.setRoot(card(0.55, c.shown));
    live.frame(16);
    EXPECT_EQ(live.lastFrame().layersPaintedAhead, 1);
    EXPECT_EQ(live.lastFrame().layersKept, 1);
    EXPECT_EQ(differenceFromFresh(live, card(0.55, c.shown), {260, 200}, c.dpr), 0);
  }
}

// A layer its parent moves (a card that goes to another column) is laid again where it lands,
// its pixels as they were, by whole and by part of a device pixel.
TEST(Paint, ALayerItsParentMovesKeepsItsPixels) {
  auto card = [](double left) {
    return ui::Stack({ui::Positioned(
        {.left = left, .top = 20},
        ui::RepaintBoundary(ui::Box(
            {.width = 120, .padding = ui::Insets::all(10), .decoration = {.color = Color(0xFF8FD3C5), .radius = 14}},
            ui::Text("Night ferry", {.style = {.size = 15, .color = Color(0xFF111111)}}))))});
  };
  for (double dpr : {1.0, 1.5}) {
    for (double to : {140.0, 77.3}) {
      SCOPED_TRACE("dpr " + std::to_string(dpr) + ", to " + std::to_string(to));
      ui::Stage live;
      live.setBackground(kWhite);
      live.setWindow({300, 120}, dpr);
      live.setRoot(card(12));
      live.frame(0);
      live.setRoot(card(to));
      live.frame(16);
      EXPECT_EQ(live.lastFrame().layersKept, 1);
      EXPECT_EQ(differenceFromFresh(live, card(to), {300, 120}, dpr), 0);
    }
  }
}

TEST(Paint, AnOpaqueBoxOverItsShadowLooksAsIfTheWholeShadowWerePainted) {
  struct Case {
    const char* what;
    ui::Rect rect;
    ui::Decoration d;
    double dpr;
  };
  const ui::BoxShadow soft{.color = Color(0x66000000), .offset = {0, 4}, .blur = 10};
  const Case cases[] = {
      {"card", {20.5, 10.25, 160, 268}, {.color = Color(0xFF1C1B19), .radius = 12, .shadows = {soft}}, 1},
      {"hi-dpi", {7.3, 9, 60, 30}, {.color = kRed, .radius = ui::Radius::top(8), .shadows = {soft}}, 2},
      {"circle", {30, 30, 50, 80}, {.color = kBlue, .shape = ui::Shape::circle, .shadows = {soft}}, 1.5},
      {"spread, two shadows",
       {40, 40, 40, 40},
       {.color = kWhite,
        .radius = 4,
        .shadows = {{.color = Color(0x80FF0000), .offset = {-3, 0}, .blur = 6, .spread = 5},
                    {.color = Color(0x40000000), .blur = 0, .spread = -2}}},
       1},
      {"corners fill it", {60, 60, 20, 20}, {.color = kRed, .radius = 10, .shadows = {soft}}, 1},
  };
  for (const Case& c : cases) {
    auto draw = [&](bool reference) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 500, 700);
      cairo_t* cr = cairo_create(s);
      cairo_scale(cr, c.dpr, c.dpr);
      if (reference) {  // the whole shadow first (a clear box hides none of it), then the box
        ui::Decoration shadows = c.d, fill = c.d;
        shadows.color = ui::Color::transparent;
        fill.shadows.clear();
        ui::paintDecoration(cr, c.rect, shadows, c.dpr);
        ui::paintDecoration(cr, c.rect, fill, c.dpr);
      } else {
        ui::paintDecoration(cr, c.rect, c.d, c.dpr);
      }
      cairo_destroy(cr);
      cairo_surface_flush(s);
      return s;
    };
    cairo_surface_t* got = draw(false);
    cairo_surface_t* want = draw(true);
    const int stride = cairo_image_surface_get_stride(got), h = cairo_image_surface_get_height(got);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(got) + y * stride);
      const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(want) + y * stride);
      for (int x = 0; x < cairo_image_surface_get_width(got); ++x) differing += a[x] != b[x];
    }
    EXPECT_EQ(differing, 0) << c.what;
    cairo_surface_destroy(got);
    cairo_surface_destroy(want);
  }
}

TEST(Paint, OpacityClipsAndColourFilter) {
  ui::Tester t({.size = {200, 60}});
  t.stage().setBackground(kWhite);
  t.mount(at(ui::Row({
      ui::Opacity(0.5, ui::Box({.width = 40, .height = 40, .decoration = {.color = kRed}})),
      ui::ClipOval(ui::Box({.width = 40, .height = 40, .decoration = {.color = kBlue}})),
      ui::ColorFiltered({.saturation = 0}, ui::Box({.width = 40, .height = 40, .decoration = {.color = kRed}})),
      ui::ClipRRect(ui::Radius(20), ui::ColoredBox(kRed, ui::Sized({.width = 40, .height = 40}))),
  })));
  EXPECT_TRUE(near(t.pixel(20, 20), Color(0xFFFF8080)));
  EXPECT_TRUE(near(t.pixel(60, 20), kBlue));
  EXPECT_TRUE(near(t.pixel(41, 1), kWhite));
  Color grey = t.pixel(100, 20);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  EXPECT_TRUE(near(grey, Color(0xFF363636), 4));  // red's luminance
  EXPECT_TRUE(near(t.pixel(121, 1), kWhite));
  EXPECT_TRUE(near(t.pixel(140, 20), kRed));
}

// A group is as large as what it covers, on whole device pixels, not as the clip: its pixels,
// laid down, are those of painting straight.
TEST(Paint, AGroupHoldsOnlyWhatItCovers) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    auto paint = [&](bool grouped) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, scale, scale);
      ui::PaintContext pc(cr, scale);
      const ui::Rect box{10.3, 20.6, 40.2, 30.1};
      auto draw = [&] {
        cairo_set_source_rgba(cr, 1, 0, 0, 0.8);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_fill(cr);
      };
      if (!grouped) {
        draw();
      } else {
        cairo_pattern_t* g = pc.group(box, draw);
        cairo_surface_t* inner = nullptr;
        EXPECT_EQ(cairo_pattern_get_surface(g, &inner), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_surface_get_type(inner), CAIRO_SURFACE_TYPE_IMAGE);
        if (cairo_surface_get_type(inner) == CAIRO_SURFACE_TYPE_IMAGE) {
          EXPECT_LE(cairo_image_surface_get_width(inner), std::ceil(box.width * scale) + 2);
          EXPECT_LE(cairo_image_surface_get_height(inner), std::ceil(box.height * scale) + 2);
        }
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
      }
      cairo_destroy(cr);
      return ui::testing::Surface(s, &cairo_surface_destroy);
    };
    ui::testing::Surface straight = paint(false), grouped = paint(true);
    EXPECT_EQ(ui::testing::largestDifference(straight.get(), grouped.get()), 0);
  }
}

class Pie : public ui::Painter {
 public:
  void paint(ui::Canvas& c, ui::Size s) const override {
    c.drawRect({0, 0, s.width, s.height}, {.color = kWhite});
    c.drawArc({0, 0, s.width, s.height}, -std::numbers::pi / 2, std::numbers::pi / 2, true, {.color = kRed});
    c.drawLine({0, 90}, {100, 90}, {.color = kBlue, .strokeWidth = 4, .cap = ui::StrokeCap::butt});
    ui::Path tri;
    tri.moveTo(10, 60).lineTo(30, 60).lineTo(10, 80).close();
    c.drawPath(tri, {.color = kBlue});
    c.drawCircle({70, 70}, 8, {.color = kRed, .style = ui::PaintStyle::stroke, .strokeWidth = 2});
    c.drawLine({0, 98}, {100, 98}, {.color = kRed, .strokeWidth = 2, .dashes = {10, 10}});
  }
  bool shouldRepaint(const ui::Painter&) const override { return false; }
};

// A childless painting of a given size counts that size when a row is measured for its natural
// width, so a label beside an icon keeps its room.
TEST(Paint, ACustomPaintOfAGivenSizeReportsThatSizeAsItsIntrinsicSize) {
  ui::Tester t({.size = {300, 100}});
  t.mount(at(ui::Keyed(
      ui::Key("row"),
      ui::IntrinsicWidth(ui::Row({ui::Sized({.width = 50, .height = 10}), ui::Gap(7),
                                  ui::CustomPaint({.painter = std::make_shared<Pie>(), .size = {16, 24}})})))));
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("row"))).width, 73);
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("row"))).height, 24);
}

TEST(Paint, CanvasDrawsArcsPathsStrokesAndDashes) {
  ui::Tester t({.size = {100, 100}});
  auto pie = std::make_shared<Pie>();
  t.mount(ui::CustomPaint({.painter = pie, .size = {100, 100}}));
  EXPECT_TRUE(near(t.pixel(75, 25), kRed));  // the quarter from 12 to 3 o'clock
  EXPECT_TRUE(near(t.pixel(25, 25), kWhite));
  EXPECT_TRUE(near(t.pixel(50, 90), kBlue));     // the 4-wide line
  EXPECT_TRUE(near(t.pixel(13, 63), kBlue));     // inside the triangle
  EXPECT_TRUE(near(t.pixel(27, 77), kWhite));    // outside it
  EXPECT_TRUE(near(t.pixel(78, 70), kRed, 40));  // on the ring
  EXPECT_TRUE(near(t.pixel(70, 70), kWhite));    // inside the ring
  EXPECT_TRUE(near(t.pixel(5, 98), kRed));       // dash on
  EXPECT_TRUE(near(t.pixel(15, 98), kWhite));    // dash off

  // A painter that says nothing changed keeps the old picture: no repaint.
  t.mount(ui::CustomPaint({.painter = std::make_shared<Pie>(), .size = {100, 100}}));
  EXPECT_EQ(t.stage().lastFrame().painted, 0);
}

// A boundary's cached layer is reused when a sibling changes, and redone when its own subtree does.
class Flip : public ui::StatefulView {
 public:
  explicit Flip(ui::Key k) : StatefulView(std::move(k)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};
class FlipState : public ui::State<Flip> {
 public:
  bool on = false;
  ui::Ref build(ui::Context&) override {
    return ui::Box({.width = 50, .height = 50, .decoration = {.color = on ? kRed : kBlue}});
  }
};
std::unique_ptr<ui::StateBase> Flip::createState() const { return std::make_unique<FlipState>(); }

class Counting : public ui::Painter {
 public:
  explicit Counting(int* n) : _n(n) {}
  void paint(ui::Canvas&, ui::Size) const override { ++*_n; }
  bool shouldRepaint(const ui::Painter&) const override { return false; }

 private:
  int* _n;
};

TEST(Paint, RepaintBoundaryKeepsItsLayer) {
  ui::GlobalKey inside, outside;
  int paints = 0;
  ui::Tester t({.size = {200, 100}, .devicePixelRatio = 2});
  t.mount(at(ui::Row({ui::RepaintBoundary(ui::Padding(
                          {.all = 5}, ui::Stack({ui::make<Flip>(inside),
                                                 ui::CustomPaint({.painter = std::make_shared<Counting>(&paints),
                                                                  .size = {10, 10}})}))),
                      ui::make<Flip>(outside)})));
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(near(t.pixel(60, 60), kBlue));
  auto* out = outside.currentState<FlipState>();
  out->setState([&] { out->on = true; });
  t.pump();
  EXPECT_EQ(paints, 1);  // the layer was reused
  EXPECT_TRUE(near(t.pixel(60, 60), kBlue));
  EXPECT_TRUE(near(t.pixel(150, 50), kRed));
  auto* in = inside.currentState<FlipState>();
  in->setState([&] { in->on = true; });
  t.pump();
  EXPECT_EQ(paints, 2);
  EXPECT_TRUE(near(t.pixel(60, 60), kRed));
}

// Shows one view, then the other once flipped.
class Swap : public ui::StatefulView {
 public:
  Swap(ui::Ref first, ui::Ref second, ui::Key k) : StatefulView(std::move(k)), first(first), second(second) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Ref first, second;
};
class SwapState : public ui::State<Swap> {
 public:
  bool flipped = false;
  ui::Ref build(ui::Context&) override { return flipped ? view().second : view().first; }
};
std::unique_ptr<ui::StateBase> Swap::createState() const { return std::make_unique<SwapState>(); }

// A layer painted again over its old pixels is cleared first unless what it holds fills it
// opaquely; either way it shows what a first paint of the same content shows.
TEST(Paint, ALayerItsContentCoversIsPaintedOverWithoutAClear) {
  const Color kHalf(0x800000FF);
  auto fill = [](Color c, ui::Ref child = nullptr) {
    return ui::Box({.width = 40, .height = 40, .decoration = {.color = c}}, std::move(child));
  };
  auto inner = [](Color c) { return ui::Box({.width = 20, .height = 20, .decoration = {.color = c, .radius = 6}}); };
  const struct {
    const char* name;
    std::function<ui::Ref(ui::Ref)> layer;
    ui::Ref before, after;
    int cleared;
  } cases[] = {
      {"opaque fill under a change", ui::RepaintBoundary, fill(kRed, inner(kBlue)), fill(kRed, inner(kHalf)), 0},
      {"a fading page", [](ui::Ref c) { return ui::Opacity(0.5, c); }, fill(kRed, inner(kBlue)),
       fill(kBlue, inner(kHalf)), 0},
      {"rounded corners let the old pixels through", ui::RepaintBoundary,
       ui::Box({.width = 40, .height = 40, .decoration = {.color = kRed}}),
       ui::Box({.width = 40, .height = 40, .decoration = {.color = kBlue, .radius = 12}}), 1},
      {"translucent fill", ui::RepaintBoundary, fill(kRed), fill(kHalf), 1},
      // The shadow grows the layer: one made anew at its new size is clear already.
      {"a shadow reaches past the fill", ui::RepaintBoundary, fill(kRed),
       ui::Box({.width = 40,
                .height = 40,
                .decoration = {.color = kBlue, .shadows = {{.color = kHalf, .offset = {4, 4}, .blur = 4}}}}),
       0},
      {"a fill between device pixels", [](ui::Ref c) { return ui::RepaintBoundary(ui::Padding({.left = 0.2}, c)); },
       fill(kRed), fill(kBlue), 1},
      {"a layer between device pixels", [](ui::Ref c) { return ui::Padding({.left = 0.2}, ui::RepaintBoundary(c)); },
       fill(kRed), fill(kBlue), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::GlobalKey key;
    ui::Tester swapped({.size = {80, 60}, .devicePixelRatio = 2});
    swapped.stage().setBackground(kWhite);
    swapped.mount(at(ui::Padding({.all = 8}, c.layer(ui::make<Swap>(c.before, c.after, key)))));
    auto* s = key.currentState<SwapState>();
    s->setState([&] { s->flipped = true; });
    swapped.pump();
    EXPECT_EQ(swapped.stage().lastFrame().layersCleared, c.cleared);
    ui::Tester fresh({.size = {80, 60}, .devicePixelRatio = 2});
    fresh.stage().setBackground(kWhite);
    fresh.mount(at(ui::Padding({.all = 8}, c.layer(c.after))));
    int differ = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x) differ += swapped.pixel(x, y) != fresh.pixel(x, y);
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST(Paint, BackdropBlurSoftensWhatIsBehind) {
  ui::Tester t({.size = {100, 100}});
  t.mount(ui::Stack(
      {ui::Row({ui::Box({.width = 50, .height = 100, .decoration = {.color = kRed}}),
                ui::Box({.width = 50, .height = 100, .decoration = {.color = kBlue}})}),
       ui::Positioned({.left = 25, .top = 25, .width = 50, .height = 50}, ui::BackdropBlur(6, ui::Sized({})))}));
  Color edge = t.pixel(50, 50);
  EXPECT_GT(edge.red(), 40);
  EXPECT_GT(edge.blue(), 40);
  EXPECT_TRUE(near(t.pixel(50, 10), kBlue));  // outside the panel nothing changed
}

// The snack-bar card of the design system, to look at.
class InfoIcon : public ui::Painter {
 public:
  explicit InfoIcon(Color c) : _c(c) {}
  void paint(ui::Canvas& c, ui::Size s) const override {
    c.scale(s.width / 24, s.height / 24);
    ui::Paint p{.color = _c, .style = ui::PaintStyle::stroke, .strokeWidth = 2, .cap = ui::StrokeCap::round};
    c.drawCircle({12, 12}, 9, p);
    c.drawLine({12, 11}, {12, 16}, p);
    c.drawLine({12, 8}, {12, 8.01}, p);
  }

 private:
  Color _c;
};

ui::Ref snackCard(const std::string& title, const std::string& detail) {
  const Color sheet(0xFF1A1815), text(0xFFF5F2EA), muted(0xFFB8AFA4), line(0xFF2E2A26), tint = text;
  return ui::Box(
      {.padding = ui::Insets::all(12),
       .decoration = {.color = sheet,
                      .radius = 16,
                      .border = ui::Border::all(line.withOpacity(0.7), 1),
                      .shadows = {{.color = Color(0x59000000), .offset = {0, 10}, .blur = 28}}}},
      ui::Row({
          ui::Box(
              {.width = 34, .height = 34, .decoration = {.color = tint.withOpacity(0.15), .shape = ui::Shape::circle}},
              ui::Center(ui::CustomPaint({.painter = std::make_shared<InfoIcon>(tint), .size = {16, 16}}))),
          ui::Gap(12),
          ui::Expanded(ui::Column(
              {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
              {ui::Text(
                   title,
                   {.style = {.family = "Lufga", .size = 13.5, .weight = 600, .color = text, .letterSpacing = -0.2},
                    .maxLines = 1,
                    .overflow = ui::TextOverflow::ellipsis}),
               ui::Gap(2),
               ui::Text(detail, {.style = {.family = "Urbanist", .size = 11.5, .color = muted, .height = 1.35},
                                 .maxLines = 2,
                                 .overflow = ui::TextOverflow::ellipsis})})),
      }));
}

TEST(Paint, SnackCardGallery) {
  ui::Tester t({.size = {460, 260}, .devicePixelRatio = 2});
  t.stage().setBackground(Color(0xFF0E0E0D));
  t.mount(ui::Padding(
      {.all = 30},
      ui::Column({.spacing = 40}, {
                                      snackCard("That didn't save", "Check your connection and try again."),
                                      snackCard("A title far too long to fit on the one line it is given, so it is cut",
                                                "A detail line that goes on and on about what happened, more "
                                                "than two lines of it would ever hold in this card, so the rest goes"),
                                  })));
  EXPECT_TRUE(testing_pictures::matches(t, "engine/src/paint/pictures/snack-card.png"));
  // The long title stays on one line, the detail on two.
  const auto title = t.rect(ui::find::textContaining("A title far"));
  const auto detail = t.rect(ui::find::textContaining("A detail line"));
  EXPECT_LT(title.height, 20);
  EXPECT_LT(detail.height, 2 * 11.5 * 1.35 + 1);
  EXPECT_GT(detail.height, 11.5 * 1.35 + 1);
  // Card fill and disc are where they belong (device pixels).
  EXPECT_TRUE(near(t.pixel(2 * (30 + 6), 2 * (30 + 30)), Color(0xFF1A1815), 6));
}

}  // namespace

namespace {

TEST(Paint, ChangeBehindABackdropLooksAsARepaintFromScratch) {
  ui::GlobalKey spot;
  ui::Tester t({.size = {120, 120}});
  t.stage().setBackground(kWhite);
  t.mount(ui::Stack(
      {ui::Positioned({.left = 50, .top = 50}, ui::make<Flip>(spot)),
       ui::Positioned({.left = 20, .top = 20, .width = 50, .height = 50}, ui::BackdropBlur(4, ui::Sized({})))}));
  auto* s = spot.currentState<FlipState>();
  for (int round = 0; round < 3; ++round) {
    s->setState([&] { s->on = !s->on; });
    t.pump();
  }
  std::vector<Color> partial;
  for (int x = 22; x < 70; x += 6) partial.push_back(t.pixel(x, 45));
  t.stage().setBackground(kWhite);  // everything again, from scratch
  t.pump();
  std::vector<Color> full;
  for (int x = 22; x < 70; x += 6) full.push_back(t.pixel(x, 45));
  EXPECT_EQ(partial, full);
}

// SVG documents draw as vectors scaled into their viewport; a broken one draws nothing.
TEST(Paint, CanvasDrawsSvgDocuments) {
  struct SvgPaint : ui::Painter {
    std::string doc;
    mutable bool ok = false;
    void paint(ui::Canvas& c, ui::Size s) const override { ok = c.drawSvg(doc, {0, 0, s.width, s.height}); }
  };
  auto good = std::make_shared<SvgPaint>();
  good->doc =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect x="12" y="0" width="12" height="24" fill="#0000ff"/></svg>)";
  auto bad = std::make_shared<SvgPaint>();
  bad->doc = "<svg";
  ui::Tester t({.size = {96, 48}, .devicePixelRatio = 2});
  t.stage().setBackground(kWhite);
  t.mount(at(ui::Row(
      {ui::CustomPaint({.painter = good, .size = {48, 48}}), ui::CustomPaint({.painter = bad, .size = {48, 48}})})));
  EXPECT_TRUE(good->ok);
  EXPECT_FALSE(bad->ok);
  EXPECT_TRUE(near(t.pixel(20, 48), kWhite));
  EXPECT_TRUE(near(t.pixel(60, 48), kBlue));
  EXPECT_TRUE(near(t.pixel(150, 48), kWhite));
}

}  // namespace
