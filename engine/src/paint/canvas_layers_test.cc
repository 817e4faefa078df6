/*
 * Checks layers, blend modes, blurred fills, fitted images, gradient masks and paragraph lines,
 * mostly by painting into small images and reading single pixels back. The helper draw turns a
 * painting function into an image, and near compares packed colours with a little room for
 * rounding. Cases of one kind sit in a table whose loop names the failing entry. The mask is
 * tested through a mounted widget tree, and the paragraph lines from the layout alone, without an
 * image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ui/canvas.h"
#include "ui/canvas_effects.h"
#include "ui/gradient_mask.h"
#include "ui/image/paint_to_image.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Color;

const Color kRed(0xFFFF0000), kBlue(0xFF0000FF), kWhite(0xFFFFFFFF);

::testing::AssertionResult near(std::uint32_t got, std::uint32_t want, int tol = 3) {
  // Goes through the four 8-bit channels one at a time. Each is masked out before subtracting, so
  // a small difference cannot borrow from its neighbour: 0x80 against 0x7F is off by 1.
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tol) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "#%08X, wanted #%08X", got, want);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

// The width and height are in pixels, while fn paints in units that ratio scales up: 120 pixels at
// ratio 2 leave 60 units to paint in.
ui::ImageRef draw(int w, int h, const std::function<void(ui::Canvas&)>& fn, double ratio = 1) {
  return ui::paintToImage(w, h, fn, ratio);
}

TEST(CanvasLayers, LayersBlendWithOpacityPlusAndDestinationIn) {
  struct Case {
    const char* what;
    std::function<void(ui::Canvas&)> paint;
    std::uint32_t inside, outside;  // at (5, 5) and (15, 5)
  };
  const Case cases[] = {
      {"a layer at half opacity over white",
       [](ui::Canvas& c) {
         c.drawColor(kWhite);
         // Red at half opacity over white leaves red at 255 and brings green and blue to about
         // 128, hence 0xFFFF8080.
         ui::saveLayer(c, 0.5);
         c.drawRect({0, 0, 10, 10}, {.color = kRed});
         ui::restoreLayer(c);
       },
       0xFFFF8080, 0xFFFFFFFF},
      {"a plus layer adds red onto blue",
       [](ui::Canvas& c) {
         c.drawColor(kBlue);
         // Adding red to blue gives magenta, with alpha held at full. The right half of the layer
         // is empty and adds nothing, so the blue there stays.
         ui::saveLayer(c, 1, ui::BlendMode::plus);
         c.drawRect({0, 0, 10, 10}, {.color = kRed});
         ui::restoreLayer(c);
       },
       0xFFFF00FF, 0xFF0000FF},
      {"a plus fill adds without a layer",
       [](ui::Canvas& c) {
         c.drawColor(kBlue);
         ui::fillRect(c, {0, 0, 10, 10}, {.color = kRed}, {.blend = ui::BlendMode::plus});
       },
       0xFFFF00FF, 0xFF0000FF},
      {"destination-in keeps what lies under as far as the fill's alpha, only inside the shape",
       [](ui::Canvas& c) {
         c.drawColor(kRed);
         // Alpha 0x80 leaves the red about half its coverage inside the square. Outside it nothing
         // changes, because the fill is bounded by its own shape.
         ui::fillRect(c, {0, 0, 10, 10}, {.color = Color(0x80000000)}, {.blend = ui::BlendMode::dstIn});
       },
       0x80FF0000, 0xFFFF0000},
      {"a destination-in layer laid down with a gradient inside",
       [](ui::Canvas& c) {
         c.drawColor(kRed);
         // Unlike the fill above, a layer acts on the whole clip, so the red under its transparent
         // right half disappears.
         ui::saveLayer(c, 1, ui::BlendMode::dstIn);
         c.drawRect({0, 0, 20, 10}, {.color = Color(0x00000000)});
         c.drawRect({0, 0, 10, 10}, {.color = Color(0xFF000000)});
         ui::restoreLayer(c);
       },
       0xFFFF0000, 0x00000000},
  };
  for (const Case& k : cases) {
    ui::ImageRef img = draw(20, 10, k.paint);
    EXPECT_TRUE(near(img->pixel(5, 5), k.inside)) << k.what;
    EXPECT_TRUE(near(img->pixel(15, 5), k.outside)) << k.what;
  }
}

TEST(CanvasLayers, ABlurredFillSpreadsBySigmaOnAnyPathAndScalesWithTheCanvas) {
  auto blurred = [](double ratio) {
    // The image grows with the ratio, so the shape takes up the same share of it and the same unit
    // positions can be checked at both scales.
    return draw(
        int(60 * ratio), int(60 * ratio),
        [](ui::Canvas& c) {
          ui::Path p;
          // The edge under test is the straight one at x = 20; the curve on the right makes this a
          // path that is no rectangle. The spread of about 13 units stays clear of the image's
          // border.
          p.moveTo(20, 20).lineTo(40, 20).quadTo(45, 30, 40, 40).lineTo(20, 40).close();
          ui::fillPath(c, p, {.color = Color(0xFF000000)}, {.blurSigma = 4});
        },
        ratio);
  };
  for (double ratio : {1.0, 2.0}) {
    ui::ImageRef img = blurred(ratio);
    auto alphaAt = [&](double x, double y) { return int(img->pixel(int(x * ratio), int(y * ratio)) >> 24); };
    EXPECT_GT(alphaAt(30, 30), 240) << ratio;                       // the middle stays solid
    // A blurred straight edge passes through half coverage, about 128. The pixel's centre lies a
    // little inside the edge, which the wide tolerance allows for.
    EXPECT_NEAR(alphaAt(20, 30), 128, 30) << ratio;                 // the edge is about half
    // The point is 3 units outside the shape, less than one sigma of 4, so a good part of the blur
    // still reaches it.
    EXPECT_GT(alphaAt(17, 30), 20) << ratio;                        // it reaches out past the edge
    EXPECT_LT(alphaAt(8, 30), 3) << ratio;                          // three sigmas out it has gone
  }
  // Without a sigma the fill keeps its hard edge.
  ui::ImageRef sharp = draw(60, 60, [](ui::Canvas& c) { c.drawRect({20, 20, 20, 20}, {.color = kRed}); });
  EXPECT_EQ(sharp->pixel(19, 30), 0u);
  EXPECT_EQ(sharp->pixel(20, 30), 0xFFFF0000u);
}

TEST(CanvasLayers, ImagesDrawWithAFitAndAFilterQuality) {
  // Two pixels side by side: red then blue.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  ui::ImageRef two = ui::RasterImage::fromRgba(rgba, 2, 1);
  struct Case {
    ui::BoxFit fit;
    std::uint32_t topLeft, middleLeft, middleRight;
  };
  const Case cases[] = {
      {ui::BoxFit::fill, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF},
      {ui::BoxFit::contain, 0x00000000, 0xFFFF0000, 0xFF0000FF},  // a band 20 x 10 in the middle
      {ui::BoxFit::cover, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF},    // the middle 1 x 1 of the picture, cut
  };
  for (const Case& k : cases) {
    ui::ImageRef img = draw(20, 20, [&](ui::Canvas& c) {
      // Nearest-pixel sampling mixes no colours, so the checks below can ask for exact values.
      ui::drawImageFit(c, two->surface(), {0, 0, 20, 20}, k.fit, ui::FilterQuality::none);
    });
    EXPECT_EQ(img->pixel(0, 0), k.topLeft) << int(k.fit);
    // The seam falls at x = 10 in each of the cases, so x = 2 and x = 17 are well away from it.
    EXPECT_EQ(img->pixel(2, 10), k.middleLeft) << int(k.fit);
    EXPECT_EQ(img->pixel(17, 10), k.middleRight) << int(k.fit);
  }
  // A higher quality blends across the seam; none keeps the nearest pixel.
  ui::ImageRef smooth = draw(20, 20, [&](ui::Canvas& c) {
    ui::drawImageFit(c, two->surface(), {0, 0, 20, 20}, ui::BoxFit::fill, ui::FilterQuality::medium);
  });
  // The centre of pixel 9 is at 9.5, right beside the seam, where a blending filter gives a fair
  // share of both red and blue.
  const std::uint32_t seam = smooth->pixel(9, 10);
  EXPECT_GT((seam >> 16) & 0xFF, 40u);
  EXPECT_GT(seam & 0xFF, 40u);
}

TEST(CanvasLayers, PaintedImagesReadBackAsStraightRgba) {
  // Cairo keeps colours multiplied by their alpha, so this red lies in the surface at about 128
  // and reads back as 255 only once the alpha is divided out.
  ui::ImageRef img = draw(16, 9, [](ui::Canvas& c) { c.drawColor(Color(0x80FF0000)); });
  ASSERT_EQ(img->width(), 16);
  ASSERT_EQ(img->height(), 9);
  const std::vector<std::uint8_t> bytes = img->toRgba();
  ASSERT_EQ(bytes.size(), 16u * 9 * 4);
  EXPECT_EQ(bytes[0], 255);  // straight, not premultiplied
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 128);
  // An image without width is refused by an exception rather than returned empty.
  EXPECT_THROW(ui::paintToImage(0, 9, [](ui::Canvas&) {}), ui::ImageError);
}

TEST(CanvasLayers, AGradientMaskFadesItsChild) {
  ui::Tester t({.size = {40, 100}});
  t.stage().setBackground(kWhite);
  // Over a height of 100 the stops lie at y = 0, 4 and 18: the child is hidden down to 4, fades in
  // until 18 and is whole from there on.
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::GradientMask(ui::Gradient::linear({Color(0x00000000), Color(0x00000000), Color(0xFF000000)},
                                                          ui::Alignment::topCenter, ui::Alignment::bottomCenter,
                                                          {0, 0.04, 0.18}),
                                     ui::Box({.width = 40, .height = 100, .decoration = {.color = kRed}}))));
  EXPECT_EQ(t.pixel(20, 2).argb, 0xFFFFFFFFu);  // fully faded over the top
  EXPECT_EQ(t.pixel(20, 50).argb, 0xFFFF0000u);
  // At y = 11 the mask is half way, (11 - 4) / 14, so red over white should have a green channel
  // near the middle; the bounds only rule out both ends.
  const Color between = t.pixel(20, 11);
  EXPECT_GT(between.green(), 10);
  EXPECT_LT(between.green(), 245);
}

}  // namespace

namespace {

TEST(CanvasLayers, AParagraphTellsItsLines) {
  ui::Paragraph p({.text = "one two three four", .style = ui::defaultTextStyle().merge({.size = 20})},
                  {.align = ui::TextAlign::center}, 1);
  // A width of 90 is too narrow for the whole text at size 20, so it has to wrap.
  p.layout(90);
  const auto lines = ui::paragraphLines(p);
  ASSERT_EQ(int(lines.size()), p.lineCount());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NEAR(lines[0].baseline, p.firstBaseline(), 0.01);
  EXPECT_GT(lines[1].baseline, lines[0].baseline);
  for (const auto& l : lines) {
    EXPECT_GT(l.width, 10);
    // Half a unit of slack for rounding in the text layout.
    EXPECT_LE(l.left + l.width, 90.5);
    EXPECT_NEAR(l.ascent + l.descent, l.height, 0.01);
  }
  // The first line is narrower than 90, so centring must leave a gap at its left.
  EXPECT_GT(lines[0].left, 0);  // centred
}

}  // namespace
