#include "outline_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kept_surfaces.h"

namespace ui::detail {

namespace {

// Larger shapes are kept as a small one of the same corners, whose straight middle is drawn out.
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

// A long side is cut short by whole device pixels, so the far corners keep their place within a
// pixel: the mask's corners are the large shape's. Nothing is cut from a side too short to hold
// both corners and a straight pixel between.
struct Cut {
  int x = 0, y = 0;            // device pixels taken out of the middle
  int splitX = 0, splitY = 0;  // the mask's column and row that are drawn out over them
};

// Coverage the mask holds at (x, y).
int coverage(cairo_surface_t* mask, int x, int y) {
  return cairo_image_surface_get_data(mask)[std::ptrdiff_t(y) * cairo_image_surface_get_stride(mask) + x];
}

// A device rectangle of one coverage, with cr's source, blended as the mask's pixels are.
void layFlat(cairo_t* cr, int v, double x, double y, double w, double h) {
  if (v == 0 || w <= 0 || h <= 0) return;
  cairo_rectangle(cr, x, y, w, h);
  if (v == 255) {
    cairo_fill(cr);
    return;
  }
  cairo_save(cr);
  cairo_clip(cr);
  cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_surface_flush(one);
  cairo_image_surface_get_data(one)[0] = std::uint8_t(v);
  cairo_surface_mark_dirty(one);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(one);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_mask(cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(one);
  cairo_restore(cr);
}

// Lays mask (of the cut shape) at device (ox, oy), its split column and row drawn out over what
// was cut: the corners through the mask, the straight parts as runs of one coverage.
void layCut(cairo_t* cr, cairo_surface_t* mask, int ox, int oy, const Cut& cut) {
  const int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
  if (!cut.x && !cut.y) {
    cairo_mask_surface(cr, mask, ox, oy);
    return;
  }
  cairo_surface_flush(mask);
  const int sx = cut.x ? cut.splitX : mw, sy = cut.y ? cut.splitY : mh;
  // Before the split, the split drawn out, after it (moved by the cut): {first, count, moved by}.
  struct Span {
    int first, count, moved;
    bool drawn;
  };
  const Span cols[] = {{0, sx, 0, false}, {sx, cut.x ? 1 : 0, 0, true}, {sx + 1, mw - sx - 1, cut.x, false}};
  const Span rows[] = {{0, sy, 0, false}, {sy, cut.y ? 1 : 0, 0, true}, {sy + 1, mh - sy - 1, cut.y, false}};
  for (const Span& r : rows) {
    for (const Span& c : cols) {
      if (c.count <= 0 || r.count <= 0) continue;
      const double dx = ox + c.first + c.moved, dy = oy + r.first + r.moved;
      if (!c.drawn && !r.drawn) {
        cairo_save(cr);
        cairo_rectangle(cr, dx, dy, c.count, r.count);
        cairo_clip(cr);
        cairo_mask_surface(cr, mask, ox + c.moved, oy + r.moved);
        cairo_restore(cr);
      } else if (c.drawn && r.drawn) {
        layFlat(cr, coverage(mask, sx, sy), dx, dy, 1 + cut.x, 1 + cut.y);
      } else {
        // Along the drawn-out way each line of the mask is one coverage: lay runs of equal ones.
        const Span& across = c.drawn ? r : c;
        auto at = [&](int i) { return c.drawn ? coverage(mask, sx, i) : coverage(mask, i, sy); };
        for (int i = across.first; i < across.first + across.count;) {
          const int v = at(i);
          int j = i + 1;
          while (j < across.first + across.count && at(j) == v) ++j;
          if (c.drawn) {
            layFlat(cr, v, dx, oy + i + r.moved, 1 + cut.x, j - i);
          } else {
            layFlat(cr, v, ox + i + c.moved, dy, j - i, 1 + cut.y);
          }
          i = j;
        }
      }
    }
  }
}

}  // namespace

bool paintKeptOutline(cairo_t* cr, const Rect& rect, const Decoration& d, const OutlinePaint& paint) {
  const bool curved = d.shape == Shape::circle || !d.radius.isZero();
  const bool fill = (paint.fillSource || !paint.fill.isTransparent()) && paint.drawFill;
  const bool border = !paint.border.isTransparent() && paint.drawBorder;
  if (!cache().on || !curved || (!fill && !border)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy || rect.isEmpty()) return false;
  const double scale = m.xx;
  double x = rect.x, y = rect.y;
  cairo_user_to_device(cr, &x, &y);
  double ox = 0, oy = 0;
  const double fx = fraction(x, ox), fy = fraction(y, oy);
  // What is kept: the shape itself, or one cut short where it is long.
  Cut cut;
  Rect kept = rect;
  if (d.shape == Shape::rectangle) {
    const Radius& r = d.radius;
    const double k = cornerFit(rect.width, rect.height, r);
    const double corner =
        (std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft}) * k + d.border.top.width) * scale;
    const double least = 2 * corner + 6;
    const double w = rect.width * scale, h = rect.height * scale;
    if (w > kMaxSide && w - least >= 1) cut.x = int(std::floor(w - least));
    if (h > kMaxSide && h - least >= 1) cut.y = int(std::floor(h - least));
    kept = {0, 0, (w - cut.x) / scale, (h - cut.y) / scale};
    // Corners scaled down to fit stay as they were, or the cut one is not the same shape.
    if (std::abs(cornerFit(kept.width, kept.height, r) - k) > 1e-9) return false;
    cut.splitX = int(std::ceil(fx + corner)) + 1;
    cut.splitY = int(std::ceil(fy + corner)) + 1;
  }
  if (kept.width * scale > kMaxSide || kept.height * scale > kMaxSide) return false;
  OutlineKey key{kept.width, kept.height, scale, fx, fy, d.radius, d.shape, d.border.top.width, false};
  cairo_save(cr);
  // Set before the matrix is dropped: a pattern keeps the user space it was set in.
  if (paint.fillSource) cairo_set_source(cr, paint.fillSource);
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
    if (isBorder || !paint.fillSource) setSource(cr, color);
    layCut(cr, mask, int(ox), int(oy), cut);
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
