#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "shadow_masks.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/paint_order.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Color;

// A square whose colour a test changes.
class Dot : public ui::StatefulView {
 public:
  Dot(ui::Key k, double size) : StatefulView(std::move(k)), size(size) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  double size;
};
class DotState : public ui::State<Dot> {
 public:
  Color color{0xFF20C040};
  ui::Ref build(ui::Context&) override {
    return ui::Box({.width = view().size, .height = view().size, .decoration = {.color = color}});
  }
};
std::unique_ptr<ui::StateBase> Dot::createState() const { return std::make_unique<DotState>(); }

ui::testing::Surface copyOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  ui::testing::Surface c = ui::testing::canvasOf(w, h, false);
  cairo_t* cr = cairo_create(c.get());
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return c;
}

// Stripes of colour behind everything, so any blur shows.
ui::Ref stripes() {
  ui::Refs row;
  const Color colors[] = {Color(0xFFE03030), Color(0xFF3050E0), Color(0xFFF0D020), Color(0xFF101010),
                          Color(0xFFFFFFFF)};
  for (int i = 0; i < 20; ++i) row.push_back(ui::Box({.width = 12, .decoration = {.color = colors[i % 5]}}));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(row));
}

struct Case {
  const char* name;
  double dotLeft, dotTop;
  bool dotAbove;  // inside the panel, over the blur
  bool nested;    // a window-wide blur under the panel too
  double dpr;
};

// Changes under, beside and over backdrop blurs repaint only what the blur's reach takes from
// them, and the picture is the one a repaint from scratch gives.
TEST(BackdropBlur, APartialRepaintBlursAgainOnlyWhatTheChangeReachesAndMatchesAFullOne) {
  const Case cases[] = {
      {"under the middle", 96, 76, false, false, 1},
      {"beside the panel, within reach", 22, 76, false, false, 1},
      {"over the blur", 60, 40, true, false, 1},
      {"under two blurs", 96, 76, false, true, 1},
      {"at the window's edge, under a blur over it", 0, 150, false, true, 1},
      {"under the middle, dense pixels", 96, 76, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::GlobalKey key;
    ui::Tester t({.size = {240, 160}, .devicePixelRatio = c.dpr});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref dot = ui::make<Dot>(key, 6);
    ui::Refs layers = {ui::PositionedFill(stripes())};
    if (!c.dotAbove) layers.push_back(ui::Positioned({.left = c.dotLeft, .top = c.dotTop}, dot));
    if (c.nested) {
      layers.push_back(ui::PositionedFill(ui::BackdropBlur(3, ui::Box({.decoration = {.color = Color(0x66000000)}}))));
    }
    ui::Ref inside =
        c.dotAbove ? ui::Stack({ui::Positioned({.left = c.dotLeft - 30, .top = c.dotTop - 20}, dot)}) : ui::Sized({});
    layers.push_back(ui::Positioned(
        {.left = 30, .top = 20, .width = 180, .height = 120},
        ui::BackdropBlur(5, ui::Box({.decoration = {.color = Color(0x40FFFFFF)}}, inside), ui::Radius(14))));
    t.mount(ui::Stack(std::move(layers)));
    auto* s = key.currentState<DotState>();
    const Color colors[] = {Color(0xFFE040E0), Color(0xFF00FFFF), Color(0xFF20C040)};
    for (const Color& color : colors) {
      s->setState([&] { s->color = color; });
      t.pump();
      // The dot's damage and twice the blur's reach (what it reads, what takes from that) at most.
      const double reach = 5 * 3 * c.dpr + 2, most = (6 * c.dpr + 2) + 4 * reach + 2 * (c.nested ? 9 * c.dpr + 2 : 0);
      EXPECT_LE(t.stage().stats().repainted.width, most);
      EXPECT_LE(t.stage().stats().repainted.height, most);
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));  // everything again, from scratch
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "after " << color.argb;
    }
  }
}

}  // namespace

