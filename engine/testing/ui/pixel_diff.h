#pragma once
// For pixel tests: surfaces to paint into, how far two surfaces' pixels lie apart, a video
// picture that changes at each step, and running what the loop has waiting (a picture's
// listeners hear its new frame).
#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ui/image/pixel_buffer.h"

namespace ui::testing {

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

// The largest difference of any channel between two surfaces of 4-byte pixels (256 when their
// sizes differ).
inline int largestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 256;
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    const auto* ra = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
    const auto* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int i = 0; i < w * 4; ++i) worst = std::max(worst, std::abs(int(ra[i]) - int(rb[i])));
  }
  return worst;
}

// A picture whose every pixel differs from its neighbours and from the last step's.
inline void drawChangingPicture(const PixelBufferRef& b, int width, int height, int step) {
  b->write(width, height, [&](PixelBuffer::Frame& f) {
    for (int y = 0; y < f.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
      for (int x = 0; x < f.width; ++x) {
        const unsigned r = unsigned(x * 3 + step * 17) & 255, g = unsigned(y * 5 + step * 7) & 255,
                       bl = unsigned(x + y + step * 29) & 255;
        row[x] = (r << 16) | (g << 8) | bl;
      }
    }
  });
  b->frameReady();
}

inline void drainLoop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace ui::testing
