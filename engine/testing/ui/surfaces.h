#pragma once
// Image surfaces for tests that compare what two ways of painting leave behind.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ui::surfaces {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// An ARGB surface, clear or filled with one dark opaque colour.
inline Surface canvasOf(int w, int h, bool opaque) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
  if (opaque) {
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 0.1, 0.12, 0.15);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return s;
}

// The largest difference of one channel between two surfaces of one size.
inline int largestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a), cairo_surface_flush(b);
  const int n = cairo_image_surface_get_stride(a) * cairo_image_surface_get_height(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int worst = 0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
  return worst;
}

}  // namespace ui::surfaces