namespace {

// A panel's content whose height a test changes.
class Tall : public ui::StatefulView {
 public:
  explicit Tall(ui::Key k) : StatefulView(std::move(k)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};
class TallState : public ui::State<Tall> {
 public:
  double height = 40;
  ui::Ref build(ui::Context&) override { return ui::Sized({.height = height}); }
};
std::unique_ptr<ui::StateBase> Tall::createState() const { return std::make_unique<TallState>(); }

// A panel that grows and shrinks within the room it was given blurs nothing again for it, and
// stays the picture a paint from scratch gives, also after a change in the room beside it.
TEST(BackdropBlur, APanelGrowingWithinItsRoomFindsItBlurredAlready) {
  for (const double dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    ui::GlobalKey tall, dot;
    ui::Tester t({.size = {240, 160}, .devicePixelRatio = dpr});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref panel = ui::BackdropBlur(5, ui::Box({.decoration = {.color = Color(0x40FFFFFF)}}, ui::make<Tall>(tall)),
                                     ui::Radius(14), true);
    t.mount(ui::Stack({ui::PositionedFill(stripes()), ui::Positioned({.left = 96, .top = 120}, ui::make<Dot>(dot, 6)),
                       ui::Positioned({.left = 30, .top = 20, .width = 180, .height = 130},
                                      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                                  .mainAxisSize = ui::MainAxisSize::min},
                                                 {ui::Flexible(panel)}))}));
    auto* s = tall.currentState<TallState>();
    auto* d = dot.currentState<DotState>();
    struct Step {
      double height;
      std::optional<Color> dot;  // a change in the room first: only what takes from it is blurred again
    };
    const Step steps[] = {{100, {}}, {60, {}}, {130, Color(0xFFE040E0)}, {20, {}}, {120, {}}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.height);
      if (step.dot) {
        d->setState([&] { d->color = *step.dot; });
        t.pump();
      }
      const std::int64_t before = ui::detail::backdropPixelsBlurred();
      s->setState([&] { s->height = step.height; });
      t.pump();
      const std::int64_t blurred = ui::detail::backdropPixelsBlurred() - before;
      if (step.dot) {
        EXPECT_GT(blurred, 0);
        EXPECT_LT(blurred, (180 + 30) * (130 + 30) * dpr * dpr / 2);  // the room with its pad
      } else {
        EXPECT_EQ(blurred, 0);
      }
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0);
    }
  }
}

}  // namespace

namespace {

// The blur as three box passes read one line at a time, across then down: what blurSurface must
// give, however it walks the pixels.
void lineByLineBlur(cairo_surface_t* s, double sigma) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int channels = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8 ? 1 : 4;
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  const int window = 2 * radius + 1;
  auto line = [&](std::uint8_t* p, int count, int step) {
    std::vector<int> was(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) was[std::size_t(i)] = p[i * step];
    for (int i = 0; i < count; ++i) {
      int sum = 0;
      for (int j = i - radius; j <= i + radius; ++j) sum += j >= 0 && j < count ? was[std::size_t(j)] : 0;
      p[i * step] = std::uint8_t((sum + window / 2) / window);
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int c = 0; c < channels; ++c) line(data + y * stride + c, w, channels);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) line(data + x * channels + c, h, stride);
  }
  cairo_surface_mark_dirty(s);
}

}  // namespace

