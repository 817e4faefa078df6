// Single-child layout boxes: padding, align, sizes, fractions, aspect ratio, offstage, fitting,
// intrinsic sizes, whole pixels, transforms and opacity.
#include <cmath>

#include "ui/layout.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/semantic_opacity.h"
#include "ui/whole_pixels.h"

namespace ui {

namespace {

// ---- padding

struct RenderPadding final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    Insets insets;
    bool operator==(const Props&) const = default;
  };
  explicit RenderPadding(const Props& p) : _p(p) {}
  // It paints nothing of its own: new insets move or resize the child, which damages its places.
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsRelayout();
  }
  // The child is laid out in what the insets leave, and the box adds them back: with 8 on each
  // side and at most 100 wide, the child may take 84, and a child 50 wide makes a box of 66. The
  // parent's constraints are applied last and can override that sum.
  void performLayout() override {
    const Insets& i = _p.insets;
    if (RenderBox* c = child()) {
      c->layout(constraints().deflate(i));
      positionChild(*c, {i.left, i.top});
      setSize(constraints().constrain({c->size().width + i.horizontal(), c->size().height + i.vertical()}));
    } else {
      setSize(constraints().constrain({i.horizontal(), i.vertical()}));
    }
  }
  // The insets of the asked axis are added to the answer, while those of the other axis come off
  // the extent the child is asked about. The max stops that extent from going negative: a height
  // of 10 with 16 of vertical insets asks about 0.
  double minIntrinsicWidth(double h) const override {
    return _p.insets.horizontal() + RenderBox::minIntrinsicWidth(std::max(0.0, h - _p.insets.vertical()));
  }
  double maxIntrinsicWidth(double h) const override {
    return _p.insets.horizontal() + RenderBox::maxIntrinsicWidth(std::max(0.0, h - _p.insets.vertical()));
  }
  double minIntrinsicHeight(double w) const override {
    return _p.insets.vertical() + RenderBox::minIntrinsicHeight(std::max(0.0, w - _p.insets.horizontal()));
  }
  double maxIntrinsicHeight(double w) const override {
    return _p.insets.vertical() + RenderBox::maxIntrinsicHeight(std::max(0.0, w - _p.insets.horizontal()));
  }
  Props _p;
};

// ---- align

struct RenderAlign final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  using Props = AlignOptions;
  explicit RenderAlign(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (_p.alignment == p.alignment && _p.widthFactor == p.widthFactor && _p.heightFactor == p.heightFactor) return;
    _p = p;
    markNeedsLayout();
  }
  void performLayout() override {
    const Constraints& c = constraints();
    // An axis shrinks to the child when it has a factor or when it is unbounded and there is
    // nothing to fill. Otherwise the box asks for infinity, which constrain cuts down to the
    // maximum.
    const bool shrinkW = _p.widthFactor || !c.hasBoundedWidth();
    const bool shrinkH = _p.heightFactor || !c.hasBoundedHeight();
    RenderBox* ch = child();
    if (!ch) {
      setSize(c.constrain({shrinkW ? 0 : kInfinity, shrinkH ? 0 : kInfinity}));
      return;
    }
    // Loosened so the child may be smaller than the box; under a tight minimum there would be no
    // room left to align it in.
    ch->layout(c.loosen());
    Size cs = ch->size();
    // A child 40 wide with a factor of 1.5 gives 60. An unbounded axis without a factor uses 1 and
    // takes the child's own size.
    setSize(c.constrain({shrinkW ? cs.width * _p.widthFactor.value_or(1) : kInfinity,
                         shrinkH ? cs.height * _p.heightFactor.value_or(1) : kInfinity}));
    // Has to follow setSize, since the offset depends on the final size.
    positionChild(*ch, _p.alignment.inscribe(size(), cs));
  }
  Props _p;
};

// ---- constrained boxes

