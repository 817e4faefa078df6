// Decorated boxes (fill, gradient, image, border, shadows), clips, colour filters
// and repaint boundaries.
#include "ui/decoration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>

#include "fade_over_clear.h"
#include "flat_rows.h"
#include "gradient_cache.h"
#include "kept_surfaces.h"
#include "outline_cache.h"
#include "shadow_masks.h"
#include "trimmed_fill.h"
#include "ui/canvas.h"
#include "ui/idle_work.h"
#include "ui/render_view.h"
#include "ui/shape_fill.h"
#include "ui/stage.h"

namespace ui {

// ---- painting helpers

void setSourceColor(cairo_t* cr, Color c) {
  // Cairo takes straight channels from 0 to 1 and multiplies by the alpha itself.
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

// Corners never overlap: they scale down together when they would.
double detail::cornerFit(double w, double h, const Radius& r) {
  // One factor serves all four corners, so they keep their proportions to one another.
  double k = 1;
  auto fit = [&k](double a, double b, double side) {
    // On a side of 100, corners of 80 and 40 give k = 100 / 120 and shrink to about 66.7 and 33.3,
    // which just meet. The second test keeps two square corners out of the division.
    if (a + b > side && a + b > 0) k = std::min(k, side / (a + b));
  };
  fit(r.topLeft, r.topRight, w);
  fit(r.bottomLeft, r.bottomRight, w);
  fit(r.topLeft, r.bottomLeft, h);
  fit(r.topRight, r.bottomRight, h);
  return k;
}

// Adds a closed outline to the current path without painting it. Callers may put several into one
// path, as paintSidedBorder does with its outer and inner outline.
void roundedRectPath(cairo_t* cr, const Rect& r, const Radius& radius) {
  if (radius.isZero()) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  const double k = detail::cornerFit(r.width, r.height, radius);
  const double tl = radius.topLeft * k, tr = radius.topRight * k, br = radius.bottomRight * k,
               bl = radius.bottomLeft * k;
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  // Runs clockwise from the top right, as angles rise clockwise with y pointing down. Cairo draws
  // the straight sides itself, by joining the end of each arc to the start of the next.
  cairo_arc(cr, r.right() - tr, r.top() + tr, tr, -pi / 2, 0);
  cairo_arc(cr, r.right() - br, r.bottom() - br, br, 0, pi / 2);
  cairo_arc(cr, r.left() + bl, r.bottom() - bl, bl, pi / 2, pi);
  cairo_arc(cr, r.left() + tl, r.top() + tl, tl, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

namespace {

void shapePath(cairo_t* cr, const Rect& rect, const Decoration& d) {
  if (d.shape == Shape::circle) {
    Offset c = rect.center();
    cairo_new_sub_path(cr);
    // The circle takes the shorter side and sits in the middle, and the decoration's radius is
    // ignored: a box of 40 x 20 gets a circle of radius 10.
    cairo_arc(cr, c.x, c.y, rect.size().shortestSide() / 2, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
  } else {
    roundedRectPath(cr, rect, d.radius);
  }
}

}  // namespace

// The pattern lies in the same coordinates as rect, and the caller has to destroy it. The linear
// ends and the radial centre are placed relative to the rectangle, and the radial radius is a
// multiple of its shorter side.
cairo_pattern_t* Gradient::pattern(const Rect& rect) const {
  cairo_pattern_t* p;
  if (kind == Kind::radial) {
    Offset c = center.within(rect.size()) + rect.topLeft();
    p = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, radius * rect.size().shortestSide());
  } else {
    Offset a = begin.within(rect.size()) + rect.topLeft(), b = end.within(rect.size()) + rect.topLeft();
    p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
  }
  const std::size_t n = colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Colours without a stop are spread evenly: three of them go to 0, 0.5 and 1. A single colour
    // goes to 0, which avoids dividing by zero.
    double at = i < stops.size() ? stops[i] : (n > 1 ? double(i) / double(n - 1) : 0);
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(p, at, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
  }
  return p;
}

namespace {

// Together with shapeRectOf this turns a circle into a rounded square, so the shadow code needs to
// know only one kind of shape. A circle in 40 x 20 becomes the square at (10, 0) with side 20 and
// radius 10.
Radius shapeRadius(const Rect& rect, const Decoration& d) {
  return d.shape == Shape::circle ? Radius(rect.size().shortestSide() / 2) : d.radius;
}

Rect shapeRectOf(const Rect& rect, const Decoration& d) {
  if (d.shape != Shape::circle) return rect;
  const double s = rect.size().shortestSide();
  return Rect::fromOffsetSize(rect.center() - Offset{s / 2, s / 2}, {s, s});
}

void fillShape(cairo_t* cr, const Rect& rect, const Decoration& d) {
  shapePath(cr, rect, d);
  cairo_fill(cr);
}

// Stroked inside the outline so the border never grows the box.
void strokeUniformBorder(cairo_t* cr, const Rect& rect, const Decoration& d) {
  // Callers come here only with a uniform border, so the top side's width stands for all four.
  const double w = d.border.top.width;
  if (d.shape == Shape::circle) {
    Offset c = rect.center();
    cairo_new_sub_path(cr);
    // A stroke lies half on each side of its line, so the line runs half a width inside: a circle
    // of radius 10 with a border of 2 is stroked at 9 and covers 8 to 10.
    cairo_arc(cr, c.x, c.y, std::max(0.0, shapeRectOf(rect, d).width / 2 - w / 2), 0, 2 * std::numbers::pi);
  } else {
    // The rectangle and its corners shrink by the same half width, which keeps the stroke's outer
    // edge on the outline.
    roundedRectPath(cr, rect.inflate(-w / 2), shapeRadius(rect, d).inflate(-w / 2));
  }
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// Per-side widths and colours: fill each side's band between the outer and inner outline.
void paintSidedBorder(cairo_t* cr, const Rect& rect, const Decoration& d) {
  const Border& b = d.border;
  const Radius radius = shapeRadius(rect, d);
  Insets wd = b.widths();
  Rect inner = wd.deflate(rect);
  // Each inner corner loses the wider of its two adjoining sides and stops at zero: a radius of 8
  // between a left side of 2 and a top of 5 becomes 3.
  Radius innerR(std::max(0.0, radius.topLeft - std::max(wd.left, wd.top)),
                std::max(0.0, radius.topRight - std::max(wd.right, wd.top)),
                std::max(0.0, radius.bottomRight - std::max(wd.right, wd.bottom)),
                std::max(0.0, radius.bottomLeft - std::max(wd.left, wd.bottom)));
  const Offset c = rect.center();
  // Paints one side: the clip is the triangle from that side to the box's centre, so neighbouring
  // colours meet along the line from the corner to the centre.
  auto side = [&](const BorderSide& s, std::initializer_list<Offset> wedge) {
    if (s.width <= 0 || s.color.isTransparent()) return;
    cairo_save(cr);
    auto it = wedge.begin();
    cairo_move_to(cr, it->x, it->y);
    for (++it; it != wedge.end(); ++it) cairo_line_to(cr, it->x, it->y);
    cairo_close_path(cr);
    cairo_clip(cr);
    // With even-odd the area inside both outlines counts as outside, so only the band between them
    // is filled. The restore below puts the rule back along with the clip.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRectPath(cr, rect, radius);
    roundedRectPath(cr, inner, innerR);
    setSourceColor(cr, s.color);
    cairo_fill(cr);
    cairo_restore(cr);
  };
  const double l = rect.left(), t = rect.top(), r = rect.right(), bo = rect.bottom();
  side(b.top, {{l, t}, {r, t}, c});
  side(b.right, {{r, t}, {r, bo}, c});
  side(b.bottom, {{r, bo}, {l, bo}, c});
  side(b.left, {{l, bo}, {l, t}, c});
}

// A plain fill and a uniform border of a small curved shape go through kept masks.
bool paintOutlineKept(cairo_t* cr, const Rect& rect, const Decoration& d) {
  // Answers false for whatever a fill and an even border cannot express, and paintDecoration then
  // draws it piece by piece.
  if (!d.gradient.isNone() || d.image || !d.border.isUniform()) return false;
  // A border with no width is passed on as a transparent colour, the same as having none.
  const bool border = !d.border.isNone() && d.border.top.width > 0;
  return detail::paintKeptOutline(cr, rect, d,
                                  {.fill = d.color,
                                   .border = border ? d.border.top.color : Color::transparent,
                                   .drawFill = [&d](cairo_t* c, const Rect& r) { fillShape(c, r, d); },
                                   .drawBorder = [&d](cairo_t* c, const Rect& r) { strokeUniformBorder(c, r, d); }});
}

}  // namespace

void fillShapeWith(cairo_t* cr, const Rect& rect, const Decoration& d, cairo_pattern_t* source) {
  // Only the outline is taken from the decoration; its colours, border and shadows play no part,
  // as the source gives the paint.
  const Decoration shape{.radius = d.radius, .shape = d.shape};
  auto draw = [&shape](cairo_t* c, const Rect& r) { fillShape(c, r, shape); };
  // Tries the kept outline first and draws the shape itself only when that way declines. The save
  // around the direct way gives the caller its own source back.
  if (detail::paintKeptOutline(cr, rect, shape, {.fillSource = source, .drawFill = draw})) return;
  cairo_save(cr);
  cairo_set_source(cr, source);
  draw(cr, rect);
  cairo_restore(cr);
}

// Paints from the bottom up: shadows, colour, gradient, image, border. Each lies over the ones
// before it, so the order of the steps decides what is seen.
void paintDecoration(cairo_t* cr, const Rect& rect, const Decoration& d, double dpr) {
  const Radius radius = shapeRadius(rect, d);
  const Rect shapeRect = shapeRectOf(rect, d);
  // An opaque fill hides the shadow inside its shape, away from the rounded corners and the edge.
  Rect covered;
  // A translucent colour would show the shadow through itself, so in that case covered stays
  // empty.
  if (!d.shadows.empty() && d.color.opacity() >= 1) {
    if (d.shape == Shape::circle) {
      // The largest square in the circle has a half side of radius / sqrt 2: a circle 100 wide
      // covers a square of about 70.7.
      const double half = shapeRect.width / 2 / std::numbers::sqrt2;
      covered = Rect::fromOffsetSize(shapeRect.center() - Offset{half, half}, {2 * half, 2 * half});
    } else {
      // Drawing in every side by the largest corner leaves a rectangle that no corner curve
      // touches.
      const double corner = std::max({radius.topLeft, radius.topRight, radius.bottomRight, radius.bottomLeft, 0.0});
      covered = shapeRect.inflate(-corner);
    }
    covered = covered.inflate(-1);  // the fill's antialiased edge lets a little through
  }
  for (const BoxShadow& s : d.shadows) paintBoxShadow(cr, shapeRect, radius, s, dpr, covered);
  // Takes over the fill and the border together, so nothing is left to do when it succeeds. The
  // shadows have to be down by then, as they lie beneath both.
  if (paintOutlineKept(cr, rect, d)) return;
  if (!d.color.isTransparent()) {
    setSourceColor(cr, d.color);
    fillShape(cr, rect, d);
  }
  if (!d.gradient.isNone()) {
    shapePath(cr, rect, d);
    // Where no kept gradient can serve, a pattern is made for this one fill and destroyed straight
    // after.
    if (!detail::fillWithKeptGradient(cr, d.gradient, rect)) {
      cairo_pattern_t* p = d.gradient.pattern(rect);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
    }
  }
  if (d.image) {
    // The clip cuts the image to the shape, and the restore lifts it again so that the border is
    // not cut.
    cairo_save(cr);
    shapePath(cr, rect, d);
    cairo_clip(cr);
    d.image->paint(cr, rect);
    cairo_restore(cr);
  }
  if (d.border.isNone()) return;
  if (d.border.isUniform()) {
    setSourceColor(cr, d.border.top.color);
    strokeUniformBorder(cr, rect, d);
  } else {
    paintSidedBorder(cr, rect, d);
  }
}

namespace {

// Paints a decoration under its child, or its border over the child when asked. It also tells the
// stage which parts are opaque or flat and has shadows blurred ahead of the frame that shows them.
struct RenderDecorated final : RenderBox {
  struct Props {
    Decoration d;
    // The border goes over the child (a clipped card's content would hide it).
    bool borderOver = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderDecorated(const Props& p) : _p(p) { splitBorder(); }
  // A repaint is enough, since the box's size does not depend on the decoration.
  void setProps(const Props& p) {
    if (!assignChanged(_p, p)) return;
    splitBorder();
    markNeedsPaint();
  }
  // Has to run after every change of _p. _under is set only while the border goes over the child;
  // paint then lays down this borderless copy first and the border last.
  void splitBorder() {
    _under.reset();
    if (!_p.borderOver || _p.d.border.isNone()) return;
    _under = _p.d;
    _under->border = {};
  }
  void performLayout() override {
    if (RenderBox* c = child()) {
      c->layout(constraints());
      positionChild(*c, {});
      setSize(constraints().constrain(c->size()));
    } else {
      // A bare decoration fills what it is given (nothing when unbounded).
      Size b = constraints().biggest();
      setSize(constraints().constrain({std::isfinite(b.width) ? b.width : 0, std::isfinite(b.height) ? b.height : 0}));
    }
    shadowsWhenIdle();
  }
  // A box laid out at a size its shadows were never made for, and not painted in that frame (it
  // comes in from hidden), has them blurred in the loop's next idle turn: the frame that first
  // shows it only lays them down.
  void shadowsWhenIdle() {
    // Nothing is queued without shadows or a stage, for a size already queued, or when the shadows
    // exist. The stage test has to stay ahead of shadowsMade(), which uses the stage without
    // checking it.
    if (_p.d.shadows.empty() || !stage() || size() == _shadowsFor || shadowsMade()) return;
    _shadowsFor = size();
    // The task uses this box, so its subscription is kept as a member.
    _shadowsAhead = IdleWork::post([this] {
      // Asked again because things may have moved on by the idle turn: the box may have been
      // painted, have left the stage or have had its shadows made.
      if (needsPaint() && stage() && !shadowsMade()) {
        const Rect rect = Rect::fromOffsetSize({}, size());
        for (const BoxShadow& s : _p.d.shadows)
          detail::makeBoxShadow(shapeRectOf(rect, _p.d), shapeRadius(rect, _p.d), s, stage()->devicePixelRatio());
      }
      return false;
    });
  }
  bool shadowsMade() const {
    const Rect rect = Rect::fromOffsetSize({}, size());
    return std::all_of(_p.d.shadows.begin(), _p.d.shadows.end(), [&](const BoxShadow& s) {
      return detail::boxShadowMade(shapeRectOf(rect, _p.d), shapeRadius(rect, _p.d), s, stage()->devicePixelRatio());
    });
  }
  Rect paintBounds() const override {
    Rect r = Rect::fromOffsetSize({}, size());
    for (const BoxShadow& s : _p.d.shadows) {
      // A blur of 10 with a spread of 2 adds 18 + 2 + 1 = 21 on each side, around the box moved by
      // the shadow's offset. Each shadow starts from the bounds grown so far, so several give at
      // least the room each would need alone.
      r = r.expandToInclude(r.translate(s.offset).inflate(s.spread + s.blur * 1.8 + 1));
    }
    return r;
  }
  void paint(PaintContext& cx, Offset offset) override {
    // The flag holds for a single paint and is cleared as it is read. If the fill is already down,
    // by tintsOwedLayDown or with the rows, only the children remain to be painted.
    if (std::exchange(_tinted, false) || detail::fillLaidWithRows(this)) {
      RenderBox::paint(cx, offset);
      return;
    }
    const Rect rect = Rect::fromOffsetSize(offset, size());
    // The counter runs across all boxes, so the difference before and after is what this paint
    // reused.
    const int reused = detail::keptOutlinesReused();
    const Decoration& under = _under ? *_under : _p.d;
    // Comparing with a decoration that has only this colour rules out corners, borders, shadows,
    // gradients and images in one step. Such a fill is skipped when fillAroundCovers finds it
    // already there.
    const bool plain = under.color.alpha() == 255 && under == Decoration{.color = under.color};
    if (!plain || !detail::fillAroundCovers(cx.cr(), rect, under.color, *this))
      paintDecoration(cx.cr(), rect, under, cx.devicePixelRatio());
    if (stage()) stage()->stats().outlinesReused += detail::keptOutlinesReused() - reused;
    RenderBox::paint(cx, offset);
    if (_under) paintBorderOver(cx, rect);
  }
  void paintBorderOver(PaintContext& cx, const Rect& rect) {
    const int reused = detail::keptOutlinesReused();
    // Shape and border alone: with no colour and no shadows given, paintDecoration draws just the
    // border, on the same outline as the fill beneath.
    paintDecoration(cx.cr(), rect, {.radius = _p.d.radius, .shape = _p.d.shape, .border = _p.d.border},
                    cx.devicePixelRatio());
    if (stage()) stage()->stats().outlinesReused += detail::keptOutlinesReused() - reused;
  }
  // A border or shadows alone do not make the box itself a target; it takes a colour, a gradient
  // or an image.
  bool hitTestSelf(Offset p) override { return !_p.d.color.isTransparent() || !_p.d.gradient.isNone() || _p.d.image; }
  bool paintsOnlyChildren() const override { return _p.d.isEmpty(); }
  // What it paints goes under its child (and a border over it); the child's pixels are its own.
  bool passesChildrenThrough() const override { return true; }
  // Rounded, the band across between its corners (the wider of the two ways).
  Rect opaqueRect() const override {
    const Decoration& d = _p.d;
    if (d.color.alpha() != 255 || d.shape != Shape::rectangle) return {};
    const Rect all = Rect::fromOffsetSize({}, size());
    const Radius& r = d.radius;
    const double corner = std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, 0.0});
    if (corner <= 0) return all;
    const Rect across{0, corner, all.width, all.height - 2 * corner},
        down{corner, 0, all.width - 2 * corner, all.height};
    if (across.isEmpty() || down.isEmpty()) return {};
    // For 100 x 40 with corners of 10, the band across is 100 x 20 and the one down is 80 x 40, so
    // the one down is given.
    return across.width * across.height >= down.width * down.height ? across : down;
  }
  // A plain opaque fill: away from its rounded corners it is the same colour everywhere under its
  // children (its border goes over them, where the stage repaints it).
  bool paintsFlatUnder(const Rect& area) const override {
    const Decoration& d = _p.d;
    // An empty decoration paints nothing, so it cannot disturb the flatness of the area.
    if (d.isEmpty()) return true;
    if (d.color.alpha() != 255 || !d.gradient.isNone() || d.image || d.shape != Shape::rectangle) return false;
    // Lets an area that fits exactly pass in spite of rounding in its coordinates.
    constexpr double e = 1e-6;
    auto holds = [&area](const Rect& r) {
      return area.x >= r.x - e && area.y >= r.y - e && area.right() <= r.right() + e && area.bottom() <= r.bottom() + e;
    };
    const Rect all = Rect::fromOffsetSize({}, size());
    const Radius& r = d.radius;
    const double corner = std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, 0.0});
    // A rectangle that stays out of the four corner squares lies wholly in one of these two bands,
    // so testing each in turn is enough.
    return holds({0, corner, all.width, all.height - 2 * corner}) ||
           holds({corner, 0, all.width - 2 * corner, all.height});
  }
  Props _p;
  std::optional<Decoration> _under;  // with the border over the child: what goes under it
  base::Subscription _shadowsAhead;
  // The size for which shadows were last queued, so repeated layouts at that size queue nothing
  // more.
  Size _shadowsFor;
  bool _tinted = false;  // its fill went down with the layer under it
};

}  // namespace

// Lays a box's fill down ahead of its own paint, if the box has a colour and nothing else, and
// answers whether it did. The flag then makes the box's next paint leave the fill out, so a
// translucent colour is not applied twice.
bool detail::tintsOwedLayDown(RenderBox& box, cairo_t* cr, Offset offset) {
  auto* d = dynamic_cast<RenderDecorated*>(&box);
  if (!d || !(d->_p.d == Decoration{.color = d->_p.d.color}) || detail::fillLaidWithRows(d) ||
      !tintOwedLayDown(cr, Rect::fromOffsetSize(offset, d->size()), d->_p.d.color))
    return false;
  d->_tinted = true;
  return true;
}

namespace {

// ---- clips

enum class ClipKind { rect, rrect, oval, path };

// Cuts its children to an outline. Rectangles and rounded rectangles have a quicker way through
// flat rows; the other kinds always paint the children under a cairo clip.
struct RenderClip final : RenderBox {
  struct Props {
    ClipKind kind = ClipKind::rect;
    Radius radius;
    // Compared by pointer, as functions cannot be compared. ClipPath makes a new one on each call,
    // so a rebuilt clip counts as changed and repaints.
    std::shared_ptr<const std::function<Path(Size)>> clipper;
    bool operator==(const Props&) const = default;
  };
  explicit RenderClip(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  // Only adds the outline to the current path; applyClip in paint turns it into the clip.
  void clipPath(cairo_t* cr, Offset offset) const {
    Rect r = Rect::fromOffsetSize(offset, size());
    switch (_p.kind) {
      case ClipKind::rect:
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        break;
      case ClipKind::rrect:
        roundedRectPath(cr, r, _p.radius);
        break;
      case ClipKind::oval:
        cairo_save(cr);
        cairo_translate(cr, r.center().x, r.center().y);
        // Keeps the scale above zero for an empty box, as a scale of zero would leave the context
        // in an error state.
        cairo_scale(cr, std::max(r.width / 2, 1e-6), std::max(r.height / 2, 1e-6));
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        break;
      case ClipKind::path:
        cairo_save(cr);
        cairo_translate(cr, offset.x, offset.y);
        // The function gets the box's size and answers in the box's own coordinates, which is what
        // the translation is for. Without one the path is empty and the clip lets nothing through.
        if (_p.clipper) (*_p.clipper)(size()).addTo(cr);
        cairo_restore(cr);
        break;
    }
  }
  void paint(PaintContext& cx, Offset offset) override {
    cairo_t* cr = cx.cr();
    const auto applyClip = [&] {
      clipPath(cr, offset);
      cairo_clip(cr);
    };
    // When this answers true the children are already painted. The clip is passed as a function,
    // so it can be set at the moment it is needed.
    if ((_p.kind == ClipKind::rect || _p.kind == ClipKind::rrect) &&
        detail::paintFlatRowsFirst(cx, *this, offset, interiorBands(), applyClip))
      return;
    cairo_save(cr);
    applyClip();
    RenderBox::paint(cx, offset);
    cairo_restore(cr);
  }
  // What a rectangle or rounded rectangle clip lets through whole: the bands between its corners.
  std::vector<Rect> interiorBands() const {
    const Radius& r = _p.radius;
    // The largest corner counts for all four, so neither band touches a curve. A plain rectangle
    // has a corner of 0, and both bands are then the whole box.
    const double corner =
        _p.kind == ClipKind::rect ? 0 : std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, 0.0});
    std::vector<Rect> bands;
    for (const Rect& b : {Rect::fromLTRB(0, corner, size().width, size().height - corner),
                          Rect::fromLTRB(corner, 0, size().width - corner, size().height)}) {
      // On 100 x 20 with corners of 10 the band across has no height left and is dropped, while
      // the one down, 80 x 20, stays.
      if (!b.isEmpty()) bands.push_back(b);
    }
    return bands;
  }
  bool clipsChildren() const override { return true; }
  // Its children's pixels go through as they are, but for what the clip cuts away.
  bool passesChildrenThrough() const override { return true; }
  // A rectangle inside the box that the clip is sure to leave whole; an empty one means that
  // nothing can be promised.
  Rect clipInterior() const override {
    const Rect all = Rect::fromOffsetSize({}, size());
    switch (_p.kind) {
      case ClipKind::rect:
        return all;
      case ClipKind::rrect: {
        const Radius& r = _p.radius;
        double corner = std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, 0.0});
        // Even corners never reach past the middle of a side (see roundedRectPath).
        if (r.topLeft == r.topRight && r.topLeft == r.bottomRight && r.topLeft == r.bottomLeft)
          corner = std::min({corner, size().width / 2, size().height / 2});
        // The wider of the two bands between the corners.
        const Rect across = Rect::fromLTRB(0, corner, size().width, size().height - corner);
        const Rect down = Rect::fromLTRB(corner, 0, size().width - corner, size().height);
        // With large corners one band or both can vanish, so each is tested before their areas are
        // compared.
        if (across.isEmpty()) return down.isEmpty() ? Rect{} : down;
        if (down.isEmpty()) return across;
        return across.width * across.height >= down.width * down.height ? across : down;
      }
      case ClipKind::oval: {
        // The largest rectangle in an ellipse has its sides divided by sqrt 2: a box of 100 x 60
        // gives about 70.7 x 42.4.
        const Size inner{size().width / std::numbers::sqrt2, size().height / std::numbers::sqrt2};
        return Rect::fromOffsetSize(all.center() - Offset{inner.width / 2, inner.height / 2}, inner);
      }
      case ClipKind::path:
        // The outline comes from the caller's function, so no part of it is taken for granted.
        return {};
    }
    return {};
  }
  Props _p;
};

