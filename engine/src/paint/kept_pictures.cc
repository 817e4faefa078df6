#include "kept_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kept_surfaces.h"
#include "ui/warm_up.h"

namespace ui::detail {

namespace {

constexpr int kMargin = 2;  // device pixels around the box (antialiased edges)
constexpr double kMaxSide = 2048;

double quantized(double v) { return std::round(v * 1e4) / 1e4; }

KeptSurfaces<std::string>& kept() {
  static auto* pictures = new KeptSurfaces<std::string>({.maxBytes = 32u << 20});
  return *pictures;
}

int rastered = 0;

cairo_surface_t* raster(const Painter& painter, Size size, double scale, double fx, double fy) {
  const int w = int(std::ceil(fx + size.width * scale)) + 2 * kMargin;
  const int h = int(std::ceil(fy + size.height * scale)) + 2 * kMargin;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, kMargin + fx, kMargin + fy);
  cairo_scale(cr, scale, scale);
  Canvas canvas(cr, scale);
  painter.paint(canvas, size);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  ++rastered;
  return s;
}

}  // namespace

bool drawKeptPicture(cairo_t* cr, const Painter& painter, const std::string& key, Size size) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return false;
  const double scale = m.xx;
  if (size.width <= 0 || size.height <= 0 || size.width * scale > kMaxSide || size.height * scale > kMaxSide)
    return false;
  const double ix = std::floor(m.x0), iy = std::floor(m.y0);
  const double fx = quantized(m.x0 - ix), fy = quantized(m.y0 - iy);
  char shape[128];
  std::snprintf(shape, sizeof shape, "%.4f %.4f %.4f %.4f %.4f|", size.width, size.height, scale, fx, fy);
  cairo_surface_t* pixels = kept().get(shape + key, [&] { return raster(painter, size, scale, fx, fy); });
  layDownAtDevicePixel(cr, pixels, ix - kMargin, iy - kMargin);
  return true;
}

int keptPicturesRastered() { return rastered; }

void clearKeptPictures() { kept().clear(); }

}  // namespace ui::detail

namespace ui {

void warmUpPainter(const Painter& painter, Size size, double pixelRatio) {
  const std::string key = painter.keepKey();
  if (key.empty()) return;
  // Drawn as a frame draws it, at a whole device pixel.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, pixelRatio, pixelRatio);
  detail::drawKeptPicture(cr, painter, key, size);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace ui
