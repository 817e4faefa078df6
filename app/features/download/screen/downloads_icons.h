/*
 * Defines the screen's icons as constant lists of strokes and circles, built with the shared icon
 * set's helpers. They are inline, so every source file that includes them shares one object per
 * icon.
 */
#pragma once
// Line icons of the Downloads screen that the shared set lacks, on its 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::DownloadsIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData pause = {path("M9 6V18"), path("M15 6V18")};
// The two strings join into a single path, so the second must carry on exactly where the first
// ends, with no new M.
inline const IconData folder = {
    path("M3.5 7C3.5 6.2 4.2 5.5 5 5.5H9.5L11.5 7.5H19C19.8 7.5 20.5 8.2 20.5 9V17"
         "C20.5 17.8 19.8 18.5 19 18.5H5C4.2 18.5 3.5 17.8 3.5 17Z")};
inline const IconData bin = {path("M4.5 7H19.5"), path("M9.5 7V5H14.5V7"),
                             path("M6.5 7L7.5 19C7.6 19.6 8 20 8.6 20H15.4C16 20 16.4 19.6 16.5 19L17.5 7"),
                             path("M10 11V16"), path("M14 11V16")};
// Strokes 0.01 long have almost no length, so what shows is their caps: three dots.
inline const IconData dots = {path("M12 5.5H12.01"), path("M12 12H12.01"), path("M12 18.5H12.01")};
inline const IconData checklist = {path("M4 6.5L5.5 8L8 5.5"),
                                   path("M4 12.5L5.5 14L8 11.5"),
                                   path("M4 18.5L5.5 20L8 17.5"),
                                   path("M11 7H20"),
                                   path("M11 13H20"),
                                   path("M11 19H20")};
// The circle goes first and the tick is a separate path inside it.
inline const IconData checkCircle = {circle("12", "12", "9.5"), path("M8 12.3L10.8 15L16 9.5")};
inline const IconData document = {path("M7 3.5H14L18.5 8V20.5H7Z"), path("M14 3.5V8H18.5")};
inline const IconData picture = {path("M4 5.5H20V18.5H4Z"), path("M4 16L9 11L13 15L15.5 12.5L20 17"),
                                 circle("15.5", "9", "1.3")};
inline const IconData plane = {path("M20.5 4L3.5 11L10 13.5L12.5 20L20.5 4Z"), path("M10 13.5L20.5 4")};

}  // namespace bl::DownloadsIcons
