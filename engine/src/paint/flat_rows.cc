#include "flat_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gradient_cache.h"
#include "ui/decoration.h"

namespace ui::detail {

namespace {

// Below this the fills cost less than working out where the clip lets them through.
constexpr double kMinPixels = 256 * 256;

bool composing = true;
int laid = 0;
std::vector<const RenderBox*> laidFills;

// A fill of the stack: the decorated box, its decoration, and where it lies in the stack's
// user space.
struct FlatFill {
  const RenderBox* box;
  const Decoration* d;
  Rect rect;
};

// Whole device pixels a device rectangle covers entirely.
struct Span {
  int x0, y0, x1, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Span wholePixels(const Rect& d) {
  constexpr double e = 1e-6;
  return {int(std::ceil(d.x - e)), int(std::ceil(d.y - e)), int(std::floor(d.right() + e)),
          int(std::floor(d.bottom() + e))};
}

Rect toDevice(cairo_t* cr, const Rect& r) {
  double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  return Rect::fromLTRB(x0, y0, x1, y1);
}

bool isFlat(const Decoration& d) {
  if (!d.shadows.empty() || !d.border.isNone() || d.image || d.shape != Shape::rectangle || !d.radius.isZero())
    return false;
  if (d.gradient.isNone()) return !d.color.isTransparent();
  return d.gradient.kind == Gradient::Kind::linear && d.gradient.begin.x == d.gradient.end.x;
}

bool paintsNothing(const RenderBox& box) {
  if (box.failed() || box.isRepaintBoundary() || !box.paintsOnlyChildren()) return false;
  return std::all_of(box.children().begin(), box.children().end(), [](RenderBox* c) { return paintsNothing(*c); });
}

// The flat fill that top paints, through boxes that paint only their one child, moved only.
std::optional<FlatFill> flatFillOf(const RenderBox& top, Offset at) {
  const RenderBox* b = &top;
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, at.x, at.y);
  while (true) {
    if (b->failed() || b->isRepaintBoundary()) return std::nullopt;
    if (const Decoration* d = decorationOf(*b)) {
      if (!isFlat(*d) ||
          !std::all_of(b->children().begin(), b->children().end(), [](RenderBox* c) { return paintsNothing(*c); }))
        return std::nullopt;
      return FlatFill{b, d, Rect::fromOffsetSize({m.x0, m.y0}, b->size())};
    }
    if (!b->paintsOnlyChildren() || b->clipsChildren() || b->children().size() != 1) return std::nullopt;
    const RenderBox* c = b->children().front();
    b->applyPaintTransform(*c, m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return std::nullopt;
    b = c;
  }
}

// The stack's leading flat fills, the first of them opaque.
std::vector<FlatFill> leadingFills(const RenderBox& stack, Offset offset) {
  std::vector<FlatFill> fills;
  for (const RenderBox* c : stack.children()) {
    auto f = flatFillOf(*c, offset + c->parentData.offset);
    if (!f) break;
    fills.push_back(*f);
  }
  if (fills.size() < 2 || fills.front().d->color.alpha() != 255) return {};
  return fills;
}

// The device rectangles cr's clip lets through, when it is made of rectangles.
cairo_region_t* clipRegion(cairo_t* cr) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  cairo_region_t* region = nullptr;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    region = cairo_region_create();
    for (int i = 0; i < list->num_rectangles; ++i) {
      const Span s = wholePixels(
          Rect{list->rectangles[i].x, list->rectangles[i].y, list->rectangles[i].width, list->rectangles[i].height});
      if (s.empty()) continue;
      const cairo_rectangle_int_t r{s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0};
      cairo_region_union_rectangle(region, &r);
    }
  }
  cairo_rectangle_list_destroy(list);
  return region;
}

// Each fill's colours along the rows of the first (the base), composed as painting them does:
// one pixel per device row from span.y0, and whether each row may be written whole (no fill
// starts or ends inside it, and each covers the row's span whole or not at all).
struct Column {
  cairo_surface_t* pixels = nullptr;
  std::vector<char> whole;
};

// Adds f's colours to the column, when it covers the span's columns whole and its gradient is
// one kept; false (nothing added) otherwise.
bool addFill(cairo_t* column, cairo_t* cr, const FlatFill& f, const Span& span, std::vector<char>& whole) {
  const Rect d = toDevice(cr, f.rect);
  const Span s = wholePixels(d);
  if (s.x0 > span.x0 || s.x1 < span.x1) return false;
  double top = 0;
  cairo_surface_t* kept = nullptr;
  if (!f.d->gradient.isNone() && !(kept = keptGradientColumn(cr, f.d->gradient, f.rect, &top))) return false;
  for (int y = span.y0; y < span.y1; ++y) {
    const bool inside = y >= s.y0 && y < s.y1, outside = y + 1 <= d.y || y >= d.bottom();
    if (!inside && !outside) whole[y - span.y0] = 0;
  }
  if (!f.d->color.isTransparent()) {
    setSourceColor(column, f.d->color);
    cairo_rectangle(column, 0, d.y, 1, d.height);
    cairo_fill(column);
  }
  if (kept) {
    cairo_set_source_surface(column, kept, 0, top);
    cairo_pattern_set_filter(cairo_get_source(column), CAIRO_FILTER_NEAREST);
    cairo_rectangle(column, 0, d.y, 1, d.height);
    cairo_fill(column);
  }
  return true;
}

// The column of the leading fills that compose (the rest, from the first that does not, paint
// as they would); fills is cut to those.
std::optional<Column> composeColumn(cairo_t* cr, std::vector<FlatFill>& fills, const Span& span) {
  Column c{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, span.y1 - span.y0),
           std::vector<char>(std::size_t(span.y1 - span.y0), 1)};
  cairo_t* column = cairo_create(c.pixels);
  cairo_translate(column, 0, -span.y0);
  std::size_t n = 0;
  while (n < fills.size() && addFill(column, cr, fills[n], span, c.whole)) ++n;
  cairo_destroy(column);
  fills.resize(n);
  if (n >= 2) return c;
  cairo_surface_destroy(c.pixels);
  return std::nullopt;
}

