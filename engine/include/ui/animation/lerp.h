#pragma once
// Interpolation of the layer's values, so tweens and implicit animations work
// on colours, geometry and whole decorations: Tween<ui::Color>{a, b}.

#include "ui/animation/tween.h"
#include "ui/decoration.h"
#include "ui/geometry.h"

namespace ui {

template <>
struct Lerp<Color> {
  static Color lerp(const Color& a, const Color& b, double t) { return Color::lerp(a, b, t); }
};
template <>
struct Lerp<Offset> {
  static Offset lerp(const Offset& a, const Offset& b, double t) {
    return {lerpDouble(a.x, b.x, t), lerpDouble(a.y, b.y, t)};
  }
};
template <>
struct Lerp<Size> {
  static Size lerp(const Size& a, const Size& b, double t) {
    return {lerpDouble(a.width, b.width, t), lerpDouble(a.height, b.height, t)};
  }
};
template <>
struct Lerp<Rect> {
  static Rect lerp(const Rect& a, const Rect& b, double t) {
    return {lerpDouble(a.x, b.x, t), lerpDouble(a.y, b.y, t), lerpDouble(a.width, b.width, t),
            lerpDouble(a.height, b.height, t)};
  }
};
template <>
struct Lerp<Alignment> {
  static Alignment lerp(const Alignment& a, const Alignment& b, double t) {
    return {lerpDouble(a.x, b.x, t), lerpDouble(a.y, b.y, t)};
  }
};
template <>
struct Lerp<Insets> {
  static Insets lerp(const Insets& a, const Insets& b, double t) {
    return {lerpDouble(a.left, b.left, t), lerpDouble(a.top, b.top, t), lerpDouble(a.right, b.right, t),
            lerpDouble(a.bottom, b.bottom, t)};
  }
};
template <>
struct Lerp<Radius> {
  static Radius lerp(const Radius& a, const Radius& b, double t) {
    return {lerpDouble(a.topLeft, b.topLeft, t), lerpDouble(a.topRight, b.topRight, t),
            lerpDouble(a.bottomRight, b.bottomRight, t), lerpDouble(a.bottomLeft, b.bottomLeft, t)};
  }
};

// Borders, shadows and gradients blend side by side; a shadow or side present
// on one end only fades from (or to) a transparent copy of itself.
BorderSide lerpBorderSide(const BorderSide& a, const BorderSide& b, double t);
Border lerpBorder(const Border& a, const Border& b, double t);
std::vector<BoxShadow> lerpShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b, double t);
Gradient lerpGradient(const Gradient& a, const Gradient& b, double t);
// Colour, gradient, radius, border and shadows blend; the shape and image switch half-way.
Decoration lerpDecoration(const Decoration& a, const Decoration& b, double t);

template <>
struct Lerp<Decoration> {
  static Decoration lerp(const Decoration& a, const Decoration& b, double t) { return lerpDecoration(a, b, t); }
};

}  // namespace ui