struct RenderConstrained final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    Constraints extra;
    bool operator==(const Props&) const = default;
  };
  explicit RenderConstrained(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    const Constraints c = constraints().enforce(_p.extra);
    if (RenderBox* ch = child()) {
      ch->layout(c);
      positionChild(*ch, {});
      // Constrained with the combined limits, the same ones the child was given, so the box and
      // its child agree on the size.
      setSize(c.constrain(ch->size()));
    } else {
      setSize(c.constrain({0, 0}));
    }
  }
  double minIntrinsicWidth(double h) const override { return clampW(RenderBox::minIntrinsicWidth(h)); }
  double maxIntrinsicWidth(double h) const override { return clampW(RenderBox::maxIntrinsicWidth(h)); }
  double minIntrinsicHeight(double w) const override { return clampH(RenderBox::minIntrinsicHeight(w)); }
  double maxIntrinsicHeight(double w) const override { return clampH(RenderBox::maxIntrinsicHeight(w)); }
  // A tight width is the answer whatever the child says. Otherwise the child's figure is held to
  // the range: 30 with a minimum of 50 reports 50.
  double clampW(double v) const {
    return _p.extra.hasTightWidth() ? _p.extra.minWidth : std::clamp(v, _p.extra.minWidth, _p.extra.maxWidth);
  }
  double clampH(double v) const {
    return _p.extra.hasTightHeight() ? _p.extra.minHeight : std::clamp(v, _p.extra.minHeight, _p.extra.maxHeight);
  }
  Props _p;
};

// Limits only an axis that the parent leaves unbounded. With a maxWidth of 200, a parent bound of
// 300 stays 300, while an infinite one becomes 200.
struct RenderLimited final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    double maxWidth = kInfinity, maxHeight = kInfinity;
    bool operator==(const Props&) const = default;
  };
  explicit RenderLimited(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    Constraints c = constraints();
    // Going through constrainWidth keeps the new maximum from falling below the minimum: a limit
    // of 50 under a minWidth of 80 gives 80.
    if (!c.hasBoundedWidth()) c.maxWidth = c.constrainWidth(_p.maxWidth);
    if (!c.hasBoundedHeight()) c.maxHeight = c.constrainHeight(_p.maxHeight);
    if (RenderBox* ch = child()) {
      ch->layout(c);
      positionChild(*ch, {});
      setSize(constraints().constrain(ch->size()));
    } else {
      // Without a child the box fills its limits, but only if both are finite; one infinite axis
      // drops both to the smallest size allowed.
      setSize(constraints().constrain(c.biggest().width < kInfinity && c.biggest().height < kInfinity ? c.biggest()
                                                                                                      : Size{0, 0}));
    }
  }
  Props _p;
};

// Gives the child a fixed share of the parent's maximum on each axis that has both a factor and a
// bound: 0.5 of 300 is exactly 150. On another axis the child gets the parent's constraints
// unchanged.
struct RenderFraction final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    std::optional<double> widthFactor, heightFactor;
    Alignment alignment;
    bool operator==(const Props&) const = default;
  };
  explicit RenderFraction(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    Constraints c = constraints();
    Constraints inner = c;
    if (_p.widthFactor && c.hasBoundedWidth()) inner.minWidth = inner.maxWidth = c.maxWidth * *_p.widthFactor;
    if (_p.heightFactor && c.hasBoundedHeight()) inner.minHeight = inner.maxHeight = c.maxHeight * *_p.heightFactor;
    if (RenderBox* ch = child()) {
      ch->layout(inner);
      // The box itself stays within the parent's constraints, so with a factor of 1.5 and a
      // maximum of 200 the child is 300 wide in a box of 200, and the alignment decides which side
      // it overflows.
      setSize(c.constrain(ch->size()));
      positionChild(*ch, _p.alignment.inscribe(size(), ch->size()));
    } else {
      setSize(c.constrain(inner.smallest()));
    }
  }
  Props _p;
};

