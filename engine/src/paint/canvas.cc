/*
 * Records vector paths as plain numbers and replays them onto a cairo context, draws shapes, text,
 * images and SVG documents there, and hosts painters in the render tree. The shape methods clear
 * the current path, build their own and hand it to finish, which sets the source and then strokes
 * or fills. Clips stay on the context and only narrow until a cairo state saved earlier is
 * restored. RenderCustomPaint moves the origin to its box, wraps the context in a Canvas and runs
 * one painter under the child and one over it, each within its own saved state.
 */
#include "ui/canvas.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <list>
#include <numbers>
#include <unordered_map>

#include "../image/svg_raster_cache.h"
#include "base/async/alive.h"
#include "kept_pictures.h"
#include "ui/render_view.h"
#include "ui/semantics.h"

namespace ui {

// ---- Path

Path& Path::moveTo(double x, double y) { return _ops.push_back({Op::move, {x, y}}), *this; }
Path& Path::lineTo(double x, double y) { return _ops.push_back({Op::line, {x, y}}), *this; }
// Kept as given, control point first. It can become a cubic only in addTo, since the curve's start
// is whatever the current point is at replay.
Path& Path::quadTo(double cx, double cy, double x, double y) {
  return _ops.push_back({Op::quad, {cx, cy, x, y}}), *this;
}
Path& Path::cubicTo(double a, double b, double c, double d, double x, double y) {
  return _ops.push_back({Op::cubic, {a, b, c, d, x, y}}), *this;
}
// The flags are stored as 1.0 or 0.0 because an item's values are all doubles, and addTo reads
// them back with != 0. The start point is not stored: it is the current point when the path is
// replayed.
Path& Path::arcToPoint(double x, double y, double r, bool cw, bool large) {
  return _ops.push_back({Op::arcTo, {x, y, r, cw ? 1.0 : 0.0, large ? 1.0 : 0.0}}), *this;
}
// Angles are in radians and the sign of sweep gives the direction. With moveFirst false, cairo
// joins the current point to the arc's start by a line, which drawArc uses for the first spoke of
// a pie.
Path& Path::addArc(const Rect& r, double start, double sweep, bool moveFirst) {
  return _ops.push_back({Op::arc, {r.x, r.y, r.width, r.height, start, sweep, moveFirst ? 1.0 : 0.0}}), *this;
}
Path& Path::addRect(const Rect& r) { return _ops.push_back({Op::rect, {r.x, r.y, r.width, r.height}}), *this; }
// The corners are stored clockwise from the top left, the order in which addTo passes them to
// Radius. They may be too large for the rectangle here, as roundedRectPath scales them down at
// replay.
Path& Path::addRRect(const Rect& r, const Radius& k) {
  return _ops.push_back({Op::rrect, {r.x, r.y, r.width, r.height, k.topLeft, k.topRight, k.bottomRight, k.bottomLeft}}),
         *this;
}
Path& Path::addOval(const Rect& r) { return _ops.push_back({Op::oval, {r.x, r.y, r.width, r.height}}), *this; }
Path& Path::close() { return _ops.push_back({Op::close, {}}), *this; }

namespace {

// SVG's endpoint arc with a circle of radius r.
void svgArc(cairo_t* cr, double x1, double y1, double x2, double y2, double r, bool cw, bool large) {
  const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
  // Ends that coincide draw nothing, and the divisions by d further down rely on this return.
  if (d == 0) return;
  if (r <= 0) {
    cairo_line_to(cr, x2, y2);
    return;
  }
  // A radius too small to span the ends grows to half the chord: ends 10 apart with r = 3 give r =
  // 5, a half circle about the chord's midpoint.
  r = std::max(r, d / 2);
  // The distance from the chord's midpoint to the centre: a chord of 6 with r = 5 gives sqrt(25 -
  // 9) = 4. The max keeps rounding from putting a negative number under the root when r is just d
  // / 2.
  const double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // Centre on the side that gives the asked sweep direction and size.
  const double sign = (cw != large) ? 1 : -1;
  // Steps h from the midpoint at right angles to the chord. From (0, 0) to (6, 0) with r = 5,
  // clockwise and small, sign is 1 and the centre is (3, 4), below the chord as y points down.
  const double cx = mx - sign * h * dy / d, cy = my + sign * h * dx / d;
  const double a1 = std::atan2(y1 - cy, x1 - cx), a2 = std::atan2(y2 - cy, x2 - cx);
  // Cairo moves the end angle by whole turns until it lies past the start in the direction asked,
  // so the jump of atan2 at pi needs no care here.
  if (cw) {
    cairo_arc(cr, cx, cy, r, a1, a2);
  } else {
    cairo_arc_negative(cr, cx, cy, r, a1, a2);
  }
}

}  // namespace

// Appends to the path cr already holds, so a caller that wants this path alone calls
// cairo_new_path first. The points go through the matrix in force at each call. It leaves its fill
// rule set on cr, and the fill or clip that follows works by it.
void Path::addTo(cairo_t* cr) const {
  double lastX = 0, lastY = 0;
  for (const Item& it : _ops) {
    const auto& v = it.v;
    switch (it.op) {
      case Op::move:
        cairo_move_to(cr, v[0], v[1]);
        break;
      case Op::line:
        cairo_line_to(cr, v[0], v[1]);
        break;
      case Op::quad: {
        double x0, y0;
        if (cairo_has_current_point(cr)) {
          cairo_get_current_point(cr, &x0, &y0);
        } else {
          // With no current point the control point doubles as the start, so the curve has a
          // defined beginning.
          x0 = v[0], y0 = v[1];
        }
        // Cairo has only cubics. Each cubic control point lies two thirds of the way from an end
        // to the quadratic's control point: (0, 0) by (3, 3) to (6, 0) gets the controls (2, 2)
        // and (4, 2).
        cairo_curve_to(cr, x0 + 2.0 / 3 * (v[0] - x0), y0 + 2.0 / 3 * (v[1] - y0), v[2] + 2.0 / 3 * (v[0] - v[2]),
                       v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]);
        break;
      }
      case Op::cubic:
        cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case Op::arcTo: {
        double x0 = 0, y0 = 0;
        // Without a current point the arc is worked out as if it began at the origin.
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        svgArc(cr, x0, y0, v[0], v[1], v[2], v[3] != 0, v[4] != 0);
        break;
      }
      case Op::arc: {
        // A unit circle's arc is drawn in a space scaled to the rectangle, which makes it
        // elliptical. Cairo stores path points already transformed, so the restore keeps the shape
        // and drops only the scale; a later stroke then has an even width.
        cairo_save(cr);
        const double cx = v[0] + v[2] / 2, cy = v[1] + v[3] / 2;
        cairo_translate(cr, cx, cy);
        // The floor matters for a flat rectangle: a scale of zero has no inverse and would put the
        // context in an error state, after which cairo draws nothing more.
        cairo_scale(cr, std::max(v[2] / 2, 1e-9), std::max(v[3] / 2, 1e-9));
        if (v[6] != 0) cairo_new_sub_path(cr);
        // A negative sweep needs the other call, since cairo_arc raises the end angle past the
        // start. A sweep of -pi / 2 would come out as three quarters of a turn the wrong way.
        if (v[5] >= 0) {
          cairo_arc(cr, 0, 0, 1, v[4], v[4] + v[5]);
        } else {
          cairo_arc_negative(cr, 0, 0, 1, v[4], v[4] + v[5]);
        }
        cairo_restore(cr);
        break;
      }
      case Op::rect:
        cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
        break;
      case Op::rrect:
        roundedRectPath(cr, {v[0], v[1], v[2], v[3]}, Radius(v[4], v[5], v[6], v[7]));
        break;
      case Op::oval:
        cairo_save(cr);
        cairo_translate(cr, v[0] + v[2] / 2, v[1] + v[3] / 2);
        cairo_scale(cr, std::max(v[2] / 2, 1e-9), std::max(v[3] / 2, 1e-9));
        // Drops the current point, so no line runs from an earlier shape to the oval's first
        // point.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_restore(cr);
        break;
      case Op::close:
        cairo_close_path(cr);
        break;
    }
    (void)lastX;
    (void)lastY;
  }
  cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

// ---- Canvas

void Canvas::clipRect(const Rect& r) {
  // The clip becomes the overlap of this rectangle and the clip in force, and cairo_clip clears
  // the path afterwards.
  cairo_rectangle(_cr, r.x, r.y, r.width, r.height);
  cairo_clip(_cr);
}
void Canvas::clipRRect(const Rect& r, const Radius& radius) {
  roundedRectPath(_cr, r, radius);
  cairo_clip(_cr);
}
// The fill rule that addTo sets decides which holes of the path stay outside the clip.
void Canvas::clipPath(const Path& p) {
  cairo_new_path(_cr);
  p.addTo(_cr);
  cairo_clip(_cr);
}

// Paints the current path and consumes it. The bounds are what a gradient spans when the paint has
// no rectangle of its own, and they leave out the stroke's width. The source, antialiasing and
// line settings remain on the context, so each call sets the ones it needs.
void Canvas::finish(const Paint& p, const Rect& bounds) {
  cairo_pattern_t* pat = nullptr;
  if (!p.gradient.isNone()) {
    pat = p.gradient.pattern(p.shaderRect.isEmpty() ? bounds : p.shaderRect);
    cairo_set_source(_cr, pat);
  } else {
    setSourceColor(_cr, p.color);
  }
  cairo_set_antialias(_cr, p.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (p.style == PaintStyle::stroke) {
    cairo_set_line_width(_cr, p.strokeWidth);
    cairo_set_line_cap(_cr, p.cap == StrokeCap::round    ? CAIRO_LINE_CAP_ROUND
                            : p.cap == StrokeCap::square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, p.join == StrokeJoin::round   ? CAIRO_LINE_JOIN_ROUND
                             : p.join == StrokeJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
    // A count of zero is cairo's way to ask for a solid line, which is what an empty dash list
    // means.
    cairo_set_dash(_cr, p.dashes.empty() ? nullptr : p.dashes.data(), int(p.dashes.size()), p.dashOffset);
    cairo_stroke(_cr);
    // Dashes would otherwise stay on the context and break up later strokes, such as a uniform
    // border's, that set a width but no dash.
    cairo_set_dash(_cr, nullptr, 0, 0);
  } else {
    cairo_fill(_cr);
  }
  // Cairo holds its own reference to a pattern set as source, so this gives up only the one taken
  // above.
  if (pat) cairo_pattern_destroy(pat);
}

void Canvas::drawLine(Offset a, Offset b, const Paint& p) {
  cairo_new_path(_cr);
  cairo_move_to(_cr, a.x, a.y);
  cairo_line_to(_cr, b.x, b.y);
  // A line has no area to fill, so the style is forced to stroke, on a copy because the paint
  // belongs to the caller.
  Paint s = p;
  s.style = PaintStyle::stroke;
  finish(s, Rect::fromLTRB(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
}

void Canvas::drawRect(const Rect& r, const Paint& p) {
  cairo_new_path(_cr);
  cairo_rectangle(_cr, r.x, r.y, r.width, r.height);
  finish(p, r);
}

void Canvas::drawRRect(const Rect& r, const Radius& radius, const Paint& p) {
  cairo_new_path(_cr);
  roundedRectPath(_cr, r, radius);
  finish(p, r);
}

void Canvas::drawCircle(Offset c, double radius, const Paint& p) {
  cairo_new_path(_cr);
  cairo_arc(_cr, c.x, c.y, std::max(0.0, radius), 0, 2 * std::numbers::pi);
  cairo_close_path(_cr);
  finish(p, {c.x - radius, c.y - radius, 2 * radius, 2 * radius});
}

void Canvas::drawOval(const Rect& r, const Paint& p) {
  cairo_new_path(_cr);
  Path().addOval(r).addTo(_cr);
  finish(p, r);
}

void Canvas::drawArc(const Rect& r, double start, double sweep, bool useCenter, const Paint& p) {
  cairo_new_path(_cr);
  // For a pie the centre becomes the current point, the arc is joined to it and the close draws
  // the way back. Without it the arc stays open, and a fill closes it along the chord.
  if (useCenter) cairo_move_to(_cr, r.center().x, r.center().y);
  Path().addArc(r, start, sweep, !useCenter).addTo(_cr);
  if (useCenter) cairo_close_path(_cr);
  finish(p, r);
}

void Canvas::drawPath(const Path& path, const Paint& p) {
  cairo_new_path(_cr);
  path.addTo(_cr);
  double x1, y1, x2, y2;
  // Measures the geometry alone, without any stroke, as the area for the gradient.
  cairo_path_extents(_cr, &x1, &y1, &x2, &y2);
  finish(p, Rect::fromLTRB(x1, y1, x2, y2));
}

void Canvas::drawShadow(const Rect& r, const Radius& radius, const BoxShadow& s) {
  paintBoxShadow(_cr, r, radius, s, _dpr);
}

// Builds and lays out a paragraph at every call. Text that is drawn again and again is cheaper as
// a kept Paragraph given to drawParagraph.
void Canvas::drawText(const TextSpan& text, Offset at, const TextOptions& o, double maxWidth) {
  Paragraph p(text, o, o.textScale.value_or(1));
  p.layout(maxWidth);
  p.paint(_cr, at);
}

void Canvas::drawParagraph(const Paragraph& paragraph, Offset at) { paragraph.paint(_cr, at); }

// Adds the glyph outlines with the layout's top left at the given point and paints nothing. The
// path is not cleared first, so several paragraphs can be gathered into one path.
void Canvas::addTextPath(const Paragraph& paragraph, Offset at) {
  cairo_move_to(_cr, at.x, at.y);
  pango_cairo_layout_path(_cr, paragraph.pangoLayout());
}

void Canvas::drawTextOutline(const Paragraph& paragraph, Offset at, const Paint& p) {
  cairo_new_path(_cr);
  addTextPath(paragraph, at);
  finish(p, Rect::fromOffsetSize(at, paragraph.size()));
}

// Stretches the part src of the image, in image pixels, over dst, each axis by its own factor.
// With no src the whole image is used. The early returns for empty rectangles also keep the
// divisions by the source's size away from zero.
void Canvas::drawImage(cairo_surface_t* image, const Rect& dst, std::optional<Rect> src, double opacity) {
  if (!image || dst.isEmpty()) return;
  const double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
  Rect s = src.value_or(Rect{0, 0, iw, ih});
  if (s.isEmpty()) return;
  cairo_save(_cr);
  cairo_rectangle(_cr, dst.x, dst.y, dst.width, dst.height);
  cairo_clip(_cr);
  cairo_translate(_cr, dst.x, dst.y);
  cairo_scale(_cr, dst.width / s.width, dst.height / s.height);
  // The offset puts the corner of src, not the image's own, at the corner of dst. The clip set
  // above cuts off the rest of the image.
  cairo_set_source_surface(_cr, image, -s.x, -s.y);
  // Near 1:1 (images decoded at the width shown) bilinear is exact enough and far cheaper.
  double dx = dst.width, dy = 0;
  cairo_user_to_device_distance(_cr, &dx, &dy);
  const double k = std::hypot(dx, dy) / s.width;
  cairo_pattern_set_filter(cairo_get_source(_cr), k > 0.5 && k < 2.5 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(_cr, opacity);
  cairo_restore(_cr);
}

// Covers everything the clip lets through, not just some box, and a translucent colour blends over
// what is there.
void Canvas::drawColor(Color c) {
  setSourceColor(_cr, c);
  cairo_paint(_cr);
}

bool Canvas::drawSvg(const std::string& document, const Rect& viewport) {
  RsvgHandle* h = detail::SvgHandles::instance().get(document);
  if (!h) return false;
  // When the cache gives an answer it is final, even if that answer is false. Only without one
  // does librsvg render the document directly.
  if (const auto drawn = detail::SvgRasterCache::instance().draw(_cr, h, document, viewport)) return *drawn;
  const RsvgRectangle vp{viewport.x, viewport.y, viewport.width, viewport.height};
  cairo_save(_cr);
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(h, _cr, &vp, &error);
  // The error belongs to the caller of librsvg and has to be freed; the failure itself is told
  // through the return value.
  if (error) g_error_free(error);
  cairo_restore(_cr);
  return ok;
}

// ---- CustomPaint

namespace {

// Paints around an optional child and, when its options change, works out the least that must be
// redone: layout for a new size, a part of the box where both painters can name one, the whole box
// otherwise.
struct RenderCustomPaint final : RenderBox {
  struct Props {
    CustomPaintOptions o;
    // Painters compare by pointer, so a new painter with the same content still differs here. Its
    // content is judged in changed().
    bool operator==(const Props& x) const {
      return o.painter == x.o.painter && o.foregroundPainter == x.o.foregroundPainter && o.size == x.o.size &&
             o.overflow == x.o.overflow;
    }
  };
  explicit RenderCustomPaint(const Props& p) : _p(p) {}
  // The bar keeps the two texts apart: a text that moves from the painter to the foreground
  // painter turns "a|" into "|a" and counts as a change.
  static std::string semanticsOf(const Props& p) {
    return (p.o.painter ? p.o.painter->semanticsText() : "") + "|" +
           (p.o.foregroundPainter ? p.o.foregroundPainter->semanticsText() : "");
  }
  static bool changed(const std::shared_ptr<const Painter>& a, const std::shared_ptr<const Painter>& b) {
    if (a == b) return false;
    if (!a || !b) return true;
    // The types are compared first, so shouldRepaint is only handed an old painter of its own
    // class and may cast it.
    return typeid(*a) != typeid(*b) || b->shouldRepaint(*a);
  }
  // Where a new painter paints otherwise than the old one: a part of the box, or all of it (none).
  std::optional<Rect> changedPart(const std::shared_ptr<const Painter>& was,
                                  const std::shared_ptr<const Painter>& now) const {
    // An empty rectangle means nothing changed, while nullopt means the whole box has to be
    // painted.
    if (!changed(was, now)) return Rect{};
    if (!was || !now || typeid(*was) != typeid(*now)) return std::nullopt;
    return now->changedArea(*was, size());
  }
  // Adds to a label that may already be there, the painter's text before the foreground's, with a
  // space between. The role is set only when some text came out.
  void describeSemantics(SemanticsConfig& c) const override {
    for (const auto* p : {_p.o.painter.get(), _p.o.foregroundPainter.get()}) {
      if (!p) continue;
      if (std::string t = p->semanticsText(); !t.empty()) c.label += (c.label.empty() ? "" : " ") + t;
    }
    if (!c.label.empty()) c.role = SemanticsRole::text;
  }
  void setProps(const Props& p) {
    if (semanticsOf(_p) != semanticsOf(p)) markNeedsSemanticsUpdate();
    const bool repaint = changed(_p.o.painter, p.o.painter) || changed(_p.o.foregroundPainter, p.o.foregroundPainter);
    const bool relayout = !(p.o.size == _p.o.size);
    const bool reach = p.o.overflow != _p.o.overflow;
    std::optional<Rect> part;
    // A part is asked for only while the layout stands, because changedPart measures with the
    // current size(), which a pending layout could still change.
    if (repaint && !relayout && !reach && !needsLayout()) {
      const std::optional<Rect> back = changedPart(_p.o.painter, p.o.painter);
      const std::optional<Rect> front = changedPart(_p.o.foregroundPainter, p.o.foregroundPainter);
      // Both painters must name a part; if either needs the whole box, part stays empty and the
      // plain repaint below applies.
      if (back && front) part = back->expandToInclude(*front);
    }
    // Every comparison with the old options has to come before this assignment.
    _p = p;
    if (reach) markNeedsPaint();
    if (relayout) markNeedsLayout();
    if (part) {
      markNeedsPaintWithin(*part);
    } else if (repaint) {
      markNeedsPaint();
    }
  }
  void performLayout() override {
    if (RenderBox* c = child()) {
      c->layout(constraints());
      positionChild(*c, {});
      // With a child the size from the options plays no part; the box follows the child.
      setSize(constraints().constrain(c->size()));
    } else {
      setSize(constraints().constrain(_p.o.size));
    }
  }
  // Without a child the painting is as big as its size, in every measure.
  double minIntrinsicWidth(double h) const override {
    return child() ? RenderBox::minIntrinsicWidth(h) : _p.o.size.width;
  }
  double maxIntrinsicWidth(double h) const override {
    return child() ? RenderBox::maxIntrinsicWidth(h) : _p.o.size.width;
  }
  double minIntrinsicHeight(double w) const override {
    return child() ? RenderBox::minIntrinsicHeight(w) : _p.o.size.height;
  }
  double maxIntrinsicHeight(double w) const override {
    return child() ? RenderBox::maxIntrinsicHeight(w) : _p.o.size.height;
  }
  // Painters may draw past the box by the overflow, so the bounds grow by it on each side.
  Rect paintBounds() const override { return Rect::fromOffsetSize({}, size()).inflate(_p.o.overflow); }
  void paintWith(const std::shared_ptr<const Painter>& painter, PaintContext& cx, Offset offset) {
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_translate(cr, offset.x, offset.y);
    const std::string key = painter->keepKey();
    // The callback may run after this call has returned, so it checks that the box still lives
    // before touching it.
    const auto again = [this, alive = _alive.guard()] {
      if (alive) markNeedsPaint();
    };
    if (key.empty() ||
        detail::drawKeptPictureOrStandIn(cr, painter, key, size(), again) == detail::KeptDraw::unsupported) {
      Canvas canvas(cr, cx.devicePixelRatio());
      painter->paint(canvas, size());
    }
    cairo_restore(cr);
  }
  void paint(PaintContext& cx, Offset offset) override {
    if (_p.o.painter) paintWith(_p.o.painter, cx, offset);
    RenderBox::paint(cx, offset);
    if (_p.o.foregroundPainter) paintWith(_p.o.foregroundPainter, cx, offset);
  }
  // The point is in the box's own coordinates, and it is enough that one of the two painters
  // claims it.
  bool hitTestSelf(Offset p) override {
    return (_p.o.painter && _p.o.painter->hitTest(p, size())) ||
           (_p.o.foregroundPainter && _p.o.foregroundPainter->hitTest(p, size()));
  }
  Props _p;
  // Its guard, held by the repaint callback, tells whether this box still exists.
  base::AliveFlag _alive;
};

}  // namespace

Ref CustomPaint(CustomPaintOptions o, Ref child) {
  return make<RenderView<RenderCustomPaint>>(RenderCustomPaint::Props{std::move(o)},
                                             child ? Refs{std::move(child)} : Refs{});
}

}  // namespace ui
