#pragma once
// Gradients painted again and again at one size (a hero's scrims under a page's fade, a card's
// sheen) are worked out once per size in device pixels and later laid down as pixels: blending a
// ready image costs about half of computing the gradient for every pixel again. Main loop only.
#include <cairo.h>

#include <cstddef>

#include "ui/decoration.h"

namespace ui::detail {

// Fills cr's current path with gradient laid over rect (user space) from kept pixels, when the
// gradient runs down the box, rect lands on whole device pixels and is large enough to be worth
// keeping; false (nothing painted, the path kept) otherwise.
bool fillWithKeptGradient(cairo_t* cr, const Gradient& gradient, const Rect& rect);

// Gradients worked out into pixels so far, and dropping them (tests).
int keptGradientsRendered();
void clearKeptGradients();

}  // namespace ui::detail