// ---- colour filter

struct RenderColorFilter final : RenderBox {
  struct Props {
    ColorFilterOptions o;
    bool operator==(const Props&) const = default;
  };
  explicit RenderColorFilter(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  // Four rows of five: the weights for red, green, blue and alpha, then a constant, one row per
  // output channel. A matrix given in the options wins over the saturation.
  std::array<double, 20> matrix() const {
    if (_p.o.matrix) return *_p.o.matrix;
    const double s = _p.o.saturation;
    const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
    // The three weights add up to 1, so a grey stays the same grey at any saturation. With s = 1
    // this changes nothing and with s = 0 all three channels get the same weighted sum; s = 0.5
    // makes the red row 0.6063, 0.3576, 0.0361.
    return {lr * (1 - s) + s,
            lg * (1 - s),
            lb * (1 - s),
            0,
            0,  //
            lr * (1 - s),
            lg * (1 - s) + s,
            lb * (1 - s),
            0,
            0,  //
            lr * (1 - s),
            lg * (1 - s),
            lb * (1 - s) + s,
            0,
            0,  //
            0,
            0,
            0,
            1,
            0};
  }
  void paint(PaintContext& cx, Offset offset) override {
    // A saturation of 1 leaves colours as they are, so the children are painted straight through,
    // without the two extra surfaces.
    if (!_p.o.matrix && _p.o.saturation == 1) {
      RenderBox::paint(cx, offset);
      return;
    }
    cairo_t* cr = cx.cr();
    // Paint the child into a device-resolution image, filter its pixels, paint it back.
    double x1, y1, x2, y2;
    Rect local = Rect::fromOffsetSize(offset, size());
    cairo_save(cr);
    cairo_rectangle(cr, local.x, local.y, local.width, local.height);
    cairo_clip(cr);
    // Read after the clip is set, so these are the bounds of the visible part of the box, and the
    // image below need not be larger.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The alpha channel keeps the places the child leaves empty transparent, so they do not cover
    // what lies beneath.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    RenderBox::paint(cx, offset);
    cairo_pattern_t* g = cairo_pop_group(cr);
    cairo_surface_t* gs = nullptr;
    cairo_pattern_get_surface(g, &gs);
    const double dpr = cx.devicePixelRatio();
    // Rounded up so that no part of a pixel is lost: 50.2 units at a ratio of 2 need 101 pixels.
    const int w = std::max(1, int(std::ceil((x2 - x1) * dpr))), h = std::max(1, int(std::ceil((y2 - y1) * dpr)));
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* icr = cairo_create(img);
    // Scale first, then move: the image's pixel (0, 0) then stands for the point (x1, y1), and the
    // group lands at device resolution.
    cairo_scale(icr, dpr, dpr);
    cairo_translate(icr, -x1, -y1);
    cairo_set_source(icr, g);
    cairo_paint(icr);
    cairo_destroy(icr);
    filter(img);
    // Undoes that mapping, so the image's pixels fall back on the place they were taken from.
    cairo_translate(cr, x1, y1);
    cairo_scale(cr, 1 / dpr, 1 / dpr);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
    cairo_pattern_destroy(g);
  }
  void filter(cairo_surface_t* img) const {
    // Cairo has to finish its own drawing before the bytes are touched, and has to be told of the
    // change by the mark_dirty at the end.
    cairo_surface_flush(img);
    auto m = matrix();
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    std::uint8_t* data = cairo_image_surface_get_data(img);
    for (int y = 0; y < h; ++y) {
      // Rows are stride bytes apart, which may be more than four times the width, so each row's
      // address is worked out in bytes.
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) {
        std::uint32_t px = row[x];
        double a = px >> 24;
        // A clear pixel has no colour to recover and would mean a division by zero. It stays clear
        // even if the matrix adds a constant.
        if (a == 0) continue;
        // Un-premultiply, apply, premultiply.
        double r = ((px >> 16) & 0xFF) * 255.0 / a, g = ((px >> 8) & 0xFF) * 255.0 / a, b = (px & 0xFF) * 255.0 / a;
        // i is where the channel's row starts in the matrix: 0, 5, 10 or 15. The clamp keeps each
        // result within its 8 bits, so it cannot spill into the next channel.
        auto ch = [&](int i) {
          return std::clamp(m[i] * r + m[i + 1] * g + m[i + 2] * b + m[i + 3] * a + m[i + 4], 0.0, 255.0);
        };
        double nr = ch(0), ng = ch(5), nb = ch(10), na = ch(15);
        // Multiplied by the new alpha, not the old one, as the matrix may change it. A stored red
        // of 128 at alpha 128 is taken as 255 above and goes back to 128 if nothing changed.
        row[x] = (std::uint32_t(na) << 24) | (std::uint32_t(nr * na / 255) << 16) |
                 (std::uint32_t(ng * na / 255) << 8) | std::uint32_t(nb * na / 255);
      }
    }
    cairo_surface_mark_dirty(img);
  }
  Props _p;
};

