// A painter that names a keep key is laid down from kept pixels that look as it painted afresh,
// and is rastered once per key, size and position within a pixel.
#include "kept_pictures.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "ui/built_in_turns.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"
#include "ui/warm_up.h"

namespace ui::detail {
namespace {

using ui::testing::canvasOf;
using ui::testing::largestDifference;

struct Swatches : Painter {
  explicit Swatches(Color tone, std::string key = "swatches") : tone(tone), key(std::move(key)) {}
  void paint(Canvas& c, Size s) const override {
    ++painted;
    c.drawRRect({0, 0, s.width, s.height}, Radius(9), {.gradient = Gradient::linear({tone, Color(0xFF102030)},
                                                                                    Alignment::topLeft,
                                                                                    Alignment::bottomRight)});
    c.drawCircle({s.width * 0.3, s.height * 0.5}, s.height * 0.2, {.color = Color(0xCCFFFFFF)});
  }
  std::string keepKey() const override { return key; }
  bool paintPlaceholder(Canvas& c, Size s) const override {
    if (!standIn) return false;
    c.drawRect({0, 0, s.width, s.height}, {.color = Color(0xFF808080)});
    return true;
  }
  std::vector<Variant> keptVariants(Size) const override { return variants; }
  Color tone;
  bool standIn = false;
  std::vector<Variant> variants;
  std::string key;
  mutable int painted = 0;
};

// painter at (x, y) in a space scaled by scale, kept or painted directly.
ui::testing::Surface drawn(const Swatches& painter, double x, double y, double scale, bool keep,
                           Size size = {60, 40}) {
  auto out = canvasOf(160, 120, true);
  cairo_t* cr = cairo_create(out.get());
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, x, y);
  if (!keep || !drawKeptPicture(cr, painter, painter.keepKey(), size)) {
    Canvas canvas(cr, scale);
    painter.paint(canvas, size);
  }
  cairo_destroy(cr);
  return out;
}

TEST(KeptPicture, LooksAsPaintedAfreshAndIsRasteredOncePerPlacement) {
  clearKeptPictures();
  const Swatches painter(Color(0xFFE0A030));
  struct Placement {
    const char* name;
    double x, y, scale;
  } const cases[] = {{"whole pixels", 10, 12, 1}, {"between pixels", 10.25, 12.5, 1}, {"twice the size", 7, 9.5, 2}};
  for (const Placement& p : cases) {
    SCOPED_TRACE(p.name);
    const int before = keptPicturesRastered();
    EXPECT_LE(largestDifference(drawn(painter, p.x, p.y, p.scale, true).get(),
                                drawn(painter, p.x, p.y, p.scale, false).get()),
              1);
    drawn(painter, p.x, p.y, p.scale, true);
    EXPECT_EQ(keptPicturesRastered(), before + 1);
  }
  // Another key is another picture.
  const Swatches teal(Color(0xFF20C0A0), "teal");
  const int before = keptPicturesRastered();
  EXPECT_LE(largestDifference(drawn(teal, 10, 12, 1, true).get(), drawn(teal, 10, 12, 1, false).get()), 1);
  EXPECT_EQ(keptPicturesRastered(), before + 1);
}

TEST(KeptPicture, ATurnedSpaceIsLeftToThePainter) {
  const Swatches painter(Color(0xFFE0A030));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(s);
  cairo_rotate(cr, 0.3);
  EXPECT_FALSE(drawKeptPicture(cr, painter, painter.keepKey(), {60, 40}));
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST(KeptPicture, AWarmedPictureIsLaidDownWithoutPaintingAgain) {
  clearKeptPictures();
  const Swatches painter(Color(0xFF3050E0), "warmed");
  warmUpPainter(painter, {60, 40}, 2);
  EXPECT_EQ(painter.painted, 1);
  drawn(painter, 7, 9, 2, true);
  EXPECT_EQ(painter.painted, 1);
}

// A painter drawn between pixels has the pictures that may take its place rastered in idle turns,
// at their own boxes: drawing one there paints nothing and looks as painted afresh.
TEST(KeptPicture, AVariantIsRasteredAheadWhereItWouldBeLaid) {
  const struct {
    const char* name;
    double x, y, scale;
    Rect box;
  } cases[] = {{"smaller, inside", 17.333, 11.26, 1, {1, 1, 58, 38}},
               {"larger, around", 12.5, 9.75, 2, {-1, -1, 62, 42}},
               {"beside, between pixels", 4.2, 3.4, 1.5, {40.4, 10.3, 30, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearKeptPictures();
    auto swapped = std::make_shared<Swatches>(Color(0xFF20C0A0), "swapped");
    Swatches painter(Color(0xFFE0A030), "first");
    painter.variants = {{swapped, c.box}};
    drawn(painter, c.x, c.y, c.scale, true);
    ASSERT_TRUE(base::runUntil([] { return !IdleWork::pending(); }, 5000));
    EXPECT_EQ(swapped->painted, 1);
    const auto laid = drawn(*swapped, c.x + c.box.x, c.y + c.box.y, c.scale, true, c.box.size());
    EXPECT_EQ(swapped->painted, 1);
    EXPECT_LE(largestDifference(laid.get(), drawn(*swapped, c.x + c.box.x, c.y + c.box.y, c.scale, false,
                                                  c.box.size()).get()),
              1);
  }
}

// Past the frame's share of rastering, a painter with a stand-in shows it, and its picture follows
// from an idle turn; one without is rastered in the frame all the same.
TEST(KeptPicture, PastTheFramesShareAStandInShowsUntilAnIdleTurnRasters) {
  clearKeptPictures();
  setKeptRasterShareForTest(0);
  auto waits = std::make_shared<Swatches>(Color(0xFFE0A030), "waits");
  waits->standIn = true;
  auto now = std::make_shared<Swatches>(Color(0xFF20C0A0), "now");
  ui::Tester t({.size = {200, 100}});
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::Row({ui::CustomPaint({.painter = waits, .size = {60, 40}, .overflow = 0}),
                             ui::CustomPaint({.painter = now, .size = {60, 40}, .overflow = 0})})));
  t.pump();
  EXPECT_EQ(waits->painted, 0);
  EXPECT_EQ(t.pixel(30, 20), Color(0xFF808080));
  EXPECT_EQ(now->painted, 1);
  ASSERT_TRUE(base::runUntil([] { return !IdleWork::pending(); }, 5000));
  t.pump();
  EXPECT_EQ(waits->painted, 1);
  EXPECT_NE(t.pixel(30, 20), Color(0xFF808080));
  t.pump(16);
  EXPECT_EQ(waits->painted, 1);
  setKeptRasterShareForTest(kKeptRasterShareMs);
}

// A stand-in in view gives way to its picture in the frame after the raster, also below a box
// whose layers are painted ahead between frames: a list's row in view, and a pane shown after it
// came unseen.
TEST(KeptPicture, AStandInInViewGivesWayInTheFrameAfterItsRaster) {
  const struct {
    const char* name;
    std::function<Ref(Ref card, bool hidden)> scene;
  } cases[] = {
      {"a list's row",
       [](Ref card, bool) {
         return ui::LazyList({.itemCount = 20, .itemExtent = 50, .builder = [card](ui::Context&, int i) {
                                return i == 0 ? card : ui::ColoredBox(Color(0xFF203040));
                              }});
       }},
      {"a pane shown after it came unseen",
       [](Ref card, bool hidden) {
         return ui::Align({.alignment = ui::Alignment::topLeft}, ui::Unseen(hidden, card));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearKeptPictures();
    auto plain = std::make_shared<Swatches>(Color(0xFF3050E0), "plain");
    auto waits = std::make_shared<Swatches>(Color(0xFFE0A030), "waits");
    waits->standIn = true;
    auto card = [](std::shared_ptr<Swatches> p) {
      return ui::RepaintBoundary(ui::CustomPaint({.painter = std::move(p), .size = {60, 40}, .overflow = 0}));
    };
    ui::Tester t({.size = {200, 100}});
    t.mount(c.scene(card(plain), true));
    ASSERT_TRUE(base::runUntil([] { return !IdleWork::pending(); }, 5000));
    setKeptRasterShareForTest(0);
    t.mount(c.scene(card(waits), false));
    EXPECT_EQ(t.pixel(30, 20), Color(0xFF808080));
    ASSERT_TRUE(base::runUntil([] { return !IdleWork::pending(); }, 5000));
    t.pump(16);
    setKeptRasterShareForTest(kKeptRasterShareMs);
    EXPECT_EQ(waits->painted, 1);
    EXPECT_NE(t.pixel(30, 20), Color(0xFF808080));
  }
}

}  // namespace
}  // namespace ui::detail