struct RenderAspect final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    double ratio = 1;
    bool operator==(const Props&) const = default;
  };
  explicit RenderAspect(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  // Starts from the full width, or from the full height if the width is unbounded, then corrects
  // for each limit in turn and works out the other side again. A ratio of 2 within 300 by 100
  // starts as 300 by 150, is too tall, and ends as 200 by 100.
  Size sizeFor(const Constraints& c) const {
    // Tight constraints leave no choice, so the ratio gives way.
    if (c.isTight()) return c.smallest();
    const double r = _p.ratio > 0 ? _p.ratio : 1;
    double w = c.maxWidth, h;
    if (std::isfinite(w)) {
      h = w / r;
    } else {
      h = c.maxHeight;
      w = h * r;
    }
    if (w > c.maxWidth) w = c.maxWidth, h = w / r;
    if (h > c.maxHeight) h = c.maxHeight, w = h * r;
    if (w < c.minWidth) w = c.minWidth, h = w / r;
    if (h < c.minHeight) h = c.minHeight, w = h * r;
    // With both axes unbounded there is no finite side to start from.
    if (!std::isfinite(w) || !std::isfinite(h)) return c.smallest();
    // When the limits contradict the ratio, a later correction may have broken an earlier one; the
    // constraints win here.
    return c.constrain({w, h});
  }
  void performLayout() override {
    setSize(sizeFor(constraints()));
    if (RenderBox* ch = child()) {
      // The child has no say in the size and is made to fill the box exactly.
      ch->layout(Constraints::tight(size()));
      positionChild(*ch, {});
    }
  }
  // The four intrinsic sizes come from the ratio alone, without asking the child: at a ratio of 2,
  // a width of 100 gives a height of 50. An infinite extent gives 0, as nothing can be derived
  // from it.
  double minIntrinsicHeight(double w) const override { return std::isfinite(w) ? w / _p.ratio : 0; }
  double maxIntrinsicHeight(double w) const override { return std::isfinite(w) ? w / _p.ratio : 0; }
  double minIntrinsicWidth(double h) const override { return std::isfinite(h) ? h * _p.ratio : 0; }
  double maxIntrinsicWidth(double h) const override { return std::isfinite(h) ? h * _p.ratio : 0; }
  Props _p;
};

// ---- offstage and visibility

struct RenderOffstage final : RenderBox {
  struct Props {
    bool hidden = false;
    // Matters only while hidden: the box then keeps the room the child would take instead of
    // shrinking to the smallest size.
    bool keepSize = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderOffstage(const Props& p) : _p(p) {}
  bool paintsOnlyChildren() const override { return !_p.hidden; }
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    RenderBox* ch = child();
    if (ch) {
      // A hidden child is still laid out. Its size goes unused unless the room is kept, so the
      // minimums are lifted for it.
      ch->layout(_p.hidden && !_p.keepSize ? constraints().loosen() : constraints());
      positionChild(*ch, {});
    }
    if (_p.hidden && !_p.keepSize) {
      setSize(constraints().smallest());
    } else {
      setSize(ch ? constraints().constrain(ch->size()) : constraints().smallest());
    }
  }
  // While hidden, the child is left out of painting, paint bounds, hit testing, semantics and the
  // baseline, each through its own override. A change to what hidden means has to touch all of
  // them.
  void paint(PaintContext& cx, Offset offset) override {
    if (!_p.hidden) RenderBox::paint(cx, offset);
  }
  Rect paintBounds() const override { return _p.hidden ? Rect{} : RenderBox::paintBounds(); }
  bool clipsChildren() const override { return _p.hidden; }
  bool hitTest(HitTestResult& r, Offset p) override { return _p.hidden ? false : RenderBox::hitTest(r, p); }
  bool childHasSemantics(const RenderBox&) const override { return !_p.hidden; }
  std::optional<double> baseline() const override { return _p.hidden ? std::nullopt : RenderBox::baseline(); }
  double minIntrinsicWidth(double h) const override { return hiddenNoSize() ? 0 : RenderBox::minIntrinsicWidth(h); }
  double maxIntrinsicWidth(double h) const override { return hiddenNoSize() ? 0 : RenderBox::maxIntrinsicWidth(h); }
  double minIntrinsicHeight(double w) const override { return hiddenNoSize() ? 0 : RenderBox::minIntrinsicHeight(w); }
  double maxIntrinsicHeight(double w) const override { return hiddenNoSize() ? 0 : RenderBox::maxIntrinsicHeight(w); }
  // Used by the intrinsic sizes, so that a parent measuring this box reserves no room that layout
  // would not take.
  bool hiddenNoSize() const { return _p.hidden && !_p.keepSize; }
  Props _p;
};

