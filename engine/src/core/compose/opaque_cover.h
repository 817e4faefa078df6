#pragma once
// Where a frame's damage lies under opaque pixels painted this frame (a video picture with its
// bars), clearing it to the background first only costs a pass over memory that is then
// painted over anyway.
#include <cairo.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/geometry.h"

namespace ui {
class RenderBox;
}

namespace ui::detail {

// What covers region (device pixels of the stage): boxes under root that fill whole device pixels
// opaquely when painted, reached through boxes that pass their children's pixels through unchanged.
struct RegionCover {
  bool whole = false;  // every rectangle of region lies under one of them
  // The last of them in paint order that lies over at least half of region, and its pixels:
  // what paints before it is painted over there.
  const RenderBox* top = nullptr;
  cairo_rectangle_int_t topPixels{};
};
RegionCover coverOf(const RenderBox& root, const cairo_region_t* region, double devicePixelRatio);

// The boxes that paint before cover on the way down to it: the children of each of its ancestors
// that come before the one it lies in.
std::vector<const RenderBox*> paintedBefore(const RenderBox& cover);

// The device pixels region holds (its rectangles do not overlap).
std::int64_t regionArea(const cairo_region_t* region);

// True when the children of a repaint boundary fill every device pixel of its layer (bounds:
// local logical pixels, as the layer is laid out) opaquely, so the layer need not be cleared
// before it is painted again.
bool coversLayer(const RenderBox& boundary, const Rect& bounds, double devicePixelRatio);

// Rectangles (box's local logical pixels) that box's children fill opaquely whenever they paint,
// found within maxVisits boxes (only those laid out over `within`, when given): what the box
// paints under them is painted over.
std::vector<Rect> opaqueChildCovers(const RenderBox& box, int maxVisits, const std::optional<Rect>& within = {});

}  // namespace ui::detail
