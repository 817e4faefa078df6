/*
 * Holds five icons as lists of circles and paths made with the shared set's own helpers, so each
 * can be handed to AppIcon just like the shared ones.
 */
#pragma once
// The few marks of the search panel that the shared icon set lacks.

#include "core/widgets/app_icons.h"

namespace bl::SearchIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData clock = {circle("12", "12", "9"), path("M12 7V12L15 14")};
// The marks at the left are strokes only 0.01 long, so they are hardly more than points beside the
// three lines.
inline const IconData list = {path("M8 6H20"),   path("M8 12H20"),   path("M8 18H20"),
                              path("M4 6H4.01"), path("M4 12H4.01"), path("M4 18H4.01")};
inline const IconData folder = {
    path("M3 7C3 5.9 3.9 5 5 5H9L11 7H19C20.1 7 21 7.9 21 9V17C21 18.1 20.1 19 19 19H5C3.9 "
         "19 3 18.1 3 17Z")};
inline const IconData film = {path("M4 4H20V20H4Z"), path("M8 4V20"),  path("M16 4V20"), path("M4 9H8"),
                              path("M4 15H8"),       path("M16 9H20"), path("M16 15H20")};
inline const IconData grid = {path("M4 4H10V10H4Z"), path("M14 4H20V10H14Z"), path("M4 14H10V20H4Z"),
                              path("M14 14H20V20H14Z")};

}  // namespace bl::SearchIcons
