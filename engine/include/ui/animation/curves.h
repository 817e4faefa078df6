#pragma once
// Easing curves: maps of [0, 1] onto [0, 1] (some overshoot in between) with
// 0 -> 0 and 1 -> 1. A Curve is a cheap shared value.
//
//   double v = ui::Curves::easeOutCubic(0.5);
//   ui::Curve staged = ui::Interval(0.2, 0.8, ui::Curves::easeOut);

#include <functional>
#include <memory>

namespace ui {

class Curve {
 public:
  using Fn = std::function<double(double)>;

  // The linear curve.
  Curve();
  explicit Curve(Fn fn);

  // The curve's value at t; t is clamped to [0, 1] and the ends are exact.
  double transform(double t) const;
  double operator()(double t) const { return transform(t); }

  // The curve mirrored in time and value: 1 - f(1 - t), for running a curve backwards.
  Curve flipped() const;

  bool operator==(const Curve& o) const { return _fn == o._fn; }

 private:
  std::shared_ptr<const Fn> _fn;
};

// A cubic Bezier from (0, 0) to (1, 1) with the control points (a, b) and (c, d),
// as CSS timing functions are written.
Curve Cubic(double a, double b, double c, double d);

// 0 before `begin`, 1 after `end`, and `curve` stretched over [begin, end] in between.
Curve Interval(double begin, double end, const Curve& curve = Curve());

// 0 until t reaches `threshold`, then 1.
Curve Threshold(double threshold);

namespace Curves {
extern const Curve linear;
extern const Curve ease;
extern const Curve easeIn;
extern const Curve easeOut;
extern const Curve easeInOut;
extern const Curve easeInQuad;
extern const Curve easeOutQuad;
extern const Curve easeInOutQuad;
extern const Curve easeInCubic;
extern const Curve easeOutCubic;
extern const Curve easeInOutCubic;
extern const Curve easeInQuart;
extern const Curve easeOutQuart;
extern const Curve easeInExpo;
extern const Curve easeOutExpo;
extern const Curve easeInBack;
extern const Curve easeOutBack;
extern const Curve fastOutSlowIn;
extern const Curve linearToEaseOut;
extern const Curve decelerate;
// Material motion: the emphasized easing and its accelerate and decelerate halves.
extern const Curve emphasized;
extern const Curve emphasizedDecelerate;
extern const Curve emphasizedAccelerate;
}  // namespace Curves

}  // namespace ui
