/*
 * Defines icons as constant lists of circles and path strings, ready for an icon widget such as
 * AppIcon to draw at a chosen size, stroke and colour.
 */
#pragma once
// The line icons of the party views, on the app icons' 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::PartyIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData crown = {path("M4 8L8 12L12 5L16 12L20 8L18.5 17H5.5Z"), path("M5 20H19")};
// The two string literals join into one path. The second begins with a curve command, so no space
// is needed between them.
inline const IconData phone = {path("M8 3H16C16.6 3 17 3.4 17 4V20C17 20.6 16.6 21 16 21H8C7.4 21 7 20.6 7 20V4"
                                    "C7 3.4 7.4 3 8 3Z"),
                               path("M11 18H13")};
inline const IconData calendar = {path("M5 6H19C19.6 6 20 6.4 20 7V19C20 19.6 19.6 20 19 20H5C4.4 20 4 19.6 4 19V7"
                                       "C4 6.4 4.4 6 5 6Z"),
                                  path("M4 10H20"), path("M8 3.5V7"), path("M16 3.5V7")};
inline const IconData people = {circle("9", "8", "3"), path("M3.5 19C3.5 15.7 6 13.5 9 13.5C12 13.5 14.5 15.7 14.5 19"),
                                circle("17", "9", "2.3"), path("M16 13.7C18.6 13.6 20.5 15.6 20.5 18.5")};
inline const IconData party = {path("M5 19L9.5 6.5L17.5 14.5Z"), path("M14 4.5L15 3"), path("M18 7L20 6"),
                               path("M17 10.5L19.5 11")};
// Mirrored around y = 12: the links leave the left circle at 10.8 and 13.2 and end at 6.7 and
// 17.3. Move one half and the other must follow.
inline const IconData share = {circle("18", "5.5", "2.5"), circle("6", "12", "2.5"), circle("18", "18.5", "2.5"),
                               path("M8.2 10.8L15.8 6.7"), path("M8.2 13.2L15.8 17.3")};
inline const IconData copy = {path("M9 9H19V19H9Z"), path("M5 15V5H15")};
// The arc's large flag sends it the long way round, leaving the lower left open for the tail at
// (4, 20).
inline const IconData whatsapp = {path("M4 20L5.3 16.2A8 8 0 1 1 8 18.9Z"), path("M9.5 9C9.5 12 12 14.5 15 14.5")};

}  // namespace bl::PartyIcons