// ---- fitted box

struct RenderFitted final : RenderBox {
  using Props = FittedOptions;
  explicit RenderFitted(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (_p.fit == p.fit && _p.alignment == p.alignment) return;
    _p = p;
    markNeedsLayout();
  }
  void performLayout() override {
    RenderBox* ch = child();
    if (!ch) {
      setSize(constraints().smallest());
      return;
    }
    // No limits at all, so the child takes its natural size; the fitting is done afterwards by
    // scaling, not by layout.
    ch->layout(Constraints{});
    Size cs = ch->size();
    // An empty child has no proportions to keep.
    setSize(cs.isEmpty() ? constraints().smallest() : constraints().constrainWithAspect(cs));
    FittedSizes f = applyBoxFit(_p.fit, cs, size());
    // The scale is the destination over the source. A child of 200 by 100 contained in 100 by 100
    // has a destination of 100 by 50, so both scales are 0.5. A child with no width keeps a scale
    // of 1 instead of dividing by zero.
    _sx = cs.width > 0 ? f.destination.width / f.source.width : 1;
    _sy = cs.height > 0 ? f.destination.height / f.source.height : 1;
    Offset dst = _p.alignment.inscribe(size(), f.destination);
    Offset src = _p.alignment.inscribe(cs, f.source);
    // Where the child's own corner lands once the source sits on the destination. When 200 by 100
    // covers 100 by 100 with centered alignment, the source starts at x 50 and the scale is 1, so
    // the origin is at -50.
    _origin = {dst.x - src.x * _sx, dst.y - src.y * _sy};
    positionChild(*ch, {});
  }
  // Must stay the same translate and scale as in paint, or positions mapped through the child
  // would not match where it is drawn.
  void applyPaintTransform(const RenderBox& c, cairo_matrix_t& m) const override {
    cairo_matrix_translate(&m, _origin.x, _origin.y);
    cairo_matrix_scale(&m, _sx, _sy);
  }
  bool clipsChildren() const override { return true; }
  void paint(PaintContext& cx, Offset offset) override {
    RenderBox* ch = child();
    // An empty box returns before cairo_scale, because a zero scale would leave the cairo context
    // in an error state.
    if (!ch || size().isEmpty()) return;
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
    // Fits such as cover draw the whole child, and the parts outside the source reach past the
    // box.
    cairo_clip(cr);
    cairo_translate(cr, offset.x + _origin.x, offset.y + _origin.y);
    cairo_scale(cr, _sx, _sy);
    cx.paintChild(*ch, {});
    cairo_restore(cr);
  }
  Props _p;
  double _sx = 1, _sy = 1;
  Offset _origin;
};

// ---- intrinsic sizes

struct RenderIntrinsic final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    Axis axis = Axis::vertical;
    bool operator==(const Props&) const = default;
  };
  explicit RenderIntrinsic(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  // Asks the child for its preferred extent on one axis, then lays it out with exactly that. A
  // tight axis skips the question, which would walk the subtree for an answer that could change
  // nothing.
  void performLayout() override {
    RenderBox* ch = child();
    if (!ch) {
      setSize(constraints().smallest());
      return;
    }
    Constraints c = constraints();
    if (_p.axis == Axis::vertical && !c.hasTightHeight()) {
      double h = ch->maxIntrinsicHeight(c.maxWidth);
      // The wish is held to the parent's range: a child that wants 500 under a maximum of 300 is
      // fixed at 300.
      c = c.tighten(std::nullopt, c.constrainHeight(h));
    } else if (_p.axis == Axis::horizontal && !c.hasTightWidth()) {
      double w = ch->maxIntrinsicWidth(c.maxHeight);
      c = c.tighten(c.constrainWidth(w), std::nullopt);
    }
    ch->layout(c);
    positionChild(*ch, {});
    setSize(constraints().constrain(ch->size()));
  }
  Props _p;
};

// ---- transform

