#pragma once
// A page's background under a picture nearly as large is painted only around the picture: the
// opaque pixels its children paint over it anyway need no fill first (a pass over memory fewer
// on the frame a page opens).
#include <cairo.h>

#include "ui/render_box.h"

namespace ui::detail {

// Fills rect (user space, box's own place) with an opaque colour only where box's children do
// not cover it opaquely, when rect lands on whole device pixels and enough of it is shown to be
// worth the search; false (nothing painted) otherwise, or when nothing covers it.
bool fillAroundCovers(cairo_t* cr, const Rect& rect, Color color, RenderBox& box);

// Fills painted whole instead (tests).
void trimFills(bool on);

}  // namespace ui::detail
