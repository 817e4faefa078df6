/*
 * Builds two line icons from path strings, a paper plane and an arrow above a line, for use
 * wherever an IconData is accepted.
 */
#pragma once
// The recap's own line icons.
#include "core/widgets/app_icons.h"

namespace bl::party::recap_icons {

inline const IconData send = {AppIcons::detail::path("M4 12L20 4L14 20L11 13Z"), AppIcons::detail::path("M11 13L20 4")};
inline const IconData download = {AppIcons::detail::path("M12 4V15"), AppIcons::detail::path("M7 10L12 15L17 10"),
                                  AppIcons::detail::path("M5 19H19")};

}  // namespace bl::party::recap_icons
