/*
 * Blends two box decorations at a position t by interpolating their parts and reassembling the
 * result. lerpDecoration is the outermost step and hands gradients, borders and shadows to the
 * functions above it. Values with no in-between, such as shape and image, switch from a to b at t
 * = 0.5.
 */
#include "ui/animation/lerp.h"

#include <algorithm>

namespace ui {

BorderSide lerpBorderSide(const BorderSide& a, const BorderSide& b, double t) {
  // A side of width 0 takes the other's colour, so it grows in without a colour sweep.
  const Color ca = a.width > 0 ? a.color : b.color.withAlpha(0);
  const Color cb = b.width > 0 ? b.color : a.color.withAlpha(0);
  return {Color::lerp(ca, cb, t), lerpDouble(a.width, b.width, t)};
}

Border lerpBorder(const Border& a, const Border& b, double t) {
  return {lerpBorderSide(a.left, b.left, t), lerpBorderSide(a.top, b.top, t), lerpBorderSide(a.right, b.right, t),
          lerpBorderSide(a.bottom, b.bottom, t)};
}

std::vector<BoxShadow> lerpShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b, double t) {
  std::vector<BoxShadow> out;
  // The longer list sets the count. With 1 shadow in a and 3 in b, the last two start as
  // transparent copies of b's own, so they fade in place instead of moving or growing.
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    BoxShadow x = i < a.size() ? a[i] : b[i];
    BoxShadow y = i < b.size() ? b[i] : a[i];
    if (i >= a.size()) x.color = x.color.withAlpha(0);
    if (i >= b.size()) y.color = y.color.withAlpha(0);
    out.push_back({Color::lerp(x.color, y.color, t), Lerp<Offset>::lerp(x.offset, y.offset, t),
                   lerpDouble(x.blur, y.blur, t), lerpDouble(x.spread, y.spread, t)});
  }
  return out;
}

Gradient lerpGradient(const Gradient& a, const Gradient& b, double t) {
  if (a.isNone() && b.isNone()) return t < 0.5 ? a : b;
  // The loops below index a by the sizes of b, so equal lengths are what keeps them in range.
  if (a.kind != b.kind || a.colors.size() != b.colors.size() || a.stops.size() != b.stops.size()) {
    return t < 0.5 ? a : b;
  }
  Gradient g = b;
  for (std::size_t i = 0; i < g.colors.size(); ++i) g.colors[i] = Color::lerp(a.colors[i], b.colors[i], t);
  for (std::size_t i = 0; i < g.stops.size(); ++i) g.stops[i] = lerpDouble(a.stops[i], b.stops[i], t);
  g.begin = Lerp<Alignment>::lerp(a.begin, b.begin, t);
  g.end = Lerp<Alignment>::lerp(a.end, b.end, t);
  g.center = Lerp<Alignment>::lerp(a.center, b.center, t);
  g.radius = lerpDouble(a.radius, b.radius, t);
  return g;
}

Decoration lerpDecoration(const Decoration& a, const Decoration& b, double t) {
  // An overshooting t such as -0.1 or 1.2 yields an unchanged endpoint, so widths and blurs are
  // not extrapolated here.
  if (t <= 0) return a;
  if (t >= 1) return b;
  Decoration d;
  d.color = Color::lerp(a.color, b.color, t);
  d.gradient = lerpGradient(a.gradient, b.gradient, t);
  d.radius = Lerp<Radius>::lerp(a.radius, b.radius, t);
  d.shape = t < 0.5 ? a.shape : b.shape;
  d.border = lerpBorder(a.border, b.border, t);
  d.shadows = lerpShadows(a.shadows, b.shadows, t);
  d.image = t < 0.5 ? a.image : b.image;
  return d;
}

}  // namespace ui
