// Icons drawn from kept pixels look as their vectors would, and are rendered once.
#include "svg_raster_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ui/canvas.h"
#include "ui/pixel_diff.h"
#include "ui/warm_up.h"

namespace ui {
namespace {

// A stroked icon that reaches its viewport's edges, with a translucent fill.
constexpr const char* kIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none">)"
    R"(<circle cx="12" cy="12" r="10" stroke="#E0A030" stroke-width="2"/>)"
    R"(<path d="M0 0L24 24M24 0L0 24" stroke="#3050E0" stroke-opacity="0.6" stroke-width="2.5"/>)"
    R"(<rect x="7" y="7" width="10" height="10" fill="#20C060" fill-opacity="0.5"/></svg>)";

using ui::testing::canvasOf;
using ui::testing::largestDifference;
using ui::testing::Surface;

// One case of the comparison: the same icon drawn at this scale and offset, over an opaque or a
// clear surface.
struct Placement {
  const char* name;
  double scale;
  // Applied inside the scale, so in user units: at scale 2 an x of 5.4 starts the icon 10.8 device
  // pixels in.
  double x, y;
  bool opaque;
};

TEST(SvgRasterCache, KeptPixelsMatchTheVectors) {
  GError* error = nullptr;
  // Parsed apart from the handles Canvas uses, so the reference rendering shares nothing with the
  // kept pixels; the test owns it until the unref at the end.
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(kIcon), strlen(kIcon), &error);
  ASSERT_TRUE(h);
  const Placement cases[] = {{"whole pixels", 1, 10, 20, true},
                             {"between pixels", 1, 10.3, 20.75, true},
                             {"twice the size, between pixels", 2, 5.4, 3.1, false},
                             {"one and a half, on a clear surface", 1.5, 7.25, 9.5, false}};
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    // Draws by either route under one transform. A new context each time keeps scale and offset
    // from piling up between calls.
    auto draw = [&](cairo_surface_t* s, bool viaCanvas) {
      cairo_t* cr = cairo_create(s);
      cairo_scale(cr, c.scale, c.scale);
      cairo_translate(cr, c.x, c.y);
      const RsvgRectangle vp{0, 0, 24, 24};
      const bool ok = viaCanvas ? Canvas(cr, c.scale).drawSvg(kIcon, {0, 0, 24, 24})
                                : rsvg_handle_render_document(h, cr, &vp, nullptr);
      cairo_destroy(cr);
      return ok;
    };
    Surface vectors = canvasOf(96, 96, c.opaque), first = canvasOf(96, 96, c.opaque), kept = canvasOf(96, 96, c.opaque);
    ASSERT_TRUE(draw(vectors.get(), false));
    // The cache is shared by the whole process, so only the difference in its count means
    // anything.
    const int rendered = detail::SvgRasterCache::instance().rendered();
    EXPECT_TRUE(draw(first.get(), true));
    EXPECT_TRUE(draw(kept.get(), true));
    // Two draws, one more render: the second found the raster of the first.
    EXPECT_EQ(detail::SvgRasterCache::instance().rendered(), rendered + 1);
    // Laying down pixels rendered apart rounds once more: a step of one at most.
    EXPECT_LE(largestDifference(vectors.get(), first.get()), 1);
    EXPECT_EQ(largestDifference(first.get(), kept.get()), 0);
  }
  g_object_unref(h);
}

TEST(SvgRasterCache, AnIconIsRenderedOncePerSizeAndPosition) {
  auto& cache = detail::SvgRasterCache::instance();
  // Rasters left by another test would hide a render that this one counts.
  cache.clear();
  const int before = cache.rendered();
  Surface s = canvasOf(200, 200, true);
  cairo_t* cr = cairo_create(s.get());
  // Steps of 4 pixels keep the sub-pixel position at zero, so all 40 rows share one raster.
  for (int row = 0; row < 40; ++row) Canvas(cr, 1).drawSvg(kIcon, {10, 4.0 * row, 24, 24});
  EXPECT_EQ(cache.rendered(), before + 1);
  Canvas(cr, 1).drawSvg(kIcon, {10, 0.5, 24, 24});  // half a pixel down
  Canvas(cr, 1).drawSvg(kIcon, {10, 0, 36, 36});    // larger
  // One render for the shifted position and one for the new size, on top of the first.
  EXPECT_EQ(cache.rendered(), before + 3);
  // Turned, it is drawn from its vectors.
  cairo_rotate(cr, 0.3);
  EXPECT_TRUE(Canvas(cr, 1).drawSvg(kIcon, {10, 0, 24, 24}));
  EXPECT_EQ(cache.rendered(), before + 3);
  cairo_destroy(cr);
}

// A warmed icon is parsed and rendered once, before the frame that draws it at a whole pixel.
TEST(SvgRasterCache, AWarmedIconIsNeitherParsedNorRenderedWhenDrawn) {
  auto& cache = detail::SvgRasterCache::instance();
  cache.clear();
  // Documents are kept by their text, so one changed digit makes this icon new to the parser as
  // well.
  const std::string icon = std::string(kIcon).replace(std::string(kIcon).find("#E0A030"), 7, "#E0A031");
  const int parsed = svgDocumentsParsed(), rendered = cache.rendered();
  warmUpSvg(icon, {16, 16}, 2);
  EXPECT_EQ(svgDocumentsParsed(), parsed + 1);
  EXPECT_EQ(cache.rendered(), rendered + 1);
  Surface s = canvasOf(100, 100, true);
  cairo_t* cr = cairo_create(s.get());
  cairo_scale(cr, 2, 2);
  // 16 units at a ratio of 2 make the 32 pixels that were warmed, and (7, 9) lands on device pixel
  // (14, 18), a whole position.
  EXPECT_TRUE(Canvas(cr, 2).drawSvg(icon, {7, 9, 16, 16}));
  cairo_destroy(cr);
  EXPECT_EQ(svgDocumentsParsed(), parsed + 1);
  EXPECT_EQ(cache.rendered(), rendered + 1);
}

}  // namespace
}  // namespace ui
