#pragma once
// Views driven by an animation the caller owns (a controller in its state):
// they repaint on every tick without rebuilding the caller.
//
//   ui::FadeTransition(ui::curved(_c, ui::Curves::easeOut), child)
//   ui::AnimatedBuilder(_c, [&](ui::Context&, ui::Ref child) { return ...; }, child)

#include <functional>

#include "base/observe/subscription.h"
#include "ui/animation/animation.h"
#include "ui/layout.h"
#include "ui/view.h"

namespace ui {

using TransitionBuilder = std::function<Ref(Context& cx, const Ref& child)>;

// What the builder views listen to: any animation (kept alive by the view).
struct Listenable {
  std::shared_ptr<const void> owner;
  std::function<base::Subscription(std::function<void()>)> listen;

  // Any animation or controller held by a shared pointer.
  template <typename A>
  static Listenable of(std::shared_ptr<A> a) {
    auto* raw = a.get();
    return {a, [raw](std::function<void()> fn) { return raw->listen(std::move(fn)); }};
  }
};

// Rebuilds builder(cx, child) whenever the animation moves; child itself is not rebuilt.
Ref AnimatedBuilder(Listenable animation, TransitionBuilder builder, Ref child = nullptr);
template <typename A>
Ref AnimatedBuilder(std::shared_ptr<A> animation, TransitionBuilder builder, Ref child = nullptr) {
  return AnimatedBuilder(Listenable::of(std::move(animation)), std::move(builder), std::move(child));
}

Ref FadeTransition(AnimationRef<double> opacity, Ref child);
Ref ScaleTransition(AnimationRef<double> scale, Ref child, Alignment alignment = Alignment::center);
// Moves the child by a fraction of its own size ({-1, 0}: one width to the left).
Ref SlideTransition(AnimationRef<Offset> position, Ref child);
// Reveals the child along an axis: the box is the child's size times the value, clipped.
// axisAlignment -1 keeps the start (top or left) edge in place.
Ref SizeTransition(AnimationRef<double> factor, Ref child, Axis axis = Axis::vertical, double axisAlignment = -1);

// The child painted (and hit) shifted by fraction x its size.
Ref FractionalTranslation(Offset fraction, Ref child);

}  // namespace ui
