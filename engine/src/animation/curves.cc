/*
 * Maps progress from 0 to 1 onto eased progress. A Curve wraps a function, and transform pins both
 * ends before calling it, so the factories supply only the part between. Cubic solves its Bezier
 * numerically on every call, while Interval, flipped and threePointCubic wrap other curves and
 * rescale what goes in or comes out.
 */
#include "ui/animation/curves.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// x(s) or y(s) of a Bezier from 0 to 1 with the inner control values p1 and p2.
double bezier(double p1, double p2, double s) {
  const double u = 1 - s;
  return 3 * p1 * u * u * s + 3 * p2 * u * s * s + s * s * s;
}

// Derivative of bezier with respect to s, the divisor of cubicAt's Newton step.
double bezierSlope(double p1, double p2, double s) {
  const double u = 1 - s;
  return 3 * p1 * u * u + 6 * (p2 - p1) * u * s + 3 * (1 - p2) * s * s;
}

// Inner control points are (a, b) and (c, d): a and c serve to find the s whose x matches, then b
// and d give y there.
double cubicAt(double a, double b, double c, double d, double x) {
  // Newton first (fast near smooth parts), bisection when it does not settle.
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(a, c, s) - x;
    if (std::fabs(err) < 1e-9) return bezier(b, d, s);
    const double slope = bezierSlope(a, c, s);
    if (std::fabs(slope) < 1e-9) break;
    s -= err / slope;
    if (s < 0 || s > 1) break;
  }
  // Bisection relies on x rising with s, which holds while a and c lie within 0 to 1.
  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 60; ++i) {
    const double v = bezier(a, c, s);
    if (std::fabs(v - x) < 1e-9) break;
    if (v < x) {
      lo = s;
    } else {
      hi = s;
    }
    s = (lo + hi) / 2;
  }
  return bezier(b, d, s);
}

struct Point {
  double x, y;
};

// Two Bezier segments joined at `mid`, as the emphasized easing is defined.
Curve threePointCubic(Point a1, Point b1, Point mid, Point a2, Point b2) {
  // Each segment is rescaled to its own unit square, so mid must lie strictly inside 0 to 1 on
  // both axes. For emphasized, a1.x becomes 0.05 / 0.166666, about 0.3.
  Curve first = Cubic(a1.x / mid.x, a1.y / mid.y, b1.x / mid.x, b1.y / mid.y);
  const double rx = 1 - mid.x, ry = 1 - mid.y;
  Curve second = Cubic((a2.x - mid.x) / rx, (a2.y - mid.y) / ry, (b2.x - mid.x) / rx, (b2.y - mid.y) / ry);
  return Curve([=](double t) {
    if (t < mid.x) return first.transform(t / mid.x) * mid.y;
    return mid.y + second.transform((t - mid.x) / rx) * ry;
  });
}

}  // namespace

Curve::Curve() : Curve([](double t) { return t; }) {}
Curve::Curve(Fn fn) : _fn(std::make_shared<const Fn>(std::move(fn))) {}

// The ends are exact whatever the function returns: Threshold(0) still gives 0 at t = 0. Values
// between are not clamped.
double Curve::transform(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return (*_fn)(t);
}

// Runs the curve backwards from the far end: decelerate gives 0.75 at 0.5, its flip 0.25.
Curve Curve::flipped() const {
  Curve self = *this;
  return Curve([self](double t) { return 1 - self.transform(1 - t); });
}

Curve Cubic(double a, double b, double c, double d) {
  return Curve([=](double t) { return cubicAt(a, b, c, d, t); });
}

// Interval(0.5, 1) at 0.75 reads the inner curve at 0.5. With begin equal to end it is a step, as
// the two tests return before the division.
Curve Interval(double begin, double end, const Curve& curve) {
  return Curve([=](double t) {
    if (t <= begin) return 0.0;
    if (t >= end) return 1.0;
    return curve.transform((t - begin) / (end - begin));
  });
}

Curve Threshold(double threshold) {
  return Curve([=](double t) { return t < threshold ? 0.0 : 1.0; });
}

namespace Curves {
const Curve linear;
const Curve ease = Cubic(0.25, 0.1, 0.25, 1.0);
const Curve easeIn = Cubic(0.42, 0.0, 1.0, 1.0);
const Curve easeOut = Cubic(0.0, 0.0, 0.58, 1.0);
const Curve easeInOut = Cubic(0.42, 0.0, 0.58, 1.0);
const Curve easeInQuad = Cubic(0.55, 0.085, 0.68, 0.53);
const Curve easeOutQuad = Cubic(0.25, 0.46, 0.45, 0.94);
const Curve easeInOutQuad = Cubic(0.455, 0.03, 0.515, 0.955);
const Curve easeInCubic = Cubic(0.55, 0.055, 0.675, 0.19);
const Curve easeOutCubic = Cubic(0.215, 0.61, 0.355, 1.0);
const Curve easeInOutCubic = Cubic(0.645, 0.045, 0.355, 1.0);
const Curve easeInQuart = Cubic(0.895, 0.03, 0.685, 0.22);
const Curve easeOutQuart = Cubic(0.165, 0.84, 0.44, 1.0);
const Curve easeInExpo = Cubic(0.95, 0.05, 0.795, 0.035);
const Curve easeOutExpo = Cubic(0.19, 1.0, 0.22, 1.0);
const Curve easeInBack = Cubic(0.6, -0.28, 0.735, 0.045);
// The control value 1.275 carries this curve past 1 before it settles, so users must accept
// overshoot.
const Curve easeOutBack = Cubic(0.175, 0.885, 0.32, 1.275);
const Curve fastOutSlowIn = Cubic(0.4, 0.0, 0.2, 1.0);
const Curve linearToEaseOut = Cubic(0.35, 0.91, 0.33, 0.97);
const Curve decelerate([](double t) {
  const double u = 1 - t;
  return 1 - u * u;
});
const Curve emphasized = threePointCubic({0.05, 0}, {0.133333, 0.06}, {0.166666, 0.4}, {0.208333, 0.82}, {0.25, 1});
const Curve emphasizedDecelerate = Cubic(0.05, 0.7, 0.1, 1.0);
const Curve emphasizedAccelerate = Cubic(0.3, 0.0, 0.8, 0.15);
}  // namespace Curves

}  // namespace ui
