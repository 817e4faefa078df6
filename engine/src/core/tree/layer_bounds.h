#pragma once
// The rectangle a repaint boundary's layer holds, and whether a subtree shows anything, shared by
// the frame's paint and the paint ahead.
#include "ui/geometry.h"
#include "ui/render_box.h"

namespace ui::detail {

// Local: the room the subtree's boxes take, or less of it where the subtree paints little of it.
Rect layerBounds(RenderBox& box, double devicePixelRatio);
// Hit areas and empty boxes: nothing in the subtree has pixels of its own, or none shows (under no
// opacity, or a clip to nothing).
bool paintsNothing(const RenderBox& box);

}  // namespace ui::detail
