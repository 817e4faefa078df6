// Rounding between the stage's logical pixels and whole device pixels.
#pragma once

#include <cairo.h>

#include <cmath>
#include <optional>

#include "ui/geometry.h"

namespace ui::detail {

// v as a whole number, when it is one.
inline std::optional<int> wholePixels(double v) {
  const double r = std::round(v);
  if (std::abs(v - r) > 1e-6) return std::nullopt;
  return int(r);
}

// The whole pixels r touches.
inline cairo_rectangle_int_t toIntRect(const Rect& r) {
  cairo_rectangle_int_t ri{int(std::floor(r.x)), int(std::floor(r.y)), 0, 0};
  ri.width = int(std::ceil(r.right())) - ri.x;
  ri.height = int(std::ceil(r.bottom())) - ri.y;
  return ri;
}

}  // namespace ui::detail
