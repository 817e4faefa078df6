#pragma once
// A page fading in over nothing but the window's background is laid down with the background in
// one pass over memory, instead of clearing the stage and then blending the page's layer over
// the cleared pixels (two passes over the window, one of them read and written).
//
// The stage owes its clear until something paints straight into its surface; a fading layer
// that is the first to paint and covers the whole repaint pays it by blending with the colour
// itself. Main loop only.
#include <cairo.h>

#include <functional>

#include "ui/geometry.h"

namespace ui {
class RenderBox;
}

namespace ui::detail {

// The frame's paint of region on surface begins: a clear to background is owed (both stay alive
// until settleOwedClear).
void oweClear(cairo_surface_t* surface, const cairo_region_t* region, Color background);
// Pays the owed clear, if any: before anything paints into the surface, and when the paint ends.
void settleOwedClear();
// Pays it when the paint ends, however it ends.
struct OwedClearScope {
  OwedClearScope() = default;
  OwedClearScope(const OwedClearScope&) = delete;
  OwedClearScope& operator=(const OwedClearScope&) = delete;
  ~OwedClearScope() { settleOwedClear(); }
};

// Lays layer (device pixels, where cr's user origin falls) at alpha over the owed clear in one
// pass, when cr draws straight into the owed surface, the layer lands on whole device pixels and
// covers everything the clip lets through, and opaque(part) says it holds no translucent pixel in
// part (its own device pixels that the clear owed reaches); true when done (the clear is paid),
// false (nothing done) otherwise. At an alpha of 1 the layer need not be opaque: laid down
// whole, each of its pixels goes over the clear's colour in the same pass (a page kept in its
// layer under a dialog's tint), which stays owed until the next paint into the surface.
bool fadeOverOwedClear(cairo_t* cr, cairo_surface_t* layer, double alpha,
                       const std::function<bool(const cairo_rectangle_int_t& part)>& opaque);

// Whether a layer laid down whole is still owed, untinted: the next paint into the surface lays
// it first.
bool owesLayDown();
// Lays the owed layer down with tint filled over it (rect, in cr's user space, painted with OVER)
// in the same pass, when the fill covers everything the owed region holds and the clip lets all
// of it through; true when done (the tint owed with the layer, both laid by the next paint into
// the surface), false (nothing done) otherwise.
bool tintOwedLayDown(cairo_t* cr, const Rect& rect, Color tint);
// The same for box about to paint at offset, when it paints nothing but a plain colour over its
// whole size (a route's barrier); it then paints only its children (paint/decoration.cc).
bool tintsOwedLayDown(RenderBox& box, cairo_t* cr, Offset offset);
// Lays the owed layer down, with its tint if one was filled over it, and layer (at alpha, under
// the scale cr lays it with, as scaledFadeOver lays it) over them in the same pass, when the clip
// lets all of the owed region through and no more; true when done (the clear, the layer and
// the tint paid), false (nothing done) otherwise.
bool scaledOverOwedLayDown(cairo_t* cr, cairo_surface_t* layer, double alpha);

// Lays layer (device pixels, where cr's user origin falls) at alpha (below 1) over what cr's
// target holds in one pass, reading and writing only where the layer is not clear (a face under
// its cross-fade mostly is), when cr draws with OVER into an ARGB32 image and the layer lands on
// whole device pixels. Where the clip cuts into pixels (curved corners), cairo blends them; true
// when done, false (nothing done) otherwise.
bool fadeOver(cairo_t* cr, cairo_surface_t* layer, double alpha);

// Lays layer (device pixels, where cr's user origin falls) at alpha (at most 1) over what cr's
// target holds, under the scale cr lays it with (a dialog's entrance), in one pass: sampled as
// cairo's default filter samples it there (bilinear, from three quarters up) and blended as
// cairo blends it, within two levels where a sample falls on the edge of a weight. Only
// where cr draws with OVER into an ARGB32 image, unturned; true when done, false (nothing done)
// otherwise.
bool scaledFadeOver(cairo_t* cr, cairo_surface_t* layer, double alpha);

// The device pixels the stage's paints owed a clear to so far (tests).
long long pixelsOwedClear();
// Fades laid over the clear in one pass so far, fades laid by fadeOver, and clearing first and
// blending through cairo instead (tests).
int fadesOverClear();
int fadesOver();
int tintsOverLayDown();
int scaledFadesOver();
int scaledFadesInLayDown();
void fuseFades(bool on);
// Eight pixels a step where the processor can, or fewer (tests compare the two).
void fadeWide(bool on);

}  // namespace ui::detail
