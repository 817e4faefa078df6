/*
 * Checks the fractions by value and the painting by reading pixels back from a small Cairo image.
 */
#include "features/player/widgets/skip_marks.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace bl {
namespace {

TEST(SkipMarks, FractionsOfTheTimelineClampedToTheTrack) {
  // A zero duration gives no marks, even for a valid segment.
  EXPECT_TRUE(SkipMarks::fractions({{.startAt = 0, .endAt = 10}}, 0).empty());
  EXPECT_EQ(
      SkipMarks::fractions({{.startAt = 10'000, .endAt = 30'000}, {.startAt = 90'000, .endAt = 120'000}}, 100'000),
      (std::vector<MarkFraction>{{0.1, 0.3}, {0.9, 1.0}}));
}

// Paints onto a 100×4 track and answers the alpha at each x (the marks' only colour source).
std::vector<int> alphaAlong(const std::vector<MarkFraction>& marks, double progress) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 4);
  cairo_t* cr = cairo_create(s);
  ui::Canvas canvas(cr, 1);
  SkipMarks::paint(canvas, {0, 0, 100, 4}, marks, progress);
  // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly.
  cairo_surface_flush(s);
  std::vector<int> out;
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Reads row 2 of the four; byte 3 of an ARGB32 pixel is the alpha on a little-endian machine.
  for (int x = 0; x < 100; ++x) out.push_back(data[2 * cairo_image_surface_get_stride(s) + 4 * x + 3]);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

TEST(SkipMarks, PlayedPartIsDimAndTheRestFull) {
  const auto inside = alphaAlong({{0.2, 0.6}}, 0.4);
  EXPECT_EQ(inside[10], 0);
  // 0.55 × 255 is 140.25, stored as 140.
  EXPECT_EQ(inside[30], 140);  // 55 %
  EXPECT_EQ(inside[50], 255);
  EXPECT_EQ(inside[70], 0);
  EXPECT_EQ(alphaAlong({{0.2, 0.6}}, 0.9)[50], 140);
  EXPECT_EQ(alphaAlong({{0.5, 0.5}}, 0.1)[50], 0);  // zero length
}

}  // namespace
}  // namespace bl
