#pragma once
// Gradients down a box (a hero's scrims, a card's sheen) are worked out once per height into one
// column of device pixels and laid down repeated across: blending a ready column costs less than
// computing the gradient for every pixel again, and making it costs one pixel a row, so the first
// frame that shows it gains too. Main loop only.
#include <cairo.h>

#include <cstddef>

#include "ui/decoration.h"

namespace ui::detail {

// Fills cr's current path with gradient laid over rect (user space) from a kept column, when the
// gradient runs down the box, the box is neither turned nor flipped, and it is large enough to
// be worth keeping; a wide radial one that ends clear from a kept disc, or worked out in place
// by a distance a pixel; false (nothing painted, the path kept) otherwise.
bool fillWithKeptGradient(cairo_t* cr, const Gradient& gradient, const Rect& rect);

// The column fillWithKeptGradient lays down for gradient over rect under cr's matrix (kept: the
// caller does not free it), with *top set to the device row its first pixel lies on; null when
// it would decline.
cairo_surface_t* keptGradientColumn(cairo_t* cr, const Gradient& gradient, const Rect& rect, double* top);

// Columns worked out so far, and dropping them (tests).
int keptGradientsRendered();
void clearKeptGradients();

}  // namespace ui::detail
