#pragma once
// The error box that failed views and boxes paint in their place.

#include <cairo.h>

#include "ui/render_box.h"

namespace ui::detail {

// Fills what it is given; 200 × 48 where it is given no bound.
Size errorBoxSize(const Constraints& c);
void paintErrorBox(cairo_t* cr, Offset at, Size size);

}  // namespace ui::detail
