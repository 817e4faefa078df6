#pragma once
// Whether a place is inside the desktop layout (a window at least 900 wide):
// where tooltips, focus rings, selectable texts and Enter-to-send are on.

#include "ui/media.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kDesktopBreakpoint = 900;

inline bool isDesktopWidth(double width) { return width >= kDesktopBreakpoint; }

// Rebuilds the caller when the window's size changes.
inline bool desktopLayout(ui::Context& cx) { return isDesktopWidth(ui::MediaQuery::of(cx).size.width); }

}  // namespace bl
