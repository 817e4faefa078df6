#pragma once
// The shell's own line icons (drawn with AppIcon): the sidebar's collapse and
// pin marks, the signed-out account and the update arrow.

#include "core/widgets/app_icons.h"

namespace bl::ShellIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

// A panel with its sidebar column: the pinned sidebar collapses.
inline const IconData sidebarPanel = {
    path("M5.5 4.5H18.5C19.6 4.5 20.5 5.4 20.5 6.5V17.5C20.5 18.6 19.6 19.5 18.5 19.5H5.5"
         "C4.4 19.5 3.5 18.6 3.5 17.5V6.5C3.5 5.4 4.4 4.5 5.5 4.5Z"),
    path("M9.5 4.5V19.5")};
// A push pin: the collapsed sidebar stays open.
inline const IconData pin = {path("M9 3.5H15"), path("M10 3.5V9L6.5 13.5H17.5L14 9V3.5"), path("M12 13.5V20.5")};
// A person in a circle.
inline const IconData account = {circle("12", "12", "9"), circle("12", "10", "3.2"),
                                 path("M6.5 18.3C7.8 16.4 9.8 15.2 12 15.2C14.2 15.2 16.2 16.4 17.5 18.3")};
// A download arrow above a base line.
inline const IconData update = {path("M12 4V15"), path("M7.5 10.5L12 15L16.5 10.5"), path("M5 19.5H19")};

}  // namespace bl::ShellIcons
