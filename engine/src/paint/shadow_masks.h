#pragma once
// Box shadows blur a mask of their shape once per size, corners and blur, and keep it. Main loop only.

#include <cstdint>
#include <vector>

#include "ui/decoration.h"
#include "ui/geometry.h"

namespace ui::detail {

// What painting shadow s of a rounded rectangle (as paintBoxShadow takes them) at whole device
// pixels blurs and colours: made already, or made now.
bool boxShadowMade(const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr);
void makeBoxShadow(const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr);

// Masks made so far (tests).
int shadowMasksMade();
// Mask pixels blurred so far (tests): a long shape blurs only a short one.
long long shadowPixelsBlurred();
// The rows of a shadow's mask (device pixels, pad blank around the shape before the blur), as
// paint gets it or blurred afresh (tests).
std::vector<std::uint8_t> shadowMaskPixels(int w, int h, const Radius& r, double sigma, int pad, bool afresh);
// Pixels that backdrop blurs have blurred so far (tests).
std::int64_t backdropPixelsBlurred();
// Pixels that backdrop blurs laid through their shape's curve so far, and laying the whole shape
// through it instead (tests).
std::int64_t backdropPixelsThroughCurves();
void splitBackdropCopies(bool on);
// The box width of blurSurface's passes for sigma (device pixels): a pixel takes from three of
// them around it.
int blurBoxRadius(double sigma);

}  // namespace ui::detail
