// Decorations painted once off screen, so the frame that first shows them finds their blurred
// shadows and curved outlines made.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/decoration.h"
#include "ui/warm_up.h"

namespace ui {

void warmUpDecoration(Size size, const Decoration& decoration, double pixelRatio) {
  // Room for the shadows, in whole device pixels, so the box lies on one as a frame lays it.
  double reach = 0;
  for (const BoxShadow& s : decoration.shadows)
    reach = std::max(reach, std::max(std::abs(s.offset.x), std::abs(s.offset.y)) + s.spread + 2 * s.blur);
  const int margin = int(std::ceil(reach * pixelRatio));
  const int w = int(std::ceil(size.width * pixelRatio)) + 2 * margin;
  const int h = int(std::ceil(size.height * pixelRatio)) + 2 * margin;
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, pixelRatio, pixelRatio);
  const double at = margin / pixelRatio;
  paintDecoration(cr, Rect::fromOffsetSize({at, at}, size), decoration, pixelRatio);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace ui
