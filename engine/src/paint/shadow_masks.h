#pragma once
// Box shadows blur a mask of their shape once per size, corners and blur, and keep it. Main loop only.

namespace ui::detail {

// Masks blurred so far (tests).
int shadowMasksMade();

}  // namespace ui::detail
