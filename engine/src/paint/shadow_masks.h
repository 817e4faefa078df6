#pragma once
// Box shadows blur a mask of their shape once per size, corners and blur, and keep it. Main loop only.

namespace ui::detail {

// Masks blurred so far (tests).
int shadowMasksMade();
// The box width of blurSurface's passes for sigma (device pixels): a pixel takes from three of
// them around it.
int blurBoxRadius(double sigma);

}  // namespace ui::detail
