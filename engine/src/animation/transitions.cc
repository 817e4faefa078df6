/*
 * Rebuilds or repaints a child as an animation changes. The transitions are thin wrappers over
 * AnimatedBuilder, whose state listens to the animation and calls setState on each notice; the
 * next build runs the builder, which reads the current value and wraps the child in an effect. The
 * child is made once by the caller and handed through unchanged. FractionalTranslation ends in a
 * render box that moves its child at paint time without a new layout.
 */
#include "ui/animation/transitions.h"

#include <algorithm>

#include "ui/decoration.h"
#include "ui/render_view.h"

namespace ui {

namespace {

class AnimatedBuilderView final : public StatefulView {
 public:
  AnimatedBuilderView(Listenable a, TransitionBuilder b, Ref child)
      : animation(std::move(a)), builder(std::move(b)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  Listenable animation;
  TransitionBuilder builder;
  Ref child;
};

class AnimatedBuilderState final : public State<AnimatedBuilderView> {
 public:
  void initState() override { subscribe(); }
  void didUpdateView(const AnimatedBuilderView& old) override {
    // A new view with the same owner keeps its subscription. A changed builder or child needs no
    // step here, as build reads both from the current view.
    if (old.animation.owner != view().animation.owner) subscribe();
  }
  // The listener captures this, so the subscription must not outlive the state.
  void dispose() override { _sub.reset(); }
  Ref build(Context& cx) override { return view().builder(cx, view().child); }

 private:
  void subscribe() {
    // Dropping the old subscription first also leaves none behind when the new animation has no
    // listen function.
    _sub.reset();
    if (view().animation.listen) _sub = view().animation.listen([this] { setState(); });
  }
  base::Subscription _sub;
};

std::unique_ptr<StateBase> AnimatedBuilderView::createState() const { return std::make_unique<AnimatedBuilderState>(); }

struct RenderFractionalTranslation final : RenderBox {
  struct Props {
    Offset fraction;
    bool operator==(const Props&) const = default;
  };
  explicit RenderFractionalTranslation(const Props& p) : _p(p) {}
  bool paintsOnlyChildren() const override { return true; }
  void setProps(const Props& p) {
    // The fraction does not enter into layout, so a repaint is enough, and equal props cost
    // nothing.
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  // Needs the size from layout. A fraction of {0.5, 0} on a 200 by 50 box shifts by {100, 0}.
  // Painting, the paint transform and hit testing must all use this same shift, or touches would
  // miss what is seen.
  Offset shift() const { return {_p.fraction.x * size().width, _p.fraction.y * size().height}; }
  void performLayout() override { layoutChildAndTakeSize(constraints()); }
  void paint(PaintContext& cx, Offset offset) override {
    if (child()) cx.paintChild(*child(), offset + shift());
  }
  void applyPaintTransform(const RenderBox& c, cairo_matrix_t& m) const override {
    RenderBox::applyPaintTransform(c, m);
    // Cairo applies this translation before what the matrix already holds, so a child's point is
    // shifted first and then placed by the base transform.
    cairo_matrix_translate(&m, shift().x, shift().y);
  }
  // The point moves the opposite way to the child: with a shift of {100, 0}, a hit at {130, 10}
  // reaches the child as {30, 10}.
  bool hitTestChildren(HitTestResult& r, Offset p) override { return child() && child()->hitTest(r, p - shift()); }
  Props _p;
};

}  // namespace

Ref AnimatedBuilder(Listenable animation, TransitionBuilder builder, Ref child) {
  return make<AnimatedBuilderView>(std::move(animation), std::move(builder), std::move(child));
}

Ref FadeTransition(AnimationRef<double> opacity, Ref child) {
  auto* a = opacity.get();
  return AnimatedBuilder(
      opacity, [a](Context&, const Ref& c) { return Opacity(a->value(), c); }, std::move(child));
}

Ref ScaleTransition(AnimationRef<double> scale, Ref child, Alignment alignment) {
  auto* a = scale.get();
  return AnimatedBuilder(
      scale,
      [a, alignment](Context&, const Ref& c) { return Transform({.scale = a->value(), .alignment = alignment}, c); },
      std::move(child));
}

Ref SlideTransition(AnimationRef<Offset> position, Ref child) {
  auto* a = position.get();
  return AnimatedBuilder(
      position, [a](Context&, const Ref& c) { return FractionalTranslation(a->value(), c); }, std::move(child));
}

Ref SizeTransition(AnimationRef<double> factor, Ref child, Axis axis, double axisAlignment) {
  auto* a = factor.get();
  return AnimatedBuilder(
      factor,
      [a, axis, axisAlignment](Context&, const Ref& c) {
        // An animation value may dip below zero, for instance on an overshooting curve, and a
        // negative size factor makes no sense.
        const double v = std::max(0.0, a->value());
        AlignOptions o;
        if (axis == Axis::vertical) {
          o.alignment = {-1, axisAlignment};
          o.heightFactor = v;
        } else {
          o.alignment = {axisAlignment, -1};
          o.widthFactor = v;
        }
        // The clip hides the part of the child that reaches outside the shrunken box.
        return ClipRect(Align(o, c));
      },
      std::move(child));
}

Ref FractionalTranslation(Offset fraction, Ref child) {
  return make<RenderView<RenderFractionalTranslation>>(RenderFractionalTranslation::Props{fraction},
                                                       Refs{std::move(child)});
}

}  // namespace ui
