/*
 * Holds constant icon data: lists of circles and path strings that the AppIcons helpers build,
 * with coordinates given as text. The constants are inline, so the sources that include this share
 * one object for each icon.
 */
#pragma once
// The line icons of the party panel, on the app icons' 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::PartyDockIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

// The plus is two strokes crossing at (19, 11). Head and shoulders match removePerson point for
// point, so a change to the figure belongs in both.
inline const IconData addPerson = {circle("9", "8", "3.5"),
                                   path("M2.5 20C2.5 16.4 5.4 13.5 9 13.5C12.6 13.5 15.5 16.4 15.5 20"),
                                   path("M19 8V14"), path("M16 11H22")};
inline const IconData removePerson = {
    circle("9", "8", "3.5"), path("M2.5 20C2.5 16.4 5.4 13.5 9 13.5C12.6 13.5 15.5 16.4 15.5 20"), path("M16 11H22")};
inline const IconData film = {path("M4 4H20V20H4Z"), path("M8 4V20"),   path("M16 4V20"),
                              path("M4 8H8"),        path("M4 12H8"),   path("M4 16H8"),
                              path("M16 8H20"),      path("M16 12H20"), path("M16 16H20")};
inline const IconData award = {circle("12", "9", "5.5"), path("M8.5 13.5L7 21L12 18.5L17 21L15.5 13.5")};
// The cradle is an arc of radius 6.5 around (12, 11); its lowest point, 17.5, is where the stem
// starts.
inline const IconData mic = {path("M9 5A3 3 0 0 1 15 5V11A3 3 0 0 1 9 11Z"), path("M5.5 11A6.5 6.5 0 0 0 18.5 11"),
                             path("M12 17.5V21")};
inline const IconData headphones = {path("M4 17V12A8 8 0 0 1 20 12V17"), path("M4 15H7V20H4Z"),
                                    path("M17 15H20V20H17Z")};
inline const IconData send = {path("M3.5 11.5L20.5 4L13 20.5L11 13Z"), path("M11 13L20.5 4")};
// A reference to the app's own icon, so the two can't drift apart.
inline const IconData& chat = AppIcons::chat;
inline const IconData reply = {path("M9.5 6L4 11.5L9.5 17"), path("M4 11.5H14C17.3 11.5 20 14.2 20 17.5V19")};

}  // namespace bl::PartyDockIcons
