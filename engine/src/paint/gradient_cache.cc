#include "gradient_cache.h"

#include <cmath>

#include "kept_surfaces.h"

namespace ui::detail {

namespace {

// Small gradients (chips, progress tracks) cost less to compute than to look up and keep.
constexpr long kMinPixels = 128 * 128;
constexpr int kMaxRows = 8192;
constexpr std::size_t kMaxColumns = 64;

// A gradient down the box has one colour per device row: one column of it, repeated across,
// is all of it, whatever the box's width or where its rows start across.
struct GradientKey {
  Gradient gradient;
  int rows;
  double phase;  // where the box starts inside its first device row
  double height, sy;
  bool operator==(const GradientKey&) const = default;
};

cairo_surface_t* drawColumn(const GradientKey& k) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, k.rows);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, 0, k.phase);
  cairo_scale(cr, 1, k.sy);
  cairo_pattern_t* p = k.gradient.pattern({0, 0, 1, k.height / k.sy});
  cairo_set_source(cr, p);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  return s;
}

struct GradientCache {
  KeptSurfaces<GradientKey> kept{{.maxCount = kMaxColumns}};
  int rendered = 0;
};

GradientCache& cache() {
  static GradientCache c;
  return c;
}

}  // namespace

cairo_surface_t* keptGradientColumn(cairo_t* cr, const Gradient& gradient, const Rect& rect, double* top) {
  // Down the box only: pixman steps a gradient across a row in fixed point, so one that changes
  // along the row comes out a little different where the row starts elsewhere.
  if (gradient.kind != Gradient::Kind::linear || gradient.begin.x != gradient.end.x) return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return nullptr;
  double x = rect.x, y = rect.y;
  cairo_user_to_device(cr, &x, &y);
  const double w = rect.width * m.xx, h = rect.height * m.yy;
  if (w * h < double(kMinPixels) || h > kMaxRows || !std::isfinite(y)) return nullptr;
  *top = std::floor(y);
  const int rows = int(std::ceil(y + h) - *top);
  const GradientKey key{gradient, rows, y - *top, h, m.yy};
  return cache().kept.get(key, [&] {
    ++cache().rendered;
    return drawColumn(key);
  });
}

bool fillWithKeptGradient(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  double top = 0;
  cairo_surface_t* column = keptGradientColumn(cr, gradient, rect, &top);
  if (!column) return false;
  // The path is kept in device space already: lay the column down on the device grid.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, column, 0, top);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

int keptGradientsRendered() { return cache().rendered; }
void clearKeptGradients() { cache().kept.clear(); }

}  // namespace ui::detail
