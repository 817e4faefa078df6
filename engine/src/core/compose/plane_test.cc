// A plane's overlay of one colour (a row of a shade) laid over the picture must give cairo's OVER
// pixel for pixel, whatever the colour, its alpha and the row's width (the blend goes many pixels
// at a time, with a tail). So must a whole picture laid into a window bigger than the caches,
// which is written past them, wherever its rows start.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plane.h"

namespace ui::detail {
namespace {

constexpr int kRows = 2;

std::uint32_t* pixels(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          std::size_t(y) * std::size_t(cairo_image_surface_get_stride(s)));
}

// An opaque picture of every kind of channel value, so each row meets many of them.
cairo_surface_t* picture(int width) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kRows);
  std::uint32_t seed = 12345;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The first pixels are the extremes: black, white and full channels.
      const std::uint32_t extremes[] = {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x0000FFu};
      pixels(s, y)[x] = 0xFF000000u | (x < 5 ? extremes[x] : seed >> 8);
    }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* filled(int width, std::uint32_t premultiplied) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kRows);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < width; ++x) pixels(s, y)[x] = premultiplied;
  cairo_surface_mark_dirty(s);
  return s;
}

// What the plane lays: the picture under a stage whose plane rect was painted with the colour.
std::vector<std::uint32_t> planeOver(cairo_surface_t* pic, std::uint32_t colour, int width) {
  cairo_surface_t* stage = filled(width, colour);
  Plane plane(nullptr, {0, 0, width, kRows}, [&](const std::function<void(cairo_surface_t*)>& fn) { fn(pic); });
  const cairo_rectangle_int_t all{0, 0, width, kRows};
  cairo_region_t* region = cairo_region_create_rectangle(&all);
  plane.update(stage, region, true);
  std::vector<std::uint32_t> out(std::size_t(width) * kRows);
  plane.composeInto(stage, reinterpret_cast<std::uint8_t*>(out.data()), width * 4, 0, 0, region);
  cairo_region_destroy(region);
  cairo_surface_destroy(stage);
  return out;
}

// What cairo gives for over laid on the picture: the reference the plane must match.
cairo_surface_t* cairoLaidOver(cairo_surface_t* pic, cairo_surface_t* over, int width, int height) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, pic, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_source_surface(cr, over, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

std::vector<std::uint32_t> cairoOver(cairo_surface_t* pic, std::uint32_t colour, int width) {
  cairo_surface_t* over = filled(width, colour);
  cairo_surface_t* out = cairoLaidOver(pic, over, width, kRows);
  std::vector<std::uint32_t> v;
  for (int y = 0; y < kRows; ++y) v.insert(v.end(), pixels(out, y), pixels(out, y) + width);
  cairo_surface_destroy(over);
  cairo_surface_destroy(out);
  return v;
}

std::uint32_t premultiplied(std::uint32_t rgb, std::uint32_t alpha) {
  std::uint32_t p = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) p |= (((rgb >> shift) & 0xFFu) * alpha + 127) / 255 << shift;
  return p;
}

TEST(Plane, OneColourOverThePictureIsCairosOver) {
  const std::uint32_t colours[] = {0x000000u, 0xFFFFFFu, 0x3A7BD5u, 0xFF8000u};
  const std::uint32_t alphas[] = {1, 2, 60, 127, 128, 129, 200, 254, 255};
  const int widths[] = {1, 3, 4, 7, 8, 13, 31, 64, 67, 130, 1921};
  for (int width : widths) {
    cairo_surface_t* pic = picture(width);
    for (std::uint32_t rgb : colours)
      for (std::uint32_t alpha : alphas) {
        const std::uint32_t colour = premultiplied(rgb, alpha);
        const auto got = planeOver(pic, colour, width), want = cairoOver(pic, colour, width);
        for (std::size_t i = 0; i < got.size(); ++i) {
          if (got[i] == want[i]) continue;
          ADD_FAILURE() << "colour " << std::hex << colour << " width " << std::dec << width << " pixel " << i << ": "
                        << std::hex << got[i] << " != " << want[i];
          break;
        }
      }
    cairo_surface_destroy(pic);
  }
}

// A colour of no alpha added to the picture (not a valid premultiplied pixel) saturates.
TEST(Plane, AColourOfNoAlphaIsAddedToThePicture) {
  cairo_surface_t* pic = picture(9);
  const auto got = planeOver(pic, 0x00204060u, 9), want = cairoOver(pic, 0x00204060u, 9);
  EXPECT_EQ(got, want);
  cairo_surface_destroy(pic);
}

// Rows of every kind of overlay tile over a random picture, the size of a small video window, laid
// into rows that start at every alignment a pixel can have.
TEST(Plane, APictureLaidIntoABigWindowIsCairosOverWhereverItsRowsStart) {
  constexpr int kW = 1031, kH = 520;  // over two megabytes of pixels
  cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_surface_t* stage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  std::uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      pixels(pic, y)[x] = 0xFF000000u | next() >> 8;
      const std::uint32_t alpha = next() >> 24;
      const std::uint32_t kinds[] = {0, premultiplied(0x3A7BD5u, 40 + y % 200), premultiplied(next() >> 8, alpha),
                                     0xFF000000u | next() >> 8};
      // Runs of tiles of one kind, and kinds that change inside a tile.
      pixels(stage, y)[x] = kinds[(x / 100 + y) % 4];
    }
  cairo_surface_mark_dirty(pic);
  cairo_surface_mark_dirty(stage);

  cairo_surface_t* want = cairoLaidOver(pic, stage, kW, kH);

  const cairo_rectangle_int_t all{0, 0, kW, kH};
  cairo_region_t* region = cairo_region_create_rectangle(&all);
  Plane plane(nullptr, all, [&](const std::function<void(cairo_surface_t*)>& fn) { fn(pic); });
  plane.update(stage, region, true);
  const int stride = (kW + 9) * 4;
  std::vector<std::uint32_t> out(std::size_t(kH) * (kW + 9) + 16);
  for (int shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE("rows start " + std::to_string(shift) + " pixels past a 32-byte boundary");
    std::uint8_t* data = reinterpret_cast<std::uint8_t*>(
        out.data() + (8 - reinterpret_cast<std::uintptr_t>(out.data()) / 4 % 8) % 8 + shift);
    plane.composeInto(stage, data, stride, 0, 0, region);
    int wrong = 0;
    for (int y = 0; y < kH && wrong < 3; ++y)
      for (int x = 0; x < kW && wrong < 3; ++x) {
        const std::uint32_t got = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride)[x];
        if (got == pixels(want, y)[x]) continue;
        ++wrong;
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " != " << pixels(want, y)[x];
      }
  }
  cairo_region_destroy(region);
  cairo_surface_destroy(want);
  cairo_surface_destroy(stage);
  cairo_surface_destroy(pic);
}

}  // namespace
}  // namespace ui::detail