// Sizes around the box width (narrower, as wide, much wider), both formats, ratios of 1 and 2.
TEST(BackdropBlur, TheBlurGivesTheLineByLineBoxPassesExactly) {
  struct Blur {
    cairo_format_t format;
    int w, h;
    double sigma;
  };
  const Blur cases[] = {
      {CAIRO_FORMAT_ARGB32, 97, 61, 18},   {CAIRO_FORMAT_ARGB32, 40, 300, 36},   {CAIRO_FORMAT_ARGB32, 5, 3, 12},
      {CAIRO_FORMAT_ARGB32, 1, 1, 4},      {CAIRO_FORMAT_A8, 123, 45, 14},       {CAIRO_FORMAT_A8, 2, 77, 9},
      {CAIRO_FORMAT_ARGB32, 256, 16, 0.5}, {CAIRO_FORMAT_ARGB32, 300, 260, 130}, {CAIRO_FORMAT_A8, 64, 300, 125}};
  std::uint32_t seed = 12345;
  for (const Blur& b : cases) {
    SCOPED_TRACE(testing::Message() << b.w << "x" << b.h << " sigma " << b.sigma);
    cairo_surface_t* fast = cairo_image_surface_create(b.format, b.w, b.h);
    cairo_surface_t* plain = cairo_image_surface_create(b.format, b.w, b.h);
    cairo_surface_flush(fast);
    cairo_surface_flush(plain);
    const int stride = cairo_image_surface_get_stride(fast);
    std::uint8_t* f = cairo_image_surface_get_data(fast);
    std::uint8_t* p = cairo_image_surface_get_data(plain);
    for (int i = 0; i < stride * b.h; ++i) {
      seed = seed * 1103515245u + 12345u;
      f[i] = p[i] = std::uint8_t(seed >> 16);
    }
    cairo_surface_mark_dirty(fast);
    cairo_surface_mark_dirty(plain);
    ui::blurSurface(fast, b.sigma);
    lineByLineBlur(plain, b.sigma);
    const int bytes = b.w * (b.format == CAIRO_FORMAT_A8 ? 1 : 4);
    int differing = 0;
    for (int y = 0; y < b.h; ++y) differing += std::memcmp(f + y * stride, p + y * stride, std::size_t(bytes)) != 0;
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(fast);
    cairo_surface_destroy(plain);
  }
}

namespace {

// A panel whose place a test changes.
class Moving : public ui::StatefulView {
 public:
  Moving(ui::Key k, ui::Ref child) : StatefulView(std::move(k)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Ref child;
};
class MovingState : public ui::State<Moving> {
 public:
  double top = 40;
  ui::Ref build(ui::Context&) override {
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Sized({.height = top}), ui::Sized({.height = 120}, view().child)});
  }
};
std::unique_ptr<ui::StateBase> Moving::createState() const { return std::make_unique<MovingState>(); }

}  // namespace

// A panel's blur that reads all anew (it moved) repaints its own area and what it reads; the
// window-wide blur under it repaints only what its reach takes from that, not the whole window.
TEST(BackdropBlur, APanelMovingOverAWindowWideBlurRepaintsAroundThePanelOnly) {
  for (const double dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    ui::GlobalKey key;
    ui::Tester t({.size = {480, 320}, .devicePixelRatio = dpr});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref panel = ui::BackdropBlur(5, ui::Box({.decoration = {.color = Color(0x40FFFFFF)}}), ui::Radius(14));
    t.mount(ui::Stack(
        {ui::PositionedFill(stripes()),
         ui::PositionedFill(ui::BackdropBlur(3, ui::Box({.decoration = {.color = Color(0x66000000)}}))),
         ui::Positioned({.left = 120, .top = 0, .width = 160, .height = 320}, ui::make<Moving>(key, panel))}));
    auto* s = key.currentState<MovingState>();
    for (const double top : {60.0, 150.0, 10.0}) {
      SCOPED_TRACE(top);
      s->setState([&] { s->top = top; });
      t.pump();
      // The panel's old and new places, each with what it reads and what the blur under takes from that.
      const double reach = (5 * 3 + 3 * 3 + 2) * dpr;
      EXPECT_LE(t.stage().stats().repainted.width, 160 * dpr + 2 * reach + 4);
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0);
    }
  }
}

