/*
 * Each icon is a list of strokes made by the two AppIcons helpers from SVG-style path strings and
 * circles given as centre and radius. The constants are inline, so every source that includes the
 * header shares one object for each icon.
 */
#pragma once
// The home's own line icons (24-unit grid, drawn with AppIcon).

#include "core/widgets/app_icons.h"

namespace bl::HomeIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData listLines = {path("M4 6H20"), path("M4 12H20"), path("M4 18H20")};
inline const IconData fourSquares = {path("M4 4H10V10H4Z"), path("M14 4H20V10H14Z"), path("M4 14H10V20H4Z"),
                                     path("M14 14H20V20H14Z")};
inline const IconData filmFrame = {path("M4 4H20V20H4Z"), path("M8 4V20"),  path("M16 4V20"), path("M4 9H8"),
                                   path("M4 15H8"),       path("M16 9H20"), path("M16 15H20")};
inline const IconData screenAntenna = {path("M3 8H21V20H3Z"), path("M8 3L12 8L16 3")};
// Each eye is a stroke only 0.01 units long (x 9 to 9.01), so it marks a point, not a line.
inline const IconData face = {circle("12", "12", "9"), path("M9 10H9.01"), path("M15 10H15.01"),
                              path("M8.5 14.5C10.5 16.5 13.5 16.5 15.5 14.5")};
// The equator ends at 3 and 21, the edges of the radius-9 circle; the meridians bulge 3.5 units
// either side of x 12.
inline const IconData globe = {circle("12", "12", "9"), path("M3 12H21"),
                               path("M12 3C14.5 5.5 15.5 8.5 15.5 12C15.5 15.5 14.5 18.5 12 21"),
                               path("M12 3C9.5 5.5 8.5 8.5 8.5 12C8.5 15.5 9.5 18.5 12 21")};
inline const IconData clock = {circle("12", "12", "9"), path("M12 7V12L15 14")};
inline const IconData trash = {path("M4 7H20"), path("M9 7V4H15V7"), path("M6 7L7 20H17L18 7")};

}  // namespace bl::HomeIcons
