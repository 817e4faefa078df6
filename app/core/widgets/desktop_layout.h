#pragma once
// Whether a window is wide enough for the desktop layout. The shell's
// desktop flag and every control that switches form (sheet or dialog, hover
// veils, rail arrows) agree on this one breakpoint.

#include "ui/view.h"

namespace bl {

inline constexpr double kDesktopBreakpoint = 900;

inline bool isDesktopWidth(double windowWidth) { return windowWidth >= kDesktopBreakpoint; }

// The window width from the media query against the breakpoint; false without one.
bool desktopLayoutOf(ui::Context& cx);

}  // namespace bl