struct RenderTransform final : RenderBox {
  struct Props {
    double sx = 1, sy = 1, rotation = 0;
    Offset translate;
    Alignment alignment;
    bool operator==(const Props&) const = default;
  };
  explicit RenderTransform(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    // Only paint is marked: the transform does not enter into layout, so neighbours stay where
    // they are when the child is scaled or turned.
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  // At rest (a dialog's entrance done) it paints its child as it lies.
  bool paintsOnlyChildren() const override {
    return _p.sx == 1 && _p.sy == 1 && _p.rotation == 0 && _p.translate == Offset{};
  }
  bool paintsNoPixels() const override { return true; }
  // Cairo applies the last call to a point first: the alignment point goes to the origin, then
  // come scale and rotation, then the way back plus the translation. For a box of 100 by 100
  // turned about its center at scale 2, the corner (0, 0) lands at (-50, -50).
  cairo_matrix_t matrix() const {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    Offset o = _p.alignment.within(size());
    cairo_matrix_translate(&m, _p.translate.x + o.x, _p.translate.y + o.y);
    cairo_matrix_rotate(&m, _p.rotation);
    cairo_matrix_scale(&m, _p.sx, _p.sy);
    cairo_matrix_translate(&m, -o.x, -o.y);
    return m;
  }
  void applyPaintTransform(const RenderBox& c, cairo_matrix_t& m) const override {
    cairo_matrix_t t = matrix();
    cairo_matrix_t out;
    // The order of the operands matters: this box's own matrix acts on a point first, then the one
    // passed in.
    cairo_matrix_multiply(&out, &t, &m);
    m = out;
  }
  void paint(PaintContext& cx, Offset offset) override {
    RenderBox* ch = child();
    // A zero scale cannot be inverted, and cairo would put the whole context into an error state;
    // nothing would be visible anyway.
    if (!ch || _p.sx == 0 || _p.sy == 0) return;
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_translate(cr, offset.x, offset.y);
    cairo_matrix_t t = matrix();
    cairo_transform(cr, &t);
    cx.paintChild(*ch, {});
    cairo_restore(cr);
  }
  Props _p;
};

// ---- opacity

struct RenderOpacity final : RenderBox {
  struct Props {
    double opacity = 1;
    bool keepSemantics = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderOpacity(const Props& p) : _p(p) {}
  // Unfaded it paints only its children; hidden, nothing at all.
  bool paintsOnlyChildren() const override { return _p.opacity >= 1 || _p.opacity <= 0; }
  // While it fades, the child lives in a layer: a new opacity lays the same pixels down again.
  static bool fading(double opacity) { return opacity > 0 && opacity < 1; }
  // The boundary exists only strictly between 0 and 1. At either end there is no layer, as the
  // child is painted directly or not at all.
  bool isRepaintBoundary() const override { return fading(_p.opacity); }
  double layerOpacity() const override { return _p.opacity; }
  bool layerHoldsOnlyChildren() const override { return true; }
  void setProps(const Props& p) {
    const bool wasFading = fading(_p.opacity);
    if (!assignChanged(_p, p)) return;
    // From 0.3 to 0.6 only the composite changes. Semantics can be skipped even if keepSemantics
    // changed, because an opacity above 0 already lets the child be read.
    if (wasFading && fading(_p.opacity)) {
      markNeedsComposite();
      return;
    }
    // One end of the change is now outside the fade, so the child may have become readable or
    // stopped being so.
    markNeedsSemanticsUpdate();
    // From 0.5 to 1 the child is painted without a layer again, so the old one is let go before
    // the repaint.
    if (wasFading) releaseLayer();
    markNeedsPaint();
  }
  // Nothing that cannot be seen is read.
  bool childHasSemantics(const RenderBox&) const override { return _p.opacity > 0 || _p.keepSemantics; }
  void paint(PaintContext& cx, Offset offset) override {
    // Faded in its layer's composite.
    if (RenderBox* ch = child(); ch && _p.opacity > 0) cx.paintChild(*ch, offset);
  }
  // Only a fully hidden child stops taking hits; at 0.01 it still does.
  bool hitTest(HitTestResult& r, Offset p) override { return _p.opacity <= 0 ? false : RenderBox::hitTest(r, p); }
  Props _p;
};

// Reports itself as hit wherever it is asked, so the gaps its child leaves empty count as part of
// it.
struct RenderHitBox final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    bool operator==(const Props&) const = default;
  };
  explicit RenderHitBox(const Props&) {}
  void setProps(const Props&) {}
  bool hitTestSelf(Offset) override { return true; }
};