// What paints after the blurs read (inside the panel, or over the window-wide blur beside it)
// leaves what they read standing: only its own pixels are painted again, and the picture is the
// one a paint from scratch gives. What paints before them still reaches through their blur.
TEST(BackdropBlur, ChangesOverTheBlursRepaintOnlyThemselves) {
  struct Place {
    const char* name;
    bool inPanel;  // else a sibling after both blurs
    bool behind;   // a sibling before both blurs
  };
  const Place places[] = {{"inside the panel", true, false},
                          {"over the window-wide blur", false, false},
                          {"behind the blurs", false, true}};
  for (const double dpr : {1.0, 2.0}) {
    for (const Place& place : places) {
      SCOPED_TRACE(testing::Message() << place.name << " at " << dpr);
      ui::GlobalKey key;
      ui::Tester t({.size = {240, 160}, .devicePixelRatio = dpr});
      t.stage().setBackground(Color(0xFF000000));
      ui::Ref dot = ui::make<Dot>(key, 6);
      ui::Ref inside = place.inPanel ? ui::Stack({ui::Positioned({.left = 50, .top = 40}, dot)}) : ui::Sized({});
      ui::Refs layers = {ui::PositionedFill(stripes())};
      if (place.behind) layers.push_back(ui::Positioned({.left = 96, .top = 76}, dot));
      layers.push_back(ui::PositionedFill(ui::BackdropBlur(3, ui::Box({.decoration = {.color = Color(0x66000000)}}))));
      layers.push_back(ui::Positioned(
          {.left = 30, .top = 20, .width = 180, .height = 120},
          ui::BackdropBlur(5, ui::Box({.decoration = {.color = Color(0x40FFFFFF)}}, inside), ui::Radius(14))));
      if (!place.inPanel && !place.behind) layers.push_back(ui::Positioned({.left = 8, .top = 70}, dot));
      t.mount(ui::Stack(std::move(layers)));
      auto* s = key.currentState<DotState>();
      for (const Color& color : {Color(0xFFE040E0), Color(0xFF00FFFF), Color(0xFF20C040)}) {
        s->setState([&] { s->color = color; });
        t.pump();
        const double own = 6 * dpr + 4;
        if (place.behind) {
          EXPECT_GT(t.stage().stats().repainted.width, own + 2 * 5 * 3 * dpr);
        } else {
          EXPECT_LE(t.stage().stats().repainted.width, own);
          EXPECT_LE(t.stage().stats().repainted.height, own);
        }
        ui::testing::Surface partial = copyOf(t.stage().surface());
        t.stage().setBackground(Color(0xFF000000));
        t.pump();
        EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "after " << color.argb;
      }
    }
  }
}

// A panel in a column that paints backward reads none of what lies above it: a change there, well
// within the blur's reach, blurs nothing again and repaints only itself, as a paint from scratch.
TEST(BackdropBlur, APanelPaintedBeforeTheBoxesAboveItReadsNoneOfThem) {
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    ui::GlobalKey key;
    ui::Tester t({.size = {240, 160}});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref panel = ui::BackdropBlur(5, ui::Sized({}), ui::Radius(14), false, Color(0x40FFFFFF));
    t.mount(ui::Stack({ui::PositionedFill(stripes()),
                       ui::PositionedFill(ui::Padding(
                           {.all = 20}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                   backward ? ui::PaintOrder::backward : ui::PaintOrder::forward,
                                                   {ui::make<Dot>(key, 10), ui::Gap(4), ui::Expanded(panel)})))}));
    auto* s = key.currentState<DotState>();
    for (const Color& color : {Color(0xFFE040E0), Color(0xFF00FFFF)}) {
      const std::int64_t before = ui::detail::backdropPixelsBlurred();
      s->setState([&] { s->color = color; });
      t.pump();
      const std::int64_t blurred = ui::detail::backdropPixelsBlurred() - before;
      if (backward) {
        EXPECT_EQ(blurred, 0);
        EXPECT_LE(t.stage().stats().repainted.height, 14);
      } else {
        EXPECT_GT(blurred, 0);
      }
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "after " << color.argb;
    }
  }
}

