/*
 * Describes each icon as a list of strokes, given as SVG path data and circles, for AppIcon to
 * draw in the size and colour asked for. The coordinates lie between 3 and 21, so a new icon
 * should keep to that range to match the others in size.
 */
#pragma once
// Line icons of the settings categories and cards.

#include "core/widgets/app_icons.h"

namespace bl::SettingsIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

// The circle's strings are centre x, centre y and radius. The shoulders are two curves that meet
// at 12,14.5 and mirror each other around x = 12.
inline const IconData person = {circle("12", "8.5", "4"), path("M4.5 20.5C5.5 16.5 8.5 14.5 12 14.5"
                                                               "C15.5 14.5 18.5 16.5 19.5 20.5")};
// Adjacent literals join into one path. Each continuation begins with a command letter, which
// keeps the numbers on either side of the break apart.
inline const IconData palette = {path("M12 3.5C7.3 3.5 3.5 7.3 3.5 12C3.5 16.7 7.3 20.5 12 20.5C13 20.5 13.5 19.8 13.5 19"
                                      "C13.5 17.8 12.5 17.5 12.5 16.5C12.5 15.7 13.2 15 14 15H16C18.5 15 20.5 13 20.5 10.5"
                                      "C20.5 6.6 16.7 3.5 12 3.5Z"),
                                 circle("7.5", "11", "1"), circle("10", "7.5", "1"), circle("14.5", "7.5", "1")};
inline const IconData downloadLine = {path("M12 4V15"), path("M7.5 10.5L12 15L16.5 10.5"), path("M5 19.5H19")};
inline const IconData shield = {path("M12 3.5L19 6.5V11.5C19 15.8 16 19.2 12 20.5C8 19.2 5 15.8 5 11.5V6.5Z")};
inline const IconData books = {path("M4 5H8V19H4Z"), path("M10 5H14V19H10Z"), path("M16.5 5.5L20 6.5L17 19.5L13.5 18.5"),
                               path("M3 20.5H21")};
inline const IconData mail = {path("M3.5 6H20.5V18H3.5Z"), path("M3.5 6.5L12 13L20.5 6.5")};
inline const IconData calendar = {path("M4 6H20V20H4Z"), path("M4 10H20"), path("M8 3.5V7.5"), path("M16 3.5V7.5")};
// A radius of 9 around 12 reaches from 3 to 21, the full range used here.
inline const IconData checkBadge = {circle("12", "12", "9"), path("M8.5 12.3L11 14.8L15.8 9.6")};
inline const IconData monitor = {path("M3.5 5H20.5V16H3.5Z"), path("M9 20H15"), path("M12 16V20")};
inline const IconData phone = {path("M7.5 3H16.5V21H7.5Z"), path("M11 18H13")};
inline const IconData logOut = {path("M14 4H19.5V20H14"), path("M10 8L6 12L10 16"), path("M6 12H15")};
// The last path holds both inner lines: the second M lifts the pen and starts a new stroke within
// the same string.
inline const IconData bin = {path("M4.5 7H19.5"), path("M9.5 7V4.5H14.5V7"), path("M6.5 7L7.5 20H16.5L17.5 7"),
                             path("M10 11V16.5M14 11V16.5")};
inline const IconData clock = {circle("12", "12", "8.5"), path("M12 7.5V12L15 14")};
inline const IconData subtitles = {path("M3.5 5.5H20.5V18.5H3.5Z"), path("M6.5 14.5H11"), path("M13 14.5H17.5"),
                                  path("M6.5 11H9"), path("M11 11H17.5")};
inline const IconData speaker = {path("M4 9.5H7.5L12 5.5V18.5L7.5 14.5H4Z"), path("M15.5 9C16.4 9.8 16.9 10.9 16.9 12"
                                                                               "C16.9 13.1 16.4 14.2 15.5 15"),
                                 path("M18 6.5C19.6 7.9 20.5 9.9 20.5 12C20.5 14.1 19.6 16.1 18 17.5")};
// The closing Z joins the last point to the first, so the outline has no gap at its starting
// corner.
inline const IconData folder = {path("M3.5 6.5H9.5L11.5 8.5H20.5V18.5H3.5Z")};
inline const IconData telegram = {path("M20.5 4.5L3.5 11L9.5 13.5L17 8L11.5 14.5L17.5 19.5Z")};
inline const IconData cross = {path("M6.5 6.5L17.5 17.5"), path("M17.5 6.5L6.5 17.5")};

}  // namespace bl::SettingsIcons
