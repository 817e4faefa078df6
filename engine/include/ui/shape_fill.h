#pragma once
// A box's shape filled with a pattern of the caller's (a band of light sweeping over a
// placeholder), through the same kept coverage masks as plain fills of curved shapes: working out
// a curved outline's coverage again each frame costs far more than the blend.
#include <cairo.h>

#include "ui/decoration.h"

namespace ui {

// Fills the shape of d (its radius, or a circle) at rect with source, a pattern placed in cr's
// user space; d's colours, border and shadows are not used.
void fillShapeWith(cairo_t* cr, const Rect& rect, const Decoration& d, cairo_pattern_t* source);

}  // namespace ui
