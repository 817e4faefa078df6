/*
 * Holds the icon shapes as constant data, built from two helpers that attach the shared stroke
 * attributes to a path or circle. As inline variables they exist once in the whole program,
 * however many sources include them. Coordinates are strings because iconSvg copies them into the
 * markup as text, and "currentColor" is left for it to fill in.
 */
#pragma once
// The app's line icons: element records on a 24-unit grid, strokes 1.5 wide
// with round caps and joins, no fill (drawn with AppIcon).

#include "core/widgets/app_icon.h"

namespace bl::AppIcons {

namespace detail {
// No fill is set, so closed shapes stay outlines too: they inherit fill="none" from the root
// element iconSvg writes. The 1.5 is a default that AppIconOptions::stroke overrides.
inline IconElement path(std::string d) {
  return {"path",
          {{"d", std::move(d)},
           {"stroke", "currentColor"},
           {"strokeWidth", "1.5"},
           {"strokeLinecap", "round"},
           {"strokeLinejoin", "round"}}};
}
inline IconElement circle(std::string cx, std::string cy, std::string r) {
  return {"circle",
          {{"cx", std::move(cx)},
           {"cy", std::move(cy)},
           {"r", std::move(r)},
           {"stroke", "currentColor"},
           {"strokeWidth", "1.5"}}};
}
}  // namespace detail

// An information circle: the ring, the stem and a dot at 12, 8.25.
inline const IconData info = {detail::circle("12", "12", "10"), detail::path("M12 16V12"),
                              detail::path("M12 8.25H12.01")};
inline const IconData successCircle = {detail::circle("12", "12", "10"), detail::path("M8 12.5L10.8 15.2L16 9.2")};
inline const IconData errorCircle = {detail::circle("12", "12", "10"), detail::path("M12 7.5V12.75"),
                                     detail::path("M12 16.25H12.01")};
inline const IconData warning = {
    detail::path("M10.3 4.1L2.6 17.6C1.8 19 2.8 20.6 4.3 20.6H19.7C21.2 20.6 22.2 19 21.4 17.6"
                 "L13.7 4.1C12.9 2.8 11.1 2.8 10.3 4.1Z"),
    detail::path("M12 9V13.5"), detail::path("M12 17H12.01")};
// The triangle runs from x 10 to about 16, which puts its centre of mass at 10 + 6/3 = 12, the
// centre of the ring. Centring its box instead would make it look shifted to the left.
inline const IconData playCircle = {detail::circle("12", "12", "10"),
                                    detail::path("M10 8.6V15.4C10 15.9 10.5 16.2 10.9 15.9L15.8 12.6"
                                                 "C16.2 12.3 16.2 11.7 15.8 11.4L10.9 8.1C10.5 7.8 10 8.1 10 8.6Z")};
inline const IconData chat = {detail::path("M4 5H20V16H9L5 19.5V16H4Z")};
inline const IconData play = {
    detail::path("M7 5.2V18.8C7 19.6 7.9 20.1 8.6 19.6L18.6 13C19.2 12.6 19.2 11.4 18.6 11"
                 "L8.6 4.4C7.9 3.9 7 4.4 7 5.2Z")};
// The outline is the same string as in bookmarkCheck, so switching between the two changes only
// the mark inside. Edit both together.
inline const IconData bookmarkPlus = {detail::path("M6 4.5C6 3.7 6.7 3 7.5 3H16.5C17.3 3 18 3.7 18 4.5V21L12 17L6 21Z"),
                                      detail::path("M12 7.5V12.5"), detail::path("M9.5 10H14.5")};
inline const IconData bookmarkCheck = {
    detail::path("M6 4.5C6 3.7 6.7 3 7.5 3H16.5C17.3 3 18 3.7 18 4.5V21L12 17L6 21Z"),
    detail::path("M9.3 10.2L11.2 12L14.8 8.4")};
inline const IconData eye = {detail::path("M2.5 12C4.6 7.8 8 5.5 12 5.5C16 5.5 19.4 7.8 21.5 12"
                                          "C19.4 16.2 16 18.5 12 18.5C8 18.5 4.6 16.2 2.5 12Z"),
                             detail::circle("12", "12", "3")};
// Shaft and arrowhead share the point 12, 14.5, so the tip stays joined at larger stroke widths.
inline const IconData downloadTray = {
    detail::path("M12 3.5V14.5"), detail::path("M7.5 10L12 14.5L16.5 10"),
    detail::path("M4 15.5V18.5C4 19.6 4.9 20.5 6 20.5H18C19.1 20.5 20 19.6 20 18.5V15.5")};
// The chevrons are mirrored pairs: left and right swap x for 24 - x (tips at 8 and 16), down and
// up do the same with y. Keep that when changing one, or the pair will no longer line up.
inline const IconData chevronLeft = {detail::path("M15 5L8 12L15 19")};
inline const IconData chevronRight = {detail::path("M9 5L16 12L9 19")};
inline const IconData chevronDown = {detail::path("M5 9L12 16L19 9")};
inline const IconData chevronUp = {detail::path("M5 15L12 8L19 15")};
// The frame is left open at the upper right, from 11, 4 round to 20, 13, to make room for the
// cross.
inline const IconData brokenImage = {
    detail::path("M20 13V18C20 19.1 19.1 20 18 20H6C4.9 20 4 19.1 4 18V6C4 4.9 4.9 4 6 4H11"),
    detail::path("M4 16L8.5 11.5L12 15"), detail::path("M15 4L21 10"), detail::path("M21 4L15 10")};
// The ear cups mirror each other about x = 12; the last path is the microphone arm, which starts
// at the foot of the right cup.
inline const IconData headset = {
    detail::path("M4 14V12C4 7.6 7.6 4 12 4C16.4 4 20 7.6 20 12V14"),
    detail::path("M4 14C4 13.4 4.4 13 5 13H6.5C7.3 13 8 13.7 8 14.5V17.5C8 18.3 7.3 19 6.5 19H6"
                 "C4.9 19 4 18.1 4 17Z"),
    detail::path("M20 14C20 13.4 19.6 13 19 13H17.5C16.7 13 16 13.7 16 14.5V17.5"
                 "C16 18.3 16.7 19 17.5 19H18C19.1 19 20 18.1 20 17Z"),
    detail::path("M18 19C18 20.1 17.1 21 16 21H13")};
inline const IconData plus = {detail::path("M12 5V19"), detail::path("M5 12H19")};
// A filled star, its points rounded by the stroke (ratings).
inline const IconData star = {
    {"path",
     {{"d",
       "M12 3L14.468698 9.102129L21.035037 9.564339L15.994437 13.797871L17.58396 20.185661L12 16.7L6.41604 "
       "20.185661L8.005563 13.797871L2.964963 9.564339L9.531302 9.102129Z"},
      {"fill", "currentColor"},
      {"stroke", "currentColor"},
      {"strokeWidth", "2"},
      {"strokeLinecap", "round"},
      {"strokeLinejoin", "round"}}}};
inline const IconData check = {detail::path("M5 12.5L9.5 17L19 7.5")};
inline const IconData close = {detail::path("M6 6L18 18"), detail::path("M18 6L6 18")};
// The arc stops short of a full circle at 18.6, 7.6, and the arrowhead has its corner close by at
// 19, 8.
inline const IconData refresh = {detail::path("M20 12C20 16.4 16.4 20 12 20C7.6 20 4 16.4 4 12C4 7.6 7.6 4 12 4"
                                              "C14.8 4 17.2 5.4 18.6 7.6"),
                                 detail::path("M19 3.5V8H14.5")};
// The shackle ends at y = 11, the top edge of the body; move both together.
inline const IconData lock = {detail::path("M7 11V8C7 5.2 9.2 3 12 3C14.8 3 17 5.2 17 8V11"),
                              detail::path("M5.5 11H18.5V20.5H5.5Z")};
inline const IconData crown = {detail::path("M4 18L3 8L8.5 12L12 5L15.5 12L21 8L20 18Z")};

}  // namespace bl::AppIcons