// A panel whose blur stands covers what lies behind it: a large change inside it paints nothing
// behind it first, while one behind it too has the panel read it; each gives a paint from scratch.
TEST(BackdropBlur, APanelWhoseBlurStandsCoversWhatLiesBehindIt) {
  struct Case {
    const char* name;
    bool behindToo;  // the stripes behind change in the same frame
  };
  for (const Case& c : {Case{"inside only", false}, Case{"behind too", true}}) {
    SCOPED_TRACE(c.name);
    ui::GlobalKey inner, behind;
    ui::Tester t({.size = {480, 400}});
    t.stage().setBackground(Color(0xFF000000));
    ui::Ref panel =
        ui::BackdropBlur(5, ui::Center(ui::make<Dot>(inner, 300)), ui::Radius(14), false, Color(0x40FFFFFF));
    t.mount(ui::Stack({ui::PositionedFill(stripes()), ui::Positioned({.left = 8, .top = 8}, ui::make<Dot>(behind, 20)),
                       ui::Positioned({.left = 40, .top = 20, .width = 400, .height = 360}, panel)}));
    t.pump();
    for (const Color& color : {Color(0xFFE040E0), Color(0xFF00FFFF)}) {
      auto* in = inner.currentState<DotState>();
      in->setState([&] { in->color = color; });
      if (c.behindToo) {
        auto* b = behind.currentState<DotState>();
        b->setState([&] { b->color = color; });
      }
      t.pump();
      EXPECT_EQ(t.stage().stats().covered, !c.behindToo);
      ui::testing::Surface partial = copyOf(t.stage().surface());
      t.stage().setBackground(Color(0xFF000000));
      t.pump();
      EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "after " << color.argb;
    }
  }
}

// A frame whose paint did not reach the panel leaves its blur out of that paint's order: the next
// change inside it still repaints around the panel only, and gives the picture a paint from
// scratch gives.
TEST(BackdropBlur, AChangeAfterAFrameThatMissedThePanelRepaintsAroundItOnly) {
  ui::GlobalKey near, far;
  ui::Tester t({.size = {360, 260}});
  t.stage().setBackground(Color(0xFF000000));
  t.mount(ui::Stack(
      {ui::PositionedFill(stripes()),
       ui::PositionedFill(ui::BackdropBlur(3, ui::Box({.decoration = {.color = Color(0x66000000)}}))),
       ui::Positioned(
           {.left = 30, .top = 20, .width = 180, .height = 120},
           ui::BackdropBlur(5,
                            ui::Box({.decoration = {.color = Color(0x40FFFFFF)}},
                                    ui::Stack({ui::Positioned({.left = 50, .top = 40}, ui::make<Dot>(near, 6))})),
                            ui::Radius(14))),
       ui::Positioned({.left = 330, .top = 230}, ui::make<Dot>(far, 6))}));
  auto* n = near.currentState<DotState>();
  auto* f = far.currentState<DotState>();
  for (const Color& color : {Color(0xFFE040E0), Color(0xFF00FFFF)}) {
    SCOPED_TRACE(color.argb);
    f->setState([&] { f->color = color; });
    t.pump();
    EXPECT_LE(t.stage().stats().repainted.width, 6 + 4);
    n->setState([&] { n->color = color; });
    t.pump();
    EXPECT_LE(t.stage().stats().repainted.width, 180 + 2 * (5 * 3 + 3 * 3) + 4);
    ui::testing::Surface partial = copyOf(t.stage().surface());
    t.stage().setBackground(Color(0xFF000000));
    t.pump();
    EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0);
  }
}

