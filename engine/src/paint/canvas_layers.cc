// The canvas's layers, blend modes, blurred fills, fitted images and paragraph lines.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/canvas_effects.h"

namespace ui {

namespace {

// srcOver leaves the switch for the final return, which also serves a value outside the enum.
cairo_operator_t operatorOf(BlendMode m) {
  switch (m) {
    case BlendMode::plus:
      return CAIRO_OPERATOR_ADD;
    case BlendMode::dstIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::srcOver:
      break;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t filterOf(FilterQuality q) {
  switch (q) {
    case FilterQuality::none:
      return CAIRO_FILTER_NEAREST;
    case FilterQuality::low:
      return CAIRO_FILTER_BILINEAR;
    case FilterQuality::medium:
      return CAIRO_FILTER_GOOD;
    case FilterQuality::high:
      return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

// r (user space of cr) in cr's device pixels.
Rect toDevice(cairo_t* cr, const Rect& r) {
  // All four corners are mapped because the matrix may rotate: a square of 10 turned by 45 degrees
  // spans about 14.1 each way, which two opposite corners alone would not show.
  double xs[4] = {r.x, r.right(), r.x, r.right()}, ys[4] = {r.y, r.y, r.bottom(), r.bottom()};
  double l = INFINITY, t = INFINITY, rr = -INFINITY, b = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    l = std::min(l, xs[i]), t = std::min(t, ys[i]), rr = std::max(rr, xs[i]), b = std::max(b, ys[i]);
  }
  return Rect::fromLTRB(l, t, rr, b);
}

// The open layers of a cairo context, kept with it.
struct Layer {
  // Both values wait here from saveLayer to restoreLayer, since a cairo group carries neither an
  // opacity nor an operator.
  double opacity;
  BlendMode blend;
};
// Cairo tells user data apart by the key's address, so there has to be just this one object; what
// it holds does not matter.
const cairo_user_data_key_t kLayersKey{};
std::vector<Layer>& layersOf(cairo_t* cr) {
  auto* v = static_cast<std::vector<Layer>*>(cairo_get_user_data(cr, &kLayersKey));
  if (!v) {
    v = new std::vector<Layer>();
    // The context owns the list from here on and deletes it through this callback when it is
    // destroyed, so the reference returned is good only as long as the context.
    cairo_set_user_data(cr, &kLayersKey, v, [](void* p) { delete static_cast<std::vector<Layer>*>(p); });
  }
  return *v;
}

// Sets the paint's colour or gradient as the source, the gradient over bounds unless it has
// its own rectangle; answers the pattern to destroy.
cairo_pattern_t* setSource(cairo_t* cr, const Paint& p, const Rect& bounds) {
  if (p.gradient.isNone()) {
    setSourceColor(cr, p.color);
    return nullptr;
  }
  cairo_pattern_t* pat = p.gradient.pattern(p.shaderRect.isEmpty() ? bounds : p.shaderRect);
  cairo_set_source(cr, pat);
  return pat;
}

// The current path of cr filled with its source, with the effect.
void fillCurrent(cairo_t* cr, FillEffect e);

}  // namespace

namespace {

// Works on the path and source already set on the context and consumes the path on every way out.
// Other than for dstIn, the shape is drawn as an alpha mask in device pixels, blurred if asked,
// and the source is painted through it.
void fillCurrent(cairo_t* _cr, FillEffect e) {
  if (e.blend == BlendMode::dstIn) {
    // Destination-in changes only what the shape covers (a clip lerps by coverage, as a shape's
    // edge should); the blur is not offered with it.
    cairo_save(_cr);
    // The clip takes the path with it, so the paint below reaches only the shape.
    cairo_clip(_cr);
    cairo_set_operator(_cr, CAIRO_OPERATOR_DEST_IN);
    cairo_paint(_cr);
    cairo_restore(_cr);
    return;
  }
  double x1, y1, x2, y2;
  cairo_fill_extents(_cr, &x1, &y1, &x2, &y2);
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(_cr, &cx1, &cy1, &cx2, &cy2);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  // The blur runs on device pixels, so sigma is scaled by the length of one user unit along x: a
  // sigma of 4 on a canvas at ratio 2 becomes 8.
  const double sigma = std::max(0.0, e.blurSigma) * std::hypot(m.xx, m.yx);
  const Rect clip = toDevice(_cr, Rect::fromLTRB(cx1, cy1, cx2, cy2));
  // Three sigmas hold nearly all of a Gaussian, and the extra pixel leaves room for the
  // antialiased edge: a sigma of 4 gives a margin of 13. Cutting to the clip keeps the mask no
  // larger than what can be seen.
  const Rect area = toDevice(_cr, Rect::fromLTRB(x1, y1, x2, y2)).inflate(std::ceil(3 * sigma) + 1).intersect(clip);
  if (area.isEmpty()) {
    // Nothing shows, but the path must still go, as it does on the other ways out.
    cairo_new_path(_cr);
    return;
  }
  // Rounds outwards to whole pixels: an area from 2.3 to 7.6 starts at 2 and is 6 wide.
  const int ox = int(std::floor(area.x)), oy = int(std::floor(area.y));
  const int w = std::max(1, int(std::ceil(area.right())) - ox), h = std::max(1, int(std::ceil(area.bottom())) - oy);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* mc = cairo_create(mask);
  // Translate comes before transform, so a point first goes through the canvas's matrix to device
  // pixels and is then moved to the mask's corner.
  cairo_translate(mc, -ox, -oy);
  cairo_transform(mc, &m);
  // cairo_copy_path gives the points in user space, which is why the mask's context needs the same
  // matrix.
  cairo_path_t* path = cairo_copy_path(_cr);
  cairo_append_path(mc, path);
  cairo_path_destroy(path);
  // The fill rule and antialiasing belong to the context, not to the path, so they are carried
  // over by hand.
  cairo_set_fill_rule(mc, cairo_get_fill_rule(_cr));
  cairo_set_antialias(mc, cairo_get_antialias(_cr));
  cairo_fill(mc);
  cairo_destroy(mc);
  if (sigma > 0) blurSurface(mask, sigma);
  cairo_new_path(_cr);
  cairo_save(_cr);
  // The source keeps the user space it was set in; the mask lies in device pixels.
  cairo_identity_matrix(_cr);
  cairo_set_operator(_cr, operatorOf(e.blend));
  cairo_mask_surface(_cr, mask, ox, oy);
  cairo_restore(_cr);
  cairo_surface_destroy(mask);
}

}  // namespace

// Only the paint's colour or gradient and its antialiasing are used. The path is filled whatever
// style the paint names.
void fillPath(Canvas& c, const Path& path, const Paint& paint, FillEffect effect) {
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  path.addTo(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_pattern_t* pat = setSource(cr, paint, Rect::fromLTRB(x1, y1, x2, y2));
  cairo_set_antialias(cr, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  fillCurrent(cr, effect);
  if (pat) cairo_pattern_destroy(pat);
}

void fillRect(Canvas& c, const Rect& rect, const Paint& paint, FillEffect effect) {
  fillPath(c, Path().addRect(rect), paint, effect);
}

void fillCircle(Canvas& c, Offset centre, double radius, const Paint& paint, FillEffect effect) {
  fillPath(c, Path().addOval({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}), paint, effect);
}

void drawImageFit(Canvas& c, cairo_surface_t* image, const Rect& dst, BoxFit fit, FilterQuality quality,
                  double opacity) {
  cairo_t* _cr = c.cr();
  if (!image || dst.isEmpty()) return;
  const double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
  if (iw <= 0 || ih <= 0) return;
  const FittedSizes f = applyBoxFit(fit, {iw, ih}, dst.size());
  if (f.source.isEmpty() || f.destination.isEmpty()) return;
  // The part of the image to show and the place it goes to are both centred. A 2 x 1 image
  // contained in a 20 x 20 square lands in a band 20 x 10 that starts at y = 5.
  const Rect src{(iw - f.source.width) / 2, (ih - f.source.height) / 2, f.source.width, f.source.height};
  const Rect to{dst.x + (dst.width - f.destination.width) / 2, dst.y + (dst.height - f.destination.height) / 2,
                f.destination.width, f.destination.height};
  cairo_save(_cr);
  cairo_rectangle(_cr, to.x, to.y, to.width, to.height);
  cairo_clip(_cr);
  cairo_translate(_cr, to.x, to.y);
  cairo_scale(_cr, to.width / src.width, to.height / src.height);
  cairo_set_source_surface(_cr, image, -src.x, -src.y);
  cairo_pattern_set_filter(cairo_get_source(_cr), filterOf(quality));
  // Edge pixels repeat, so a stretched image keeps its edges opaque.
  cairo_pattern_set_extend(cairo_get_source(_cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(_cr, opacity);
  cairo_restore(_cr);
}

// The record and the group are pushed together, so the two stacks keep the same depth. Each call
// needs one restoreLayer, and any cairo_save made in between has to be restored before it.
void saveLayer(Canvas& c, double opacity, BlendMode blend) {
  layersOf(c.cr()).push_back({std::clamp(opacity, 0.0, 1.0), blend});
  cairo_push_group(c.cr());
}

void restoreLayer(Canvas& c) {
  cairo_t* _cr = c.cr();
  auto& layers = layersOf(_cr);
  // A restore without an open layer does nothing; popping a group that is not there would put the
  // context in an error state.
  if (layers.empty()) return;
  const Layer layer = layers.back();
  layers.pop_back();
  cairo_pattern_t* pat = cairo_pop_group(_cr);
  cairo_save(_cr);
  cairo_set_source(_cr, pat);
  cairo_set_operator(_cr, operatorOf(layer.blend));
  // Paints over the whole clip, not only where something was drawn. With dstIn, what lies under an
  // empty part of the layer is therefore cleared.
  cairo_paint_with_alpha(_cr, layer.opacity);
  cairo_restore(_cr);
  cairo_pattern_destroy(pat);
}

// Gives each line's place and measures in layout units, all counted from the layout's top left.
std::vector<ParagraphLine> paragraphLines(const Paragraph& paragraph) {
  std::vector<ParagraphLine> out;
  if (paragraph.lineCount() == 0) return out;
  PangoLayoutIter* it = pango_layout_get_iter(paragraph.pangoLayout());
  do {
    PangoRectangle lr;
    pango_layout_iter_get_line_extents(it, nullptr, &lr);
    // Pango counts in units of 1 / PANGO_SCALE and gives the baseline from the top of the layout,
    // not of the line. A line with top 24, height 24 and baseline 42 has an ascent of 18 and a
    // descent of 6.
    const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
    const double top = double(lr.y) / PANGO_SCALE, height = double(lr.height) / PANGO_SCALE;
    out.push_back({double(lr.x) / PANGO_SCALE, double(lr.width) / PANGO_SCALE, baseline - top,
                   top + height - baseline, height, baseline});
  } while (int(out.size()) < paragraph.lineCount() && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

}  // namespace ui
