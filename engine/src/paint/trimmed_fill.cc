/*
 * Fills a rectangle except for the whole device pixels that opaque children will paint over.
 * fillAroundCovers tests colour, matrix, edges and shown area before the costlier search, then
 * subtracts each cover from a device-pixel region and fills what is left. On false nothing was
 * drawn, so the caller still has the whole fill to do. The switch set by trimFills is shared by
 * all stages.
 */
#include "trimmed_fill.h"

#include <cmath>
#include <optional>

#include "../core/compose/opaque_cover.h"
#include "ui/decoration.h"
#include "ui/stage.h"

namespace ui::detail {

namespace {

// Looking for covers costs more than filling a strip, or a long list.
constexpr double kMinPixels = 512 * 512;
constexpr int kMaxVisits = 512;

bool trimming = true;

std::optional<int> wholeDevice(double v) {
  const double rounded = std::round(v);
  if (std::abs(v - rounded) > 1e-6) return std::nullopt;
  return int(rounded);
}

// The device pixels r (user space) fills whole, if any.
std::optional<cairo_rectangle_int_t> wholePixelsUnder(cairo_t* cr, const Rect& r) {
  double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  // Edges round inwards, so a pixel the cover only partly fills keeps its background: 48.75 to
  // 100.5 gives 49 to 100. The 1e-6 keeps rounding noise such as 10.0000001 from losing a pixel.
  const int l = int(std::ceil(x0 - 1e-6)), t = int(std::ceil(y0 - 1e-6));
  const int rr = int(std::floor(x1 + 1e-6)), b = int(std::floor(y1 + 1e-6));
  if (rr <= l || b <= t) return std::nullopt;
  return cairo_rectangle_int_t{l, t, rr - l, b - t};
}

void fillRegion(cairo_t* cr, const cairo_region_t* region, Color color) {
  cairo_save(cr);
  // The region is already in device pixels, so the user matrix must not apply again.
  cairo_identity_matrix(cr);
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t part;
    cairo_region_get_rectangle(region, i, &part);
    cairo_rectangle(cr, part.x, part.y, part.width, part.height);
  }
  setSourceColor(cr, color);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

bool fillAroundCovers(cairo_t* cr, const Rect& rect, Color color, RenderBox& box) {
  if (!trimming || color.alpha() != 255 || box.children().empty()) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  double x0 = rect.x, y0 = rect.y, x1 = rect.right(), y1 = rect.bottom();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const auto l = wholeDevice(x0), t = wholeDevice(y0), r = wholeDevice(x1), b = wholeDevice(y1);
  if (!l || !t || !r || !b) return false;
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  const Rect shown = rect.intersect(Rect::fromLTRB(cx0, cy0, cx1, cy1));
  // Measured in device pixels: 400 by 300 shown at scale 1.5 is 270000, just over the 262144
  // needed.
  if (shown.width * m.xx * shown.height * m.yy < kMinPixels) return false;
  const cairo_rectangle_int_t all{*l, *t, *r - *l, *b - *t};
  cairo_region_t* fill = cairo_region_create_rectangle(&all);
  for (const Rect& c : opaqueChildCovers(box, kMaxVisits, shown.translate({-rect.x, -rect.y}))) {
    if (const auto hole = wholePixelsUnder(cr, c.translate({rect.x, rect.y})))
      cairo_region_subtract_rectangle(fill, &*hole);
  }
  // Still IN means no cover took a pixel out. A region left empty counts as trimmed, with nothing
  // to paint.
  const bool trimmed = cairo_region_contains_rectangle(fill, &all) != CAIRO_REGION_OVERLAP_IN;
  if (trimmed) {
    fillRegion(cr, fill, color);
    if (Stage* s = box.stage()) s->stats().fillsTrimmed++;
  }
  cairo_region_destroy(fill);
  return trimmed;
}

void trimFills(bool on) { trimming = on; }

}  // namespace ui::detail
