#pragma once
// The marks of the browse pages that the shared icon set lacks.

#include "core/widgets/app_icons.h"

namespace bl::BrowseIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData sliders = {path("M4 7H14"), path("M18 7H20"),  circle("16", "7", "2"),
                                 path("M4 17H6"), path("M10 17H20"), circle("8", "17", "2")};
inline const IconData tag = {path("M3 12V4H11L20 13L13 20Z"), circle("7.5", "7.5", "1.5")};
inline const IconData magnifier = {circle("11", "11", "7"), path("M16.5 16.5L21 21")};

}  // namespace bl::BrowseIcons