// Gives its children a layer of their own, so they can be repainted apart from what surrounds
// them.
struct RenderBoundary final : RenderBox {
  struct Props {
    bool operator==(const Props&) const = default;
  };
  explicit RenderBoundary(const Props&) {}
  void setProps(const Props&) {}
  bool isRepaintBoundary() const override { return true; }
  bool layerHoldsOnlyChildren() const override { return true; }
  // Laid out under a zero opacity (a fade in from nothing), its layer is painted in the loop's
  // idle turns as a viewport's layers built ahead are: the frame the fade starts in only lays it.
  void performLayout() override {
    RenderBox::performLayout();
    if (RenderBox* hidden = hiddenBy(); hidden && stage()) stage()->noteLeftUnpainted(*hidden);
  }
  // Finds the nearest box above that is fully transparent, looking no further than the next
  // repaint boundary. The opacity is tested first, so that boundary itself can be the answer.
  RenderBox* hiddenBy() const {
    for (RenderBox* b = parent(); b; b = b->parent()) {
      if (b->layerOpacity() <= 0) return b;
      if (b->isRepaintBoundary()) return nullptr;
    }
    return nullptr;
  }
};

}  // namespace

// Null when the box is of another kind. The pointer leads into the box itself, so it is good only
// while the box lives, and the content follows its props.
const Decoration* detail::decorationOf(const RenderBox& box) {
  const auto* d = dynamic_cast<const RenderDecorated*>(&box);
  return d ? &d->_p.d : nullptr;
}

