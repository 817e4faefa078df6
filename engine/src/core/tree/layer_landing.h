#pragma once
// Where a layer's pixels land on the stage's, shared by the frame's paint of a layer and the
// moves of what was recorded inside it.
#include <cairo.h>

#include <unordered_set>

#include "ui/geometry.h"
#include "ui/render_box.h"
#include "transform_rect.h"

namespace ui::detail {

bool isTranslation(const cairo_matrix_t& m);
// The same scale and turn, moved by (dx, dy) device pixels.
bool movedBy(const cairo_matrix_t& a, const cairo_matrix_t& b, double dx, double dy);
inline bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) { return movedBy(a, b, 0, 0); }

// While the outermost layer laid under a scale or a turn repaints (main loop only): its pixels'
// grid as laid, and as it lies exactly. The layers inside take whole pixels of that grid, as they
// take the stage's once it lies straight on whole pixels: its pixels are then those it had.
struct TurnedGrid {
  cairo_matrix_t toStage, exactToStage;
};
const TurnedGrid*& turnedGrid();

// The layers whose last paint made them such a grid.
std::unordered_set<const RenderBox*>& paintedAsGrid();

}  // namespace ui::detail
