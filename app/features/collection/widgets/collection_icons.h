#pragma once
// Line icons the collection's pages share beyond the app's own set.

#include "core/widgets/app_icons.h"

namespace bl::CollectionIcons {

inline const IconData globe = {AppIcons::detail::circle("12", "12", "9"), AppIcons::detail::path("M3 12H21"),
                               AppIcons::detail::path("M12 3C9.5 6 9.5 18 12 21C14.5 18 14.5 6 12 3Z")};
inline const IconData magnifier = {AppIcons::detail::circle("11", "11", "7"),
                                   AppIcons::detail::path("M16.5 16.5L21 21")};
// A closed eye: lashes under a lowered lid.
inline const IconData eyeClosed = {AppIcons::detail::path("M3 10C5.5 14 8.5 15.5 12 15.5C15.5 15.5 18.5 14 21 10"),
                                   AppIcons::detail::path("M12 15.5V18.5"), AppIcons::detail::path("M6.5 13.8L5 16.3"),
                                   AppIcons::detail::path("M17.5 13.8L19 16.3")};

}  // namespace bl::CollectionIcons
