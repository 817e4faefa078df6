#include "gradient_cache.h"

#include <cmath>

#include "kept_surfaces.h"

namespace ui::detail {

namespace {

// Small gradients (chips, progress tracks) cost less to compute than to look up and keep.
constexpr long kMinPixels = 128 * 128;
constexpr int kMaxSide = 8192;
constexpr std::size_t kMaxBytes = 24u << 20;

struct GradientKey {
  Gradient gradient;
  int w, h;
  double sx, sy;
  bool operator==(const GradientKey&) const = default;
};

cairo_surface_t* drawGradient(const GradientKey& k) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k.w, k.h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, k.sx, k.sy);
  cairo_pattern_t* p = k.gradient.pattern({0, 0, k.w / k.sx, k.h / k.sy});
  cairo_set_source(cr, p);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  return s;
}

struct GradientCache {
  KeptSurfaces<GradientKey> kept{{.maxBytes = kMaxBytes}};
  int rendered = 0;
};

GradientCache& cache() {
  static GradientCache c;
  return c;
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

bool fillWithKeptGradient(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  // Down the box only: pixman steps a gradient across a row in fixed point, so one that changes
  // along the row comes out a little different where the row starts elsewhere.
  if (gradient.kind != Gradient::Kind::linear || gradient.begin.x != gradient.end.x) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  double x = rect.x, y = rect.y;
  cairo_user_to_device(cr, &x, &y);
  const double w = rect.width * m.xx, h = rect.height * m.yy;
  if (!whole(x) || !whole(y) || !whole(w) || !whole(h)) return false;
  const int wi = int(std::lround(w)), hi = int(std::lround(h));
  if (long(wi) * hi < kMinPixels || wi > kMaxSide || hi > kMaxSide) return false;
  const GradientKey key{gradient, wi, hi, m.xx, m.yy};
  cairo_surface_t* pixels = cache().kept.get(key, [&] {
    ++cache().rendered;
    return drawGradient(key);
  });
  // The path is kept in device space already: lay the pixels down on the device grid.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, pixels, std::round(x), std::round(y));
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

int keptGradientsRendered() { return cache().rendered; }
void clearKeptGradients() { cache().kept.clear(); }

}  // namespace ui::detail
