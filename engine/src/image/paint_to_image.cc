/*
 * Runs a drawing callback on a fresh ARGB32 surface, scaled so that the callback works in logical
 * units while width and height count device pixels, and hands the surface over as an image.
 */
#include "ui/image/paint_to_image.h"

namespace ui {

ImageRef paintToImage(int width, int height, const std::function<void(Canvas&)>& draw, double pixelRatio) {
  // The negated test also refuses a NaN ratio.
  if (width < 1 || height < 1 || !(pixelRatio > 0)) throw ImageError("an image needs a size of at least 1 pixel");
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, pixelRatio, pixelRatio);
  try {
    Canvas canvas(cr, pixelRatio);
    draw(canvas);
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    throw;
  }
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return RasterImage::adopt(out);
}

}  // namespace ui