// While ignoring, neither the child nor this box is hit, and the search can go on to what lies
// behind.
struct RenderIgnorePointer final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    bool ignoring = true;
    bool operator==(const Props&) const = default;
  };
  explicit RenderIgnorePointer(const Props& p) : _p(p) {}
  // No layout or paint is marked, because the flag is read only at the next hit test.
  void setProps(const Props& p) { _p = p; }
  bool hitTest(HitTestResult& result, Offset position) override {
    return !_p.ignoring && RenderBox::hitTest(result, position);
  }
  Props _p;
};

// ---- whole pixels

struct RenderWholePixels final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
  struct Props {
    double devicePixelRatio = 1;
    bool operator==(const Props&) const = default;
  };
  explicit RenderWholePixels(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  // Rounds up to a whole device pixel: at a ratio of 1.5, 10.2 is 15.3 device pixels, becomes 16,
  // and comes back as about 10.67. The small subtraction keeps rounding noise just above a whole
  // number from adding a pixel. An infinite value passes through, and a ratio of 0 or less counts
  // as 1.
  double up(double v) const {
    const double dpr = _p.devicePixelRatio > 0 ? _p.devicePixelRatio : 1;
    return std::isfinite(v) ? std::ceil(v * dpr - 1e-6) / dpr : v;
  }
  void performLayout() override {
    RenderBox* c = child();
    if (!c) return setSize(constraints().smallest());
    c->layout(constraints());
    positionChild(*c, {0, 0});
    // The parent has the last word, so under a tight fractional size the box stays fractional.
    setSize(constraints().constrain({up(c->size().width), up(c->size().height)}));
  }
  Props _p;
};

// Wraps a box type and its props in a view. A null child becomes an empty list, not a list holding
// a null.
template <typename RO>
Ref single(typename RO::Props p, Ref child) {
  return make<RenderView<RO>>(std::move(p), child ? Refs{std::move(child)} : Refs{});
}

}  // namespace

// Works out which part of the content is shown, the source, and the area it fills, the
// destination; dividing one by the other gives the scale. An empty input returns early, which also
// keeps the ratios below from dividing by zero.
FittedSizes applyBoxFit(BoxFit fit, Size in, Size out) {
  if (in.isEmpty() || out.isEmpty()) return {};
  Size src = in, dst = out;
  switch (fit) {
    case BoxFit::fill:
      break;
    case BoxFit::contain:
      // The whole content stays visible and the destination shrinks: 200 by 100 in 100 by 100
      // becomes 100 by 50.
      dst = out.width / out.height > in.width / in.height ? Size{in.width * out.height / in.height, out.height}
                                                          : Size{out.width, in.height * out.width / in.width};
      break;
    case BoxFit::cover:
      // The destination stays full and the source is cropped: 200 by 100 over 100 by 100 shows a
      // part of 100 by 100.
      src = out.width / out.height > in.width / in.height ? Size{in.width, in.width * out.height / out.width}
                                                          : Size{in.height * out.width / out.height, in.height};
      break;
    case BoxFit::fitWidth:
      // The output is relatively wider, so filling the width overflows the height and the source
      // is cropped: 100 by 100 into 200 by 100 shows a part 100 by 50. Otherwise the content fits
      // and the destination gets shorter.
      if (out.width / out.height > in.width / in.height) {
        src = {in.width, in.width * out.height / out.width};
      } else {
        dst = {out.width, in.height * out.width / in.width};
      }
      break;
    case BoxFit::fitHeight:
      // The reverse of fitWidth: here a relatively wider output leaves room at the sides, and 100
      // by 100 into 200 by 100 stays 100 by 100.
      if (out.width / out.height > in.width / in.height) {
        dst = {in.width * out.height / in.height, out.height};
      } else {
        src = {in.height * out.width / out.height, in.height};
      }
      break;
    case BoxFit::none:
      // Source and destination are equal, so the scale is 1 and whatever does not fit is cropped.
      src = {std::min(in.width, out.width), std::min(in.height, out.height)};
      dst = src;
      break;
    case BoxFit::scaleDown: {
      FittedSizes c = applyBoxFit(BoxFit::contain, in, out);
      // Contain would enlarge 50 by 50 to fill 100 by 100; this puts it back to 50 by 50.
      // Comparing widths is enough because contain keeps the proportions.
      if (c.destination.width > in.width) c.destination = in;
      return c;
    }
  }
  return {src, dst};
}

