#pragma once
// A clip over a stack whose first children are fills of one colour along each row (a plain
// colour, gradients straight down over it: a hero's placeholder and its scrims) lays those fills
// down together: their colours are composed into one column of device pixels first, and each row
// the clip lets through whole is written once, instead of every fill blending over the whole
// area in turn. Where the clip cuts in (curved corners, edges between device pixels) the fills
// are painted as before. Main loop only.
#include <cairo.h>

#include <functional>
#include <vector>

#include "ui/decoration.h"
#include "ui/render_box.h"

namespace ui::detail {

// Paints box's only child under applyClip (box's clip, applied to cx's context) when the child
// is such a stack, interior (box's local space) saying what the clip lets through whole; false
// (nothing painted) otherwise.
bool paintFlatRowsFirst(PaintContext& cx, RenderBox& box, Offset offset, const std::vector<Rect>& interior,
                        const std::function<void()>& applyClip);

// Whether box's own fill was laid down with the rows already (it paints only its children then).
bool fillLaidWithRows(const RenderBox* box);

// The decoration box paints, when it is a decorated box (null otherwise).
const Decoration* decorationOf(const RenderBox& box);

// Stacks laid down this way so far, and painting them fill by fill instead (tests).
int flatRowsLaid();
void composeFlatRows(bool on);

}  // namespace ui::detail
