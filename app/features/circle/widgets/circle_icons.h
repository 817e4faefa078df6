/*
 * Defines each icon as a list of strokes, made from circles (centre x, centre y, radius) and paths
 * in SVG notation, all given as text. The constants are inline, so every source file that includes
 * them shares one object. Nothing here sets colour or stroke width; those are given where an icon
 * is drawn.
 */
#pragma once
// The circles' own line icons, on the app's 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::CircleIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

// The second person is only two open curves at the right, so no line crosses the first figure.
inline const IconData people = {circle("9", "8", "3.5"), path("M2.5 20C2.5 16.4 5.4 13.5 9 13.5C12.6 13.5 15.5 16.4 15.5 20"),
                                path("M16 4.8C17.6 5.3 18.7 6.8 18.7 8.5C18.7 10.2 17.6 11.6 16 12.1"),
                                path("M18 14C20.1 14.8 21.5 16.9 21.5 19.2")};
inline const IconData bell = {path("M6 16V11C6 7.7 8.7 5 12 5C15.3 5 18 7.7 18 11V16L19.5 18H4.5Z"),
                              path("M10 20.5C10.4 21.4 11.1 22 12 22C12.9 22 13.6 21.4 14 20.5")};
inline const IconData search = {circle("11", "11", "6.5"), path("M16 16L20.5 20.5")};
inline const IconData envelope = {path("M3.5 6.5H20.5V17.5H3.5Z"), path("M3.5 7L12 13L20.5 7")};
inline const IconData camera = {path("M4 8H7.5L9 5.5H15L16.5 8H20V19H4Z"), circle("12", "13", "3.5")};
// The two hooks are half-turn images about (12, 12): 8.5,11.5 answers 15.5,12.5. Move a point in
// one and its partner must move too.
inline const IconData link = {path("M10 14L14 10"), path("M8.5 11.5L6.5 13.5C5.1 14.9 5.1 17.1 6.5 18.5"
                                                         "C7.9 19.9 10.1 19.9 11.5 18.5L13.5 16.5"),
                              path("M15.5 12.5L17.5 10.5C18.9 9.1 18.9 6.9 17.5 5.5C16.1 4.1 13.9 4.1 12.5 5.5L10.5 7.5")};
inline const IconData reply = {path("M9.5 7L4.5 12L9.5 17"), path("M4.5 12H14C17 12 19.5 14.5 19.5 17.5V19")};
inline const IconData pencil = {path("M4 20L4.8 16.2L15.8 5.2C16.6 4.4 17.9 4.4 18.7 5.2C19.5 6 19.5 7.3 18.7 8.1"
                                     "L7.7 19.1Z"),
                                path("M14.5 6.5L17.5 9.5")};
// The back sheet is left open where the front one covers it. Both are 11 units square, set 4
// apart.
inline const IconData copy = {path("M8.5 8.5H19.5V19.5H8.5Z"), path("M15.5 5.5V4.5H4.5V15.5H5.5")};
inline const IconData bin = {path("M4.5 7H19.5"), path("M9.5 7V4.5H14.5V7"), path("M6.5 7L7.5 20H16.5L17.5 7"),
                             path("M10.5 11V16"), path("M13.5 11V16")};
inline const IconData smile = {circle("12", "12", "9"), path("M8.5 14C9.3 15.2 10.6 16 12 16C13.4 16 14.7 15.2 15.5 14"),
                               path("M9 9.5H9.01"), path("M15 9.5H15.01")};
inline const IconData paperclip = {path("M19 11.5L12 18.5C10.1 20.4 7.1 20.4 5.2 18.5C3.3 16.6 3.3 13.6 5.2 11.7"
                                        "L12.3 4.6C13.6 3.3 15.6 3.3 16.9 4.6C18.2 5.9 18.2 7.9 16.9 9.2L9.9 16.2"
                                        "C9.2 16.9 8.1 16.9 7.4 16.2C6.7 15.5 6.7 14.4 7.4 13.7L13.5 7.6")};
inline const IconData film = {path("M4 5H20V19H4Z"), path("M8 5V19"), path("M16 5V19"), path("M4 9.5H8"),
                              path("M4 14.5H8"), path("M16 9.5H20"), path("M16 14.5H20")};
inline const IconData calendar = {path("M4.5 6H19.5V19.5H4.5Z"), path("M4.5 10H19.5"), path("M8.5 4V7.5"),
                                  path("M15.5 4V7.5")};
// The bars share the baseline 19 and rise 7, 14 and 10 units.
inline const IconData chart = {path("M6 19V12"), path("M12 19V5"), path("M18 19V9")};
inline const IconData partyPlay = {circle("12", "12", "9"), path("M10 8.8V15.2L15.3 12Z")};
inline const IconData playRounded = {path("M8 6.2V17.8C8 18.6 8.9 19.1 9.6 18.6L18.2 12.8C18.8 12.4 18.8 11.6 18.2 11.2"
                                          "L9.6 5.4C8.9 4.9 8 5.4 8 6.2Z")};
inline const IconData speech = {path("M4.5 5.5H19.5V16H10L6 19.5V16H4.5Z"), path("M8 9.5H16"), path("M8 12.5H13")};
// The shoulder line stops at 14.1 to leave room for the plus, which is centred on 18.5,16 with
// arms of 3.
inline const IconData personPlus = {circle("10", "8", "3.5"),
                                    path("M3.5 20C3.5 16.4 6.4 13.5 10 13.5C11.6 13.5 13 14.1 14.1 15"),
                                    path("M18.5 13V19"), path("M15.5 16H21.5")};
// The large star reaches 6.5 units from 10,10 and the small one 3 units from 17.5,17.
inline const IconData sparkles = {path("M10 3.5L11.5 8.5L16.5 10L11.5 11.5L10 16.5L8.5 11.5L3.5 10L8.5 8.5Z"),
                                  path("M17.5 14L18.3 16.2L20.5 17L18.3 17.8L17.5 20L16.7 17.8L14.5 17L16.7 16.2Z")};

}  // namespace bl::CircleIcons