Ref Padding(Edges edges, Ref child) { return single<RenderPadding>({edges.insets()}, std::move(child)); }
Ref Align(AlignOptions o, Ref child) { return single<RenderAlign>(o, std::move(child)); }
Ref Center(Ref child) { return Align({}, std::move(child)); }
Ref Sized(SizedOptions o, Ref child) {
  return single<RenderConstrained>({Constraints::tightFor(o.width, o.height)}, std::move(child));
}
Ref Expand(Ref child) {
  return single<RenderConstrained>({Constraints::tightFor(kInfinity, kInfinity)}, std::move(child));
}
Ref ConstrainedBox(Constraints extra, Ref child) { return single<RenderConstrained>({extra}, std::move(child)); }
Ref LimitedBox(SizedOptions max, Ref child) {
  return single<RenderLimited>({max.width.value_or(kInfinity), max.height.value_or(kInfinity)}, std::move(child));
}
Ref FractionallySized(FractionOptions o, Ref child) {
  return single<RenderFraction>({o.widthFactor, o.heightFactor, o.alignment}, std::move(child));
}
Ref AspectRatio(double ratio, Ref child) { return single<RenderAspect>({ratio}, std::move(child)); }
Ref Offstage(bool offstage, Ref child) { return single<RenderOffstage>({offstage, false}, std::move(child)); }
// Uses the same box as Offstage, which never keeps the room; here maintainSize decides that.
Ref Visibility(VisibilityOptions o, Ref child) {
  return single<RenderOffstage>({!o.visible, o.maintainSize}, std::move(child));
}
Ref FittedBox(FittedOptions o, Ref child) { return single<RenderFitted>(o, std::move(child)); }
Ref IntrinsicHeight(Ref child) { return single<RenderIntrinsic>({Axis::vertical}, std::move(child)); }
Ref IntrinsicWidth(Ref child) { return single<RenderIntrinsic>({Axis::horizontal}, std::move(child)); }
Ref Transform(TransformOptions o, Ref child) {
  // A scale given for one axis replaces the common one there: scale 2 with scaleX 1 stretches only
  // the height.
  return single<RenderTransform>(
      {o.scaleX.value_or(o.scale), o.scaleY.value_or(o.scale), o.rotation, o.translate, o.alignment}, std::move(child));
}
Ref Opacity(double opacity, Ref child) {
  // Clamped, so an animation that overshoots to 1.2 counts as 1 and needs no layer.
  return single<RenderOpacity>({std::clamp(opacity, 0.0, 1.0)}, std::move(child));
}
Ref OpacityKeepingSemantics(double opacity, Ref child) {
  return single<RenderOpacity>({std::clamp(opacity, 0.0, 1.0), true}, std::move(child));
}
Ref WholePixels(Ref child) {
  // A builder, so the pixel ratio is read from the context at build time. The child is copied into
  // the box and not moved, since the builder may run again.
  return Builder([child = std::move(child)](Context& cx) {
    return single<RenderWholePixels>({MediaQuery::of(cx).devicePixelRatio}, child);
  });
}
Ref HitBox(Ref child) { return single<RenderHitBox>({}, std::move(child)); }
Ref IgnorePointer(Ref child, bool ignoring) { return single<RenderIgnorePointer>({ignoring}, std::move(child)); }

}  // namespace ui
