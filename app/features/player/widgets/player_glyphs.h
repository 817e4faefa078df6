/*
 * Builds the control icons as lists of SVG-style elements, mostly paths made by two small helpers,
 * one for outlines and one for filled shapes. The fixed icons are inline constants, so the files
 * that include this header share one object for each. The speaker is a function instead, because
 * its parts depend on the level to show. Strokes and fills are given as currentColor, which leaves
 * the colour to whoever draws the icon.
 */
#pragma once
// The stroke glyphs of the player controls, on the 24-unit icon canvas.

#include "core/widgets/app_icon.h"

namespace bl::PlayerGlyphs {

namespace detail {
// No stroke width is set here, so the drawing side has to supply one. The fill is switched off
// explicitly because SVG shapes are filled black by default.
inline IconElement line(const char* d) {
  return {"path",
          {{"d", d},
           {"stroke", "currentColor"},
           {"strokeLinecap", "round"},
           {"strokeLinejoin", "round"},
           {"fill", "none"}}};
}
// For shapes that must read as a mass, such as play and pause; there is no stroke, so the path
// itself is the full extent.
inline IconElement solid(const char* d) { return {"path", {{"d", d}, {"fill", "currentColor"}}}; }
}  // namespace detail

inline const IconData back = {detail::line("M19 12H5"), detail::line("M11 6L5 12L11 18")};
// A screen with a two-way arrow across it: not the four corners of full screen.
inline const IconData fit = {detail::line("M3 6.5C3 5.7 3.7 5 4.5 5H19.5C20.3 5 21 5.7 21 6.5V17.5C21 18.3 20.3 19 "
                                          "19.5 19H4.5C3.7 19 3 18.3 3 17.5Z"),
                             detail::line("M7 12H17"), detail::line("M9.5 9.5L7 12L9.5 14.5"),
                             detail::line("M14.5 9.5L17 12L14.5 14.5")};
// The same frame as fit and subtitles, with a small window in its lower right corner; a change to
// the frame has to be made in all three.
inline const IconData pip = {detail::line("M3 6.5C3 5.7 3.7 5 4.5 5H19.5C20.3 5 21 5.7 21 6.5V17.5C21 18.3 20.3 19 "
                                          "19.5 19H4.5C3.7 19 3 18.3 3 17.5Z"),
                             detail::line("M12.5 12H18V16H12.5Z")};
inline const IconData moon = {detail::line("M20 14.5A8 8 0 1 1 9.5 4A6.5 6.5 0 0 0 20 14.5Z")};
inline const IconData tv = {detail::line("M3 5.5H21V16.5H3Z"), detail::line("M8 20H16")};
// The corner points sit at 4 and 20, so the brackets open inwards; exitFullscreen moves them to 9
// and 15 and turns them outwards.
inline const IconData enterFullscreen = {detail::line("M4 9V4H9"), detail::line("M15 4H20V9"),
                                         detail::line("M20 15V20H15"), detail::line("M9 20H4V15")};
inline const IconData exitFullscreen = {detail::line("M9 4V9H4"), detail::line("M20 9H15V4"),
                                        detail::line("M15 20V15H20"), detail::line("M4 15H9V20")};
// The 0.01-long strokes are dots: the round caps give them their size, and the long stroke below
// them is the space bar.
inline const IconData keyboard = {detail::line("M3 7.5C3 6.7 3.7 6 4.5 6H19.5C20.3 6 21 6.7 21 7.5V16.5C21 17.3 20.3 "
                                               "18 19.5 18H4.5C3.7 18 3 17.3 3 16.5Z"),
                                  detail::line("M7 10H7.01M11 10H11.01M15 10H15.01M8 14H16")};
inline const IconData lock = {detail::line("M6 11H18V20H6Z"), detail::line("M8.5 11V8A3.5 3.5 0 0 1 15.5 8V11")};
// The same body as lock, but the arc stops at 15, 6.5 instead of coming down to the body, which
// leaves the shackle open.
inline const IconData unlock = {detail::line("M6 11H18V20H6Z"), detail::line("M8.5 11V8A3.5 3.5 0 0 1 15 6.5")};
inline const IconData seekBack = {detail::line("M4 12A8 8 0 1 0 6.3 6.3"), detail::line("M4 4V8.5H8.5"),
                                  detail::line("M10 10V15M13 10H15.5V15H13Z")};
// The arc and arrowhead are those of seekBack mirrored about x = 12 (6.3 becomes 17.7). The digits
// 10 are moved one unit left, not mirrored, so that they stay readable.
inline const IconData seekForward = {detail::line("M20 12A8 8 0 1 1 17.7 6.3"), detail::line("M20 4V8.5H15.5"),
                                     detail::line("M9 10V15M12 10H14.5V15H12Z")};
inline const IconData play = {detail::solid("M8 5.5V18.5L19 12Z")};
inline const IconData pause = {detail::solid("M7 5H10.5V19H7Z"), detail::solid("M13.5 5H17V19H13.5Z")};
inline const IconData gear = {
    {"circle", {{"cx", "12"}, {"cy", "12"}, {"r", "3"}, {"stroke", "currentColor"}, {"fill", "none"}}},
    detail::line("M12 3V5.5M12 18.5V21M3 12H5.5M18.5 12H21M5.6 5.6L7.4 7.4M16.6 16.6L18.4 18.4M5.6 18.4L7.4 "
                 "16.6M16.6 7.4L18.4 5.6")};
// The ends of the arc are 16 apart, the full diameter, so it is a half circle, and the needle
// starts from its centre at 12, 16.
inline const IconData gauge = {detail::line("M4 16A8 8 0 1 1 20 16"), detail::line("M12 16L16 10")};
inline const IconData episodes = {detail::line("M4 6H20M4 12H20M4 18H14")};
// Both note heads are centred 2.5, their own radius, to the left of a stem's foot, so their edges
// touch the stems.
inline const IconData audio = {
    detail::line("M9 18V6L19 4V16"),
    {"circle", {{"cx", "6.5"}, {"cy", "18"}, {"r", "2.5"}, {"stroke", "currentColor"}, {"fill", "none"}}},
    {"circle", {{"cx", "16.5"}, {"cy", "16"}, {"r", "2.5"}, {"stroke", "currentColor"}, {"fill", "none"}}}};
inline const IconData subtitles = {detail::line("M3 6.5C3 5.7 3.7 5 4.5 5H19.5C20.3 5 21 5.7 21 6.5V17.5C21 18.3 20.3 "
                                                "19 19.5 19H4.5C3.7 19 3 18.3 3 17.5Z"),
                                   detail::line("M7 13H10M13 13H17M7 16H14")};
inline const IconData prev = {detail::line("M6 5V19"), detail::line("M18 5L9 12L18 19Z")};
inline const IconData next = {detail::line("M18 5V19"), detail::line("M6 5L15 12L6 19Z")};
inline const IconData fastForward = {detail::solid("M3.5 6V18L11.5 12Z"), detail::solid("M12.5 6V18L20.5 12Z")};

// A speaker with no, one or two waves, or crossed out.
inline IconData speaker(int waves, bool crossed = false) {
  IconData icon = {detail::line("M4 9.5H7.5L12 5.5V18.5L7.5 14.5H4Z")};
  // Returns before the waves are looked at, so a crossed speaker has none whatever count is
  // passed.
  if (crossed) {
    icon.push_back(detail::line("M15.5 9.5L20.5 14.5"));
    icon.push_back(detail::line("M20.5 9.5L15.5 14.5"));
    return icon;
  }
  // The waves add up: 1 draws the inner one, 2 or more draws both, and 0 or less leaves the bare
  // speaker.
  if (waves >= 1) icon.push_back(detail::line("M15.5 9.5C16.4 10.9 16.4 13.1 15.5 14.5"));
  if (waves >= 2) icon.push_back(detail::line("M18.3 7C20.3 9.9 20.3 14.1 18.3 17"));
  return icon;
}

}  // namespace bl::PlayerGlyphs
