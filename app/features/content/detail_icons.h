/*
 * Holds stroke outlines as constant data, each icon a list of paths and circles to be drawn
 * together. As inline constants they are one object across the whole program, so views may keep a
 * pointer to an icon instead of a copy.
 */
#pragma once
// Line icons of the title page that the shared set lacks, on its 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::DetailIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

// Mirrored about x = 12, so a change to one half needs its counterpart in the other.
inline const IconData heart = {
    path("M12 20.5C12 20.5 3.5 15.3 3.5 9.3C3.5 6.6 5.6 4.5 8.2 4.5C9.8 4.5 11.2 5.3 12 6.6"
         "C12.8 5.3 14.2 4.5 15.8 4.5C18.4 4.5 20.5 6.6 20.5 9.3C20.5 15.3 12 20.5 12 20.5Z")};
// The two lines stop at the rims of the circles: (8.2, 10.8) lies 2.5 from the centre at (6, 12).
inline const IconData share = {circle("18", "5.5", "2.5"), circle("6", "12", "2.5"), circle("18", "18.5", "2.5"),
                               path("M8.2 10.8L15.8 6.7"), path("M8.2 13.2L15.8 17.3")};
// Shares its frame with squareCheck, so the outline stays still when the List tile swaps the two.
inline const IconData squarePlus = {path("M5 4H19C19.6 4 20 4.4 20 5V19C20 19.6 19.6 20 19 20H5C4.4 20 4 19.6 4 19V5"
                                         "C4 4.4 4.4 4 5 4Z"),
                                    path("M12 8.5V15.5"), path("M8.5 12H15.5")};
inline const IconData squareCheck = {path("M5 4H19C19.6 4 20 4.4 20 5V19C20 19.6 19.6 20 19 20H5C4.4 20 4 19.6 4 19V5"
                                          "C4 4.4 4.4 4 5 4Z"),
                                     path("M8.5 12.2L11 14.7L15.8 9.5")};
// The second letter is the first moved right by 6.5.
inline const IconData captions = {path("M4 6H20C20.6 6 21 6.4 21 7V17C21 17.6 20.6 18 20 18H4C3.4 18 3 17.6 3 17V7"
                                       "C3 6.4 3.4 6 4 6Z"),
                                  path("M10.5 10.5C10 10.2 9.5 10 9 10C7.9 10 7 10.9 7 12C7 13.1 7.9 14 9 14"
                                       "C9.5 14 10 13.8 10.5 13.5"),
                                  path("M17 10.5C16.5 10.2 16 10 15.5 10C14.4 10 13.5 10.9 13.5 12C13.5 13.1 14.4 14"
                                       " 15.5 14C16 14 16.5 13.8 17 13.5")};
inline const IconData home = {path("M4 11L12 4L20 11V19C20 19.6 19.6 20 19 20H15V14H9V20H5C4.4 20 4 19.6 4 19Z")};
inline const IconData search = {circle("11", "11", "6.5"), path("M16 16L20 20")};
inline const IconData openOutside = {path("M14 4H20V10"), path("M20 4L11 13"),
                                     path("M18 14V19C18 19.6 17.6 20 17 20H5C4.4 20 4 19.6 4 19V7C4 6.4 4.4 6 5 6H10")};

}  // namespace bl::DetailIcons
