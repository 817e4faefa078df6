#pragma once
// Painting a subtree afresh into any cairo context, apart from the stage (a card saved at its
// full size): no cached layer is used or changed and nothing is recorded for the next frame.
#include <cairo.h>

#include "ui/render_box.h"

namespace ui::detail {

// box's origin at cr's origin, at devicePixelRatio. A paint that throws reaches the caller.
void paintDetached(cairo_t* cr, double devicePixelRatio, RenderBox& box);

}  // namespace ui::detail
