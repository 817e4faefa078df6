#pragma once
// Line icons of the download sheets that the shared set lacks, on its 24-unit grid.

#include "core/widgets/app_icons.h"

namespace bl::SheetIcons {

using AppIcons::detail::circle;
using AppIcons::detail::path;

inline const IconData file = {path("M7 3.5H14L18.5 8V19.5C18.5 20.1 18.1 20.5 17.5 20.5H7C6.4 20.5 6 20.1 6 19.5V4.5"
                                   "C6 3.9 6.4 3.5 7 3.5Z"),
                              path("M13.5 3.5V8.5H18.5")};
inline const IconData folder = {
    path("M3.5 7C3.5 6.2 4.2 5.5 5 5.5H9.5L11.5 7.5H19C19.8 7.5 20.5 8.2 20.5 9V17.5"
         "C20.5 18.3 19.8 19 19 19H5C4.2 19 3.5 18.3 3.5 17.5Z")};
inline const IconData padlock = {path("M6.5 11H17.5C18.1 11 18.5 11.4 18.5 12V19C18.5 19.6 18.1 20 17.5 20H6.5"
                                      "C5.9 20 5.5 19.6 5.5 19V12C5.5 11.4 5.9 11 6.5 11Z"),
                                 path("M8.5 11V8C8.5 6.1 10.1 4.5 12 4.5C13.9 4.5 15.5 6.1 15.5 8V11")};
inline const IconData bolt = {path("M13 3L5.5 13.5H11.5L10.5 21L18.5 10.5H12.5Z")};
inline const IconData copy = {path("M9 8.5H18C18.6 8.5 19 8.9 19 9.5V19C19 19.6 18.6 20 18 20H9C8.4 20 8 19.6 8 19V9.5"
                                   "C8 8.9 8.4 8.5 9 8.5Z"),
                              path("M5 15.5V5C5 4.4 5.4 4 6 4H15")};
inline const IconData send = {path("M20.5 4L3.5 11L10 13.5L12.5 20L20.5 4Z"), path("M10 13.5L20.5 4")};
inline const IconData download = {path("M12 4V15"), path("M7.5 10.5L12 15L16.5 10.5"), path("M5 19.5H19")};
inline const IconData tv = {path("M4.5 6.5H19.5C20.1 6.5 20.5 6.9 20.5 7.5V16.5C20.5 17.1 20.1 17.5 19.5 17.5H4.5"
                                 "C3.9 17.5 3.5 17.1 3.5 16.5V7.5C3.5 6.9 3.9 6.5 4.5 6.5Z"),
                            path("M9 20.5H15")};
inline const IconData subtitles = {path("M4 6H20C20.6 6 21 6.4 21 7V17C21 17.6 20.6 18 20 18H4C3.4 18 3 17.6 3 17V7"
                                        "C3 6.4 3.4 6 4 6Z"),
                                   path("M6.5 14H11"), path("M13 14H17.5"), path("M6.5 11H9"), path("M11 11H17.5")};
inline const IconData link = {path("M10.5 13.5C11.6 14.6 13.4 14.6 14.5 13.5L17.5 10.5C18.6 9.4 18.6 7.6 17.5 6.5"
                                   "C16.4 5.4 14.6 5.4 13.5 6.5L12.5 7.5"),
                              path("M13.5 10.5C12.4 9.4 10.6 9.4 9.5 10.5L6.5 13.5C5.4 14.6 5.4 16.4 6.5 17.5"
                                   "C7.6 18.6 9.4 18.6 10.5 17.5L11.5 16.5")};
inline const IconData search = {circle("11", "11", "6.5"), path("M16 16L20 20")};

inline const IconData archive = {path("M4 5.5H20V9H4Z"),
                                 path("M5.5 9V18.5C5.5 19.1 5.9 19.5 6.5 19.5H17.5"
                                      "C18.1 19.5 18.5 19.1 18.5 18.5V9"),
                                 path("M10 12.5H14")};

}  // namespace bl::SheetIcons