namespace {

struct LayCase {
  const char* name;
  double left, top, width, height;
  ui::Radius radius;
  double dpr;
  bool onPixels;  // its sides on whole device pixels
  bool uneven = false;
};

// A panel on whole device pixels lays its blur's straight middle as plain boxes and only the
// corners' squares through the curve; the picture is the one laying the whole shape through it
// gives.
TEST(BackdropBlur, APanelOnWholePixelsLaysOnlyItsCornersThroughTheCurve) {
  const LayCase cases[] = {
      {"even corners", 30, 20, 180, 120, ui::Radius(14), 1, true},
      {"even corners, dense pixels", 30, 20, 180, 120, ui::Radius(14), 2, true},
      {"half a pixel in, dense pixels", 30.5, 20.5, 170, 110.5, ui::Radius(9.25), 2, true},
      {"uneven corners", 30, 20, 180, 120, ui::Radius(20, 0, 7, 33), 1, true, true},
      {"corners fitted to a short side", 30, 20, 180, 50, ui::Radius(40), 2, true},
      {"between pixels", 30.3, 20, 180, 120, ui::Radius(14), 1, false},
  };
  for (const LayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Tester t({.size = {240, 160}, .devicePixelRatio = c.dpr});
    t.stage().setBackground(Color(0xFF000000));
    t.mount(ui::Stack({ui::PositionedFill(stripes()),
                       ui::Positioned({.left = c.left, .top = c.top, .width = c.width, .height = c.height},
                                      ui::BackdropBlur(4, ui::Box({.decoration = {.color = Color(0x30FFFFFF)}}),
                                                       c.radius))}));
    const std::int64_t before = ui::detail::backdropPixelsThroughCurves();
    t.stage().setBackground(Color(0xFF000000));
    t.pump();
    const std::int64_t through = ui::detail::backdropPixelsThroughCurves() - before;
    const double most = std::ceil(std::max({c.radius.topLeft, c.radius.topRight, c.radius.bottomRight,
                                            c.radius.bottomLeft}) * c.dpr);
    if (c.onPixels) {
      EXPECT_GT(through, 0);
      EXPECT_LE(through, 4 * most * most);
    } else {
      EXPECT_EQ(through, 0);
    }
    ui::testing::Surface split = copyOf(t.stage().surface());
    ui::detail::splitBackdropCopies(false);
    t.stage().setBackground(Color(0xFF000000));
    t.pump();
    ui::detail::splitBackdropCopies(true);
    // The coverage the rasteriser gives a curve takes a little from the other edges along its
    // row, which the whole shape has and a corner alone has not: uneven corners differ by a trace.
    EXPECT_LE(ui::testing::largestDifference(split.get(), t.stage().surface()), c.uneven ? 4 : 0);
  }
}

}  // namespace

namespace {

// A tint kept with the blur paints what a box of that colour over the blur paints, inside the
// panel and at its rounded corners, also after a change behind it blurs part of it again; laying
// it on the window is left out.
TEST(BackdropBlur, ATintKeptWithTheBlurPaintsWhatAFillOverItPaints) {
  for (const double dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    const Color tint(0xDB202430);
    auto page = [&](bool kept, ui::GlobalKey& dot) {
      ui::Ref glass = kept ? ui::BackdropBlur(5, ui::Sized({}), ui::Radius(14), false, tint)
                           : ui::BackdropBlur(5, ui::Box({.decoration = {.color = tint, .radius = 14}}), ui::Radius(14));
      return ui::Stack({ui::PositionedFill(stripes()), ui::Positioned({.left = 96, .top = 76}, ui::make<Dot>(dot, 6)),
                        ui::Positioned({.left = 30, .top = 20, .width = 180, .height = 120}, glass)});
    };
    ui::GlobalKey keptDot, filledDot;
    ui::Tester kept({.size = {240, 160}, .devicePixelRatio = dpr}), filled({.size = {240, 160}, .devicePixelRatio = dpr});
    kept.mount(page(true, keptDot));
    filled.mount(page(false, filledDot));
    for (int step = 0; step < 2; ++step) {
      // Inside the shape the pixels are the same. On the corners' edges a fill over the copy
      // blends their coverage twice, the kept tint once: they differ there by an edge's shade.
      const int most = ui::testing::largestDifference(kept.stage().surface(), filled.stage().surface());
      EXPECT_LE(most, 32) << "step " << step;
      ui::testing::Surface a = copyOf(kept.stage().surface()), b = copyOf(filled.stage().surface());
      cairo_t* cr = cairo_create(a.get());
      cairo_t* cb = cairo_create(b.get());
      for (cairo_t* c : {cr, cb}) {  // the corners' squares out
        cairo_set_source_rgb(c, 0, 0, 0);
        for (const double x : {30.0, 210.0 - 14}) {
          for (const double y : {20.0, 140.0 - 14}) cairo_rectangle(c, x * dpr, y * dpr, 14 * dpr, 14 * dpr);
        }
        cairo_fill(c);
        cairo_destroy(c);
      }
      EXPECT_EQ(ui::testing::largestDifference(a.get(), b.get()), 0) << "step " << step;
      for (auto* key : {&keptDot, &filledDot}) {
        auto* s = key->currentState<DotState>();
        s->setState([&] { s->color = Color(0xFFE040E0); });
      }
      kept.pump();
      filled.pump();
    }
  }
  // Its tint is hit, as a box's colour is; a plain blur lets a tap through.
  for (const Color tint : {Color(0x99000000), Color::transparent}) {
    int taps = 0;
    ui::Tester t({.size = {240, 160}});
    t.mount(ui::GestureDetector({.onTap = [&] { ++taps; }}, ui::BackdropBlur(5, nullptr, {}, false, tint)));
    t.tapAt({120, 80});
    EXPECT_EQ(taps, tint.isTransparent() ? 0 : 1);
  }
}

}  // namespace