// One colour along each row: four pixels a store where the row allows.
void fillRow(std::uint32_t* row, int n, std::uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(int(colour));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
#endif
  for (; i < n; ++i) row[i] = colour;
}

// Writes the column's rows across region (device pixels of target, whole rows only).
void writeRows(cairo_surface_t* target, const Column& c, int firstRow, const cairo_region_t* region) {
  cairo_surface_flush(c.pixels);
  cairo_surface_flush(target);
  const auto* colour = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(c.pixels));
  const int colStride = cairo_image_surface_get_stride(c.pixels) / 4;
  auto* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    for (int y = r.y; y < r.y + r.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride) + r.x;
      fillRow(row, r.width, colour[std::ptrdiff_t(y - firstRow) * colStride]);
    }
    cairo_surface_mark_dirty_rectangle(target, r.x, r.y, r.width, r.height);
  }
}

// Where the rows go whole: inside the clip's interior and the fills' span, on rows marked whole.
cairo_region_t* wholeRows(cairo_t* cr, const std::vector<Rect>& interior, Offset offset, const Span& span,
                          const Column& c) {
  cairo_region_t* where = cairo_region_create();
  for (const Rect& r : interior) {
    const Span s = wholePixels(toDevice(cr, r.translate(offset)));
    const cairo_rectangle_int_t part{s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0};
    if (!s.empty()) cairo_region_union_rectangle(where, &part);
  }
  const cairo_rectangle_int_t all{span.x0, span.y0, span.x1 - span.x0, span.y1 - span.y0};
  cairo_region_intersect_rectangle(where, &all);
  for (int y = span.y0; y < span.y1; ++y) {
    if (c.whole[y - span.y0]) continue;
    const cairo_rectangle_int_t row{span.x0, y, span.x1 - span.x0, 1};
    cairo_region_subtract_rectangle(where, &row);
  }
  return where;
}

