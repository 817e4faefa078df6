/*
 * Defines each icon as a list of strokes that path() builds from SVG path text. The constants are
 * inline, so all files that include them share one object.
 */
#pragma once
// The line icons of playing on a TV, on the app icons' 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::CastIcons {

using AppIcons::detail::path;

// A rounded screen, then the foot and the post that joins it to the screen.
inline const IconData tv = {path("M4 6.5C4 5.7 4.7 5 5.5 5H18.5C19.3 5 20 5.7 20 6.5V15.5C20 16.3 19.3 17 18.5 17H5.5"
                                 "C4.7 17 4 16.3 4 15.5Z"),
                            path("M9 20H15"), path("M12 17V20")};
inline const IconData pause = {path("M9 6V18"), path("M15 6V18")};
// The circling arrow comes first, then a stroke for the 1 and a box for the 0.
inline const IconData back10 = {path("M4.5 12A7.5 7.5 0 1 0 7 6.4"), path("M7 3V6.6H10.6"), path("M10 10V15"),
                                path("M13 10H15V15H13Z")};
// Mirrors back10 around x = 12, so 4.5 becomes 19.5, and the arc's sweep flag flips with it. The
// digits are not mirrored, so they still read 10.
inline const IconData forward10 = {path("M19.5 12A7.5 7.5 0 1 1 17 6.4"), path("M17 3V6.6H13.4"), path("M10 10V15"),
                                   path("M13 10H15V15H13Z")};
inline const IconData previous = {path("M6 6V18"), path("M18 6L9 12L18 18Z")};
inline const IconData next = {path("M18 6V18"), path("M6 6L15 12L6 18Z")};
inline const IconData audio = {path("M4 10V14"), path("M8 7V17"), path("M12 4V20"), path("M16 8V16"),
                               path("M20 11V13")};
inline const IconData subtitles = {
    path("M4 6.5C4 5.7 4.7 5 5.5 5H18.5C19.3 5 20 5.7 20 6.5V17.5C20 18.3 19.3 19 18.5 19H5.5"
         "C4.7 19 4 18.3 4 17.5Z"),
    path("M7 15H11"), path("M13 15H17"), path("M7 11.5H9"), path("M11 11.5H17")};
inline const IconData check = {path("M5 12.5L10 17L19 7.5")};
inline const IconData plus = {path("M12 6V18"), path("M6 12H18")};
inline const IconData noConnection = {path("M2.5 8.8A14 14 0 0 1 8 5.6"), path("M12 5A14 14 0 0 1 21.5 8.8"),
                                      path("M5.5 12.2A9 9 0 0 1 10.2 9.9"), path("M15.4 10.6A9 9 0 0 1 18.5 12.2"),
                                      path("M8.8 15.5A4.5 4.5 0 0 1 15.2 15.5"), path("M12 19H12.01"),
                                      path("M3 3L21 21")};

}  // namespace bl::CastIcons
