/*
 * Defines each icon as a list of paths and circles, with y growing downwards, built by the helpers
 * of the shared icon set. The constants are inline, so every file that includes them uses the same
 * objects.
 */
#pragma once
// Line icons of the title page's sections that the shared set lacks, on its 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::SectionIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData crown = {path("M4 17L3 7.5L8 11L12 5L16 11L21 7.5L20 17Z"), path("M4.5 20H19.5")};
// The shackle's legs end at y = 11, the top edge of the body, so the two parts meet.
inline const IconData lock = {path("M6 11H18C18.6 11 19 11.4 19 12V19C19 19.6 18.6 20 18 20H6C5.4 20 5 19.6 5 19V12"
                                   "C5 11.4 5.4 11 6 11Z"),
                              path("M8 11V8C8 5.8 9.8 4 12 4C14.2 4 16 5.8 16 8V11")};
// The circle spans 3.5 to 20.5 both ways (12 minus and plus 8.5). The equator and both meridians
// end on those numbers, so a new radius means new end points.
inline const IconData globe = {circle("12", "12", "8.5"), path("M3.5 12H20.5"),
                               path("M12 3.5C14.3 6 15.5 9 15.5 12C15.5 15 14.3 18 12 20.5"),
                               path("M12 3.5C9.7 6 8.5 9 8.5 12C8.5 15 9.7 18 12 20.5")};
// The second half is the first turned by 180 degrees about (12, 12): (10, 14) becomes (14, 10).
// Change both together.
inline const IconData link = {path("M10 14C11.1 15.1 12.9 15.1 14 14L17.5 10.5C18.6 9.4 18.6 7.6 17.5 6.5"
                                   "C16.4 5.4 14.6 5.4 13.5 6.5L12.5 7.5"),
                              path("M14 10C12.9 8.9 11.1 8.9 10 10L6.5 13.5C5.4 14.6 5.4 16.4 6.5 17.5"
                                   "C7.6 18.6 9.4 18.6 10.5 17.5L11.5 16.5")};
inline const IconData more = {circle("6", "12", "1.2"), circle("12", "12", "1.2"), circle("18", "12", "1.2")};
inline const IconData moreUp = {path("M4 14V19C4 19.6 4.4 20 5 20H19C19.6 20 20 19.6 20 19V14"), path("M12 4V15"),
                                path("M8 8L12 4L16 8")};
inline const IconData send = {path("M4 12L20 4L14 20L11 13Z"), path("M11 13L20 4")};
// The tail is part of the one outline: it leaves the lower edge at x = 10, runs to (6, 19.5) and
// goes back up.
inline const IconData bubble = {
    path("M5 5H19C19.6 5 20 5.4 20 6V15C20 15.6 19.6 16 19 16H10L6 19.5V16H5"
         "C4.4 16 4 15.6 4 15V6C4 5.4 4.4 5 5 5Z")};
inline const IconData eyeOff = {path("M3 12C5 8 8.3 6 12 6C15.7 6 19 8 21 12C19 16 15.7 18 12 18C8.3 18 5 16 3 12Z"),
                                path("M4 4L20 20")};
inline const IconData download = {path("M12 4V15"), path("M7.5 10.5L12 15L16.5 10.5"), path("M5 19.5H19")};
inline const IconData starOutline = {
    path("M12 3L14.5 9.1L21 9.6L16 13.8L17.6 20.2L12 16.7L6.4 20.2L8 13.8L3 9.6L9.5 9.1Z")};

}  // namespace bl::SectionIcons