bool writableTarget(cairo_t* cr) {
  cairo_surface_t* t = cairo_get_group_target(cr);
  if (cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(t) != CAIRO_FORMAT_ARGB32)
    return false;
  double dx, dy, sx, sy;
  cairo_surface_get_device_offset(t, &dx, &dy);
  cairo_surface_get_device_scale(t, &sx, &sy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return dx == 0 && dy == 0 && sx == 1 && sy == 1 && m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
}

// The device pixels a device rectangle touches at all.
cairo_rectangle_int_t touched(const Rect& d) {
  const int x0 = int(std::floor(d.x)), y0 = int(std::floor(d.y));
  return {x0, y0, int(std::ceil(d.right())) - x0, int(std::ceil(d.bottom())) - y0};
}

bool meet(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Paints the fills as before where the rows did not go whole: around region, within the clip,
// one part at a time (each a corner or an edge: small, so the curved clip costs little), each
// part only with the fills that reach it.
void paintAround(PaintContext& cx, const std::vector<FlatFill>& fills, const cairo_region_t* region,
                 const std::function<void()>& applyClip) {
  cairo_t* cr = cx.cr();
  std::vector<cairo_rectangle_int_t> reach;
  cairo_region_t* rest = cairo_region_create();
  for (const FlatFill& f : fills) {
    reach.push_back(touched(toDevice(cr, f.rect)));
    cairo_region_union_rectangle(rest, &reach.back());
  }
  cairo_region_subtract(rest, region);
  for (int i = 0, n = cairo_region_num_rectangles(rest); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(rest, i, &r);
    cairo_save(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_restore(cr);
    cairo_clip(cr);
    applyClip();
    for (std::size_t k = 0; k < fills.size(); ++k) {
      if (meet(reach[k], r)) paintDecoration(cr, fills[k].rect, *fills[k].d, cx.devicePixelRatio());
    }
    cairo_restore(cr);
  }
  cairo_region_destroy(rest);
}

// Where the fills lie in device pixels (span: the base's whole pixels, within a stack that clips)
// and the user-space rectangle such a stack clips to.
struct Placement {
  Span span;
  std::optional<Rect> stackClip;
};

std::optional<Placement> place(cairo_t* cr, const RenderBox& stack, Offset at, const FlatFill& base) {
  Placement p{wholePixels(toDevice(cr, base.rect)), std::nullopt};
  // A stack that clips its children clips them to its paint bounds.
  if (stack.clipsChildren()) {
    p.stackClip = stack.paintBounds().translate(at);
    const Span s = wholePixels(toDevice(cr, *p.stackClip));
    p.span = {std::max(p.span.x0, s.x0), std::max(p.span.y0, s.y0), std::min(p.span.x1, s.x1),
              std::min(p.span.y1, s.y1)};
  }
  if (p.span.empty() || double(p.span.x1 - p.span.x0) * double(p.span.y1 - p.span.y0) < kMinPixels) return std::nullopt;
  return p;
}

// The stack paints the rest over the fills; the fills themselves paint only their (empty) children.
void paintRest(PaintContext& cx, RenderBox& box, Offset offset, const std::vector<FlatFill>& fills,
               const std::function<void()>& applyClip) {
  const std::size_t outer = laidFills.size();
  for (const FlatFill& f : fills) laidFills.push_back(f.box);
  cairo_t* cr = cx.cr();
  cairo_save(cr);
  applyClip();
  try {
    box.RenderBox::paint(cx, offset);
  } catch (...) {
    laidFills.resize(outer);
    cairo_restore(cr);
    throw;
  }
  laidFills.resize(outer);
  cairo_restore(cr);
}

bool stackOfFills(RenderBox& box) {
  if (box.children().size() != 1) return false;
  const RenderBox* stack = box.child();
  return !stack->failed() && !stack->isRepaintBoundary() && stack->paintsOnlyChildren();
}

}  // namespace

bool paintFlatRowsFirst(PaintContext& cx, RenderBox& box, Offset offset, const std::vector<Rect>& interior,
                        const std::function<void()>& applyClip) {
  cairo_t* cr = cx.cr();
  if (!composing || !stackOfFills(box) || !writableTarget(cr)) return false;
  const Offset at = offset + box.child()->parentData.offset;
  std::vector<FlatFill> fills = leadingFills(*box.child(), at);
  const std::optional<Placement> p = fills.empty() ? std::nullopt : place(cr, *box.child(), at, fills.front());
  cairo_region_t* clip = p ? clipRegion(cr) : nullptr;
  std::optional<Column> column = clip ? composeColumn(cr, fills, p->span) : std::nullopt;
  if (!column) {
    if (clip) cairo_region_destroy(clip);
    return false;
  }
  cairo_region_t* where = wholeRows(cr, interior, offset, p->span, *column);
  cairo_region_intersect(where, clip);
  cairo_region_destroy(clip);
  writeRows(cairo_get_group_target(cr), *column, p->span.y0, where);
  cairo_surface_destroy(column->pixels);
  paintAround(cx, fills, where, [&] {
    applyClip();
    if (p->stackClip) {
      cairo_rectangle(cr, p->stackClip->x, p->stackClip->y, p->stackClip->width, p->stackClip->height);
      cairo_clip(cr);
    }
  });
  cairo_region_destroy(where);
  paintRest(cx, box, offset, fills, applyClip);
  ++laid;
  return true;
}

bool fillLaidWithRows(const RenderBox* box) {
  return !laidFills.empty() && std::find(laidFills.begin(), laidFills.end(), box) != laidFills.end();
}

int flatRowsLaid() { return laid; }
void composeFlatRows(bool on) { composing = on; }

}  // namespace ui::detail
