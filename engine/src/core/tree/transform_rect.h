#pragma once
// A rectangle carried through a cairo matrix: the bounds of its four corners there.
#include <cairo.h>

#include <algorithm>
#include <utility>

#include "ui/geometry.h"

namespace ui::detail {

inline Rect transformRect(const cairo_matrix_t& m, const Rect& r) {
  double l = kInfinity, t = kInfinity, rr = -kInfinity, b = -kInfinity;
  for (auto [x, y] : {std::pair{r.left(), r.top()}, std::pair{r.right(), r.top()}, std::pair{r.left(), r.bottom()},
                      std::pair{r.right(), r.bottom()}}) {
    cairo_matrix_transform_point(&m, &x, &y);
    l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
  }
  return Rect::fromLTRB(l, t, rr, b);
}

}  // namespace ui::detail
