#include "outline_cache.h"

#include <cmath>

#include "kept_surfaces.h"

namespace ui::detail {

namespace {

// Larger shapes are mostly inside, where coverage is cheap to work out.
constexpr double kMaxSide = 128;
constexpr std::size_t kMaxBytes = 4u << 20;
// Looked up one by one: a few screens' worth of chips and buttons.
constexpr std::size_t kMaxCount = 256;

struct OutlineKey {
  double w, h, scale;
  // Where the box starts within its first device pixel (rounded well below what the
  // rasteriser resolves, so boxes laid out at the same fraction share a mask).
  double fx, fy;
  Radius radius;
  Shape shape;
  double borderWidth;
  bool border;  // the border's mask, else the fill's
  bool operator==(const OutlineKey&) const = default;
};

struct OutlineCache {
  KeptSurfaces<OutlineKey> kept{{.maxBytes = kMaxBytes, .maxCount = kMaxCount}};
  int rendered = 0, reused = 0;
  bool on = true;
};

OutlineCache& cache() {
  static OutlineCache c;
  return c;
}

double fraction(double v, double& whole) {
  whole = std::floor(v);
  const double f = std::round((v - whole) * 1e9) / 1e9;
  if (f >= 1) {
    whole += 1;
    return 0;
  }
  return f;
}

cairo_surface_t* rasterise(const OutlineKey& k, const std::function<void(cairo_t*, const Rect&)>& draw) {
  const int w = int(std::ceil(k.fx + k.w * k.scale)) + 1, h = int(std::ceil(k.fy + k.h * k.scale)) + 1;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, k.fx, k.fy);
  cairo_scale(cr, k.scale, k.scale);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr, {0, 0, k.w, k.h});
  cairo_destroy(cr);
  return s;
}

void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

}  // namespace

bool paintKeptOutline(cairo_t* cr, const Rect& rect, const Decoration& d, const OutlinePaint& paint) {
  const bool curved = d.shape == Shape::circle || !d.radius.isZero();
  const bool fill = !paint.fill.isTransparent() && paint.drawFill;
  const bool border = !paint.border.isTransparent() && paint.drawBorder;
  if (!cache().on || !curved || (!fill && !border)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return false;
  if (rect.width * m.xx > kMaxSide || rect.height * m.yy > kMaxSide || rect.isEmpty()) return false;
  double x = rect.x, y = rect.y;
  cairo_user_to_device(cr, &x, &y);
  double ox = 0, oy = 0;
  OutlineKey key{rect.width, rect.height,        m.xx, fraction(x, ox), fraction(y, oy), d.radius,
                 d.shape,    d.border.top.width, false};
  cairo_save(cr);
  cairo_identity_matrix(cr);
  auto layDown = [&](Color color, bool isBorder, const std::function<void(cairo_t*, const Rect&)>& draw) {
    key.border = isBorder;
    bool made = false;
    cairo_surface_t* mask = cache().kept.get(key, [&] {
      made = true;
      ++cache().rendered;
      return rasterise(key, draw);
    });
    if (!made) ++cache().reused;
    setSource(cr, color);
    cairo_mask_surface(cr, mask, ox, oy);
  };
  if (fill) layDown(paint.fill, false, paint.drawFill);
  if (border) layDown(paint.border, true, paint.drawBorder);
  cairo_restore(cr);
  return true;
}

int keptOutlinesRendered() { return cache().rendered; }
int keptOutlinesReused() { return cache().reused; }
void clearKeptOutlines() { cache().kept.clear(); }
void keepOutlines(bool on) { cache().on = on; }

}  // namespace ui::detail
