#pragma once
// The rectangle a repaint boundary's layer holds, shared by the frame's paint and the paint ahead.
#include "ui/geometry.h"
#include "ui/render_box.h"

namespace ui::detail {

// Local: the room the subtree's boxes take, or less of it where the subtree paints little of it.
Rect layerBounds(RenderBox& box, double devicePixelRatio);

}  // namespace ui::detail
