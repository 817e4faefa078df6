/*
 * Holds the line drawings for the Me screen as constants, each a list of circles and SVG path
 * strings made by the app's own icon helpers. The shapes keep to coordinates between 3 and 22 and
 * mostly sit around the point 12, 12, so a new icon drawn to the same range lines up with the
 * others. Being inline variables, they exist once in the whole program and last as long as it
 * does, so code may keep a reference to one, as the Library tab's rows do.
 */
#pragma once
// Line icons of the Me screen beyond the app's own set.

#include "core/widgets/app_icons.h"

namespace bl::MeIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData library = {path("M4 5H8V19H4Z"), path("M10 5H14V19H10Z"), path("M16.5 5.5L20 6.5L17 19.5L13.5 18.5")};
inline const IconData chart = {path("M4 20H20"), path("M7 16V11"), path("M12 16V6"), path("M17 16V9")};
inline const IconData card = {path("M3 6.5H21V17.5H3Z"), path("M3 10H21"), path("M6.5 14.5H10")};
// All eight teeth are one path. The two literals join with no space between them, which is valid
// because the M that starts the second one ends the number before it and lifts the pen.
inline const IconData gear = {circle("12", "12", "3"),
                              path("M12 3V5.5M12 18.5V21M3 12H5.5M18.5 12H21M5.6 5.6L7.4 7.4M16.6 16.6L18.4 18.4"
                                   "M5.6 18.4L7.4 16.6M16.6 7.4L18.4 5.6")};
inline const IconData bookmark = {path("M6 4.5C6 3.7 6.7 3 7.5 3H16.5C17.3 3 18 3.7 18 4.5V21L12 17L6 21Z")};
inline const IconData heart = {
    path("M12 20C12 20 3.5 14.5 3.5 8.8C3.5 6.1 5.6 4 8.2 4C9.8 4 11.2 4.8 12 6C12.8 4.8 14.2 4 15.8 4"
         "C18.4 4 20.5 6.1 20.5 8.8C20.5 14.5 12 20 12 20Z")};
inline const IconData grid = {path("M4 4H10V10H4Z"), path("M14 4H20V10H14Z"), path("M4 14H10V20H4Z"),
                              path("M14 14H20V20H14Z")};
inline const IconData folder = {path("M3 6.5C3 5.7 3.7 5 4.5 5H9.5L11.5 7.5H19.5C20.3 7.5 21 8.2 21 9V17.5"
                                     "C21 18.3 20.3 19 19.5 19H4.5C3.7 19 3 18.3 3 17.5Z")};
inline const IconData panel = {path("M3.5 4.5H20.5V19.5H3.5Z"), path("M3.5 9H20.5"), path("M8 13H16")};
inline const IconData notepad = {path("M6 3.5H18V20.5H6Z"), path("M9 8H15"), path("M9 12H15"), path("M9 16H13")};
inline const IconData person = {circle("12", "8.5", "4"), path("M4.5 20.5C5.5 16.5 8.5 14.5 12 14.5"
                                                              "C15.5 14.5 18.5 16.5 19.5 20.5")};
// The head is centred at 10, not 12 as in person, and the shoulder line stops at x 15, which
// leaves the right side free for the plus.
inline const IconData personPlus = {circle("10", "8.5", "4"), path("M3 20.5C4 16.5 6.8 14.5 10 14.5"
                                                                  "C12 14.5 13.8 15.2 15 16.5"),
                                    path("M19 13V19"), path("M16 16H22")};
inline const IconData personCheck = {circle("10", "8.5", "4"), path("M3 20.5C4 16.5 6.8 14.5 10 14.5"
                                                                   "C12 14.5 13.8 15.2 15 16.5"),
                                     path("M15.5 17L17.5 19L21.5 14.5")};
// The links start on the rim of the circles: from 6, 12 to 8.2, 10.8 is about 2.5, the radius.
// Changing a radius or centre means moving the line ends too.
inline const IconData share = {circle("6", "12", "2.5"), circle("18", "6", "2.5"), circle("18", "18", "2.5"),
                               path("M8.2 10.8L15.8 7.2"), path("M8.2 13.2L15.8 16.8")};
inline const IconData pencil = {path("M4 20L5 15.5L15.5 5L19 8.5L8.5 19Z"), path("M13.5 7L17 10.5")};
inline const IconData calendar = {path("M4 6H20V20H4Z"), path("M4 10H20"), path("M8 3.5V7.5"), path("M16 3.5V7.5")};
inline const IconData film = {path("M4 4H20V20H4Z"), path("M8 4V20"), path("M16 4V20"), path("M4 9H8M4 15H8"),
                              path("M16 9H20M16 15H20")};
inline const IconData tag = {path("M3.5 12.5V4H12L20.5 12.5L12.5 20.5Z"), circle("8", "8.5", "1.5")};
inline const IconData globe = {circle("12", "12", "9"), path("M3 12H21"),
                               path("M12 3C9.5 6 9.5 18 12 21C14.5 18 14.5 6 12 3Z")};
inline const IconData clock = {circle("12", "12", "8.5"), path("M12 7.5V12L15 14")};
inline const IconData trophy = {path("M7 4H17V9C17 11.8 14.8 14 12 14C9.2 14 7 11.8 7 9Z"), path("M12 14V18"),
                                path("M8.5 20H15.5"), path("M7 6H4.5C4.5 8.5 5.5 10 7.3 10.4"),
                                path("M17 6H19.5C19.5 8.5 18.5 10 16.7 10.4")};
// A copy of the app's icon under this namespace, not a second drawing.
inline const IconData chevronUp = AppIcons::chevronUp;
inline const IconData star = AppIcons::star;

}  // namespace bl::MeIcons