namespace {

// A column whose line above its panel is a gap, or small boxes that push the panel down.
class Pushed : public ui::StatefulView {
 public:
  Pushed(ui::Key k, ui::Ref line) : StatefulView(std::move(k)), line(std::move(line)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Ref line;
};
class PushedState : public ui::State<Pushed> {
 public:
  bool boxes = false;
  ui::Ref build(ui::Context&) override {
    ui::Ref panel = ui::BackdropBlur(4, ui::Sized({.height = 120}), ui::Radius(14), true, Color(0x40FFFFFF));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      {ui::Sized({.height = 30}), boxes ? view().line : ui::Gap(8),
                       ui::Keyed(ui::Key("panel"), ui::Flexible(panel))});
  }
};
std::unique_ptr<ui::StateBase> Pushed::createState() const { return std::make_unique<PushedState>(); }

ui::Ref smallBox() { return ui::Box({.width = 24, .height = 20, .decoration = {.color = Color(0xFF20C040)}}); }

// A panel moved down by whole pixels over a backdrop that changed only under small boxes above it
// blurs again only around each box, not across its whole width nor between boxes far apart, and
// paints what a paint from scratch gives.
TEST(BackdropBlur, APanelPushedDownBySmallBoxesAboveItBlursAgainOnlyAroundEach) {
  struct Line {
    const char* name;
    ui::Ref line;
    int boxes;
  };
  const Line lines[] = {
      {"one at the right", ui::Align({.alignment = ui::Alignment::centerRight}, smallBox()), 1},
      {"one at the left", ui::Align({.alignment = ui::Alignment::centerLeft}, smallBox()), 1},
      {"one at each end", ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween}, {smallBox(), smallBox()}), 2},
  };
  for (const Line& line : lines) {
    for (const double dpr : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(line.name) + " at " + std::to_string(dpr));
      ui::GlobalKey key;
      ui::Tester t({.size = {400, 240}, .devicePixelRatio = dpr});
      t.stage().setBackground(Color(0xFF000000));
      t.mount(
          ui::Stack({ui::PositionedFill(stripes()), ui::Positioned({.left = 20, .top = 10, .width = 360, .height = 220},
                                                                   ui::make<Pushed>(key, line.line))}));
      auto* s = key.currentState<PushedState>();
      for (const bool boxes : {true, false}) {
        const std::int64_t before = ui::detail::backdropPixelsBlurred();
        s->setState([&] { s->boxes = boxes; });
        t.pump();
        const std::int64_t blurred = ui::detail::backdropPixelsBlurred() - before;
        // Each box and twice the blur's reach around it (what takes from it, what that part reads).
        const int reach = 3 * ui::detail::blurBoxRadius(4 * dpr);
        EXPECT_GT(blurred, 0);
        EXPECT_LE(blurred, line.boxes * (24 * dpr + 4 * reach) * (20 * dpr + 4 * reach));
        ui::testing::Surface partial = copyOf(t.stage().surface());
        t.stage().setBackground(Color(0xFF000000));
        t.pump();
        EXPECT_EQ(ui::testing::largestDifference(partial.get(), t.stage().surface()), 0) << "boxes " << boxes;
      }
    }
  }
}

}  // namespace