namespace {

template <typename RO>
Ref single(typename RO::Props p, Ref child) {
  // A null child becomes an empty list, not a list holding a null.
  return make<RenderView<RO>>(std::move(p), child ? Refs{std::move(child)} : Refs{});
}

}  // namespace

Ref DecoratedBox(Decoration decoration, Ref child) { return single<RenderDecorated>({decoration}, std::move(child)); }
Ref ColoredBox(Color color, Ref child) { return DecoratedBox({.color = color}, std::move(child)); }

// Wraps from the inside out: alignment, padding, clip, decoration, size and last the margin. The
// margin therefore lies outside the painted area and outside the given width and height.
Ref Box(BoxOptions o, Ref child) {
  Ref cur = std::move(child);
  if (!cur && !o.alignment && !(o.constraints && o.constraints->isTight()) && !(o.width && o.height)) {
    // A childless box is as big as allowed, and nothing where unbounded.
    cur = LimitedBox({.width = 0, .height = 0}, Expand());
  }
  if (cur && o.alignment) cur = Align({.alignment = *o.alignment}, cur);
  // The border is painted inside the box, so its widths join the padding: 10 of padding and a
  // border of 2 set the child in by 12.
  if (o.padding != Insets{}) cur = Padding(Edges::from(o.padding + o.decoration.border.widths()), cur);
  if (o.clip) {
    // The clip follows the same outline as the decoration, so the child's corners match the fill.
    cur = o.decoration.shape == Shape::circle ? ClipOval(cur) : ClipRRect(o.decoration.radius, cur);
  }
  // Passing clip as borderOver puts the border over the clipped child, which reaches out to the
  // outline and would hide it otherwise.
  if (!o.decoration.isEmpty()) cur = single<RenderDecorated>({o.decoration, o.clip}, std::move(cur));
  Constraints c = o.constraints.value_or(Constraints{});
  // A given width or height tightens the constraints that were passed, or unlimited defaults when
  // there were none.
  if (o.width || o.height) c = c.tighten(o.width, o.height);
  if (o.width || o.height || o.constraints) cur = ConstrainedBox(c, cur);
  if (o.margin != Insets{}) cur = Padding(Edges::from(o.margin), cur);
  // Nothing is left to return when, for example, an alignment was given but no child, decoration,
  // size or margin.
  return cur ? cur : Nothing();
}

Ref ClipRect(Ref child) { return single<RenderClip>({ClipKind::rect}, std::move(child)); }
Ref ClipRRect(Radius radius, Ref child) { return single<RenderClip>({ClipKind::rrect, radius}, std::move(child)); }
Ref ClipOval(Ref child) { return single<RenderClip>({ClipKind::oval}, std::move(child)); }
Ref ClipPath(std::function<Path(Size)> clipper, Ref child) {
  return single<RenderClip>({ClipKind::path, {}, std::make_shared<const std::function<Path(Size)>>(std::move(clipper))},
                            std::move(child));
}
Ref ColorFiltered(ColorFilterOptions o, Ref child) { return single<RenderColorFilter>({o}, std::move(child)); }
Ref RepaintBoundary(Ref child) { return single<RenderBoundary>({}, std::move(child)); }

}  // namespace ui
