#pragma once
// Tweens: a value between `begin` and `end` for t in [0, 1]. Any type with a
// ui::Lerp<T> specialisation (or `+`, `-` and scaling by a double) works.
//
//   ui::Tween<double> scale{1.0, 1.04};
//   auto zoom = scale.animate(ui::curved(controller, ui::Curves::easeOutCubic));

#include <memory>
#include <optional>

#include "ui/animation/animation.h"

namespace ui {

inline double lerpDouble(double a, double b, double t) { return a + (b - a) * t; }

template <typename T>
struct Lerp {
  static T lerp(const T& a, const T& b, double t) { return a + (b - a) * t; }
};

template <typename T>
struct Tween {
  T begin{};
  T end{};

  T transform(double t) const {
    if (t == 0.0) return begin;
    if (t == 1.0) return end;
    return Lerp<T>::lerp(begin, end, t);
  }
  T operator()(double t) const { return transform(t); }

  AnimationRef<T> animate(AnimationRef<double> parent) const;
};

// A tween's value over a parent animation.
template <typename T>
class TweenAnimation final : public DerivedAnimation<T, double> {
 public:
  TweenAnimation(AnimationRef<double> parent, Tween<T> tween)
      : DerivedAnimation<T, double>(std::move(parent)), _tween(std::move(tween)) {}
  T value() const override { return _tween.transform(this->_parent->value()); }

 private:
  Tween<T> _tween;
};

template <typename T>
AnimationRef<T> Tween<T>::animate(AnimationRef<double> parent) const {
  return std::make_shared<TweenAnimation<T>>(std::move(parent), *this);
}

// A curve as a tween of doubles from 0 to 1, for chaining: curveTween(c).animate(parent).
struct CurveTween {
  Curve curve;
  double transform(double t) const { return curve.transform(t); }
  AnimationRef<double> animate(AnimationRef<double> parent) const { return curved(std::move(parent), curve); }
};

}  // namespace ui
