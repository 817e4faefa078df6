// Where a layer's pixels land: on whole pixels of the stage where only moves lie between, and
// inside a layer laid under a scale or a turn on whole pixels of that layer's own, as they land
// once it lies straight.
#include "layer_landing.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

bool detail::isTranslation(const cairo_matrix_t& m) {
  auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9; };
  return near(m.xx, 1) && near(m.yy, 1) && near(m.xy, 0) && near(m.yx, 0);
}

bool detail::movedBy(const cairo_matrix_t& a, const cairo_matrix_t& b, double dx, double dy) {
  auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9; };
  return near(a.xx, b.xx) && near(a.yx, b.yx) && near(a.xy, b.xy) && near(a.yy, b.yy) && near(a.x0 - b.x0, dx) &&
         near(a.y0 - b.y0, dy);
}

const detail::TurnedGrid*& detail::turnedGrid() {
  static const TurnedGrid* grid = nullptr;
  return grid;
}

std::unordered_set<const RenderBox*>& detail::paintedAsGrid() {
  static std::unordered_set<const RenderBox*> layers;
  return layers;
}

namespace {

using detail::isTranslation;
using detail::paintedAsGrid;
using detail::sameMatrix;
using detail::transformRect;

// From a context's device space (toStage) into the turned grid (into, inverted).
bool intoGrid(const cairo_matrix_t& toStage, const cairo_matrix_t& grid, cairo_matrix_t& out) {
  cairo_matrix_t inv = grid;
  if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return false;
  cairo_matrix_multiply(&out, &toStage, &inv);
  return isTranslation(out);
}

}  // namespace

cairo_matrix_t PaintContext::layerLanding(Offset origin, cairo_matrix_t* exact, Offset* moved) const {
  cairo_save(_cr);
  cairo_translate(_cr, origin.x, origin.y);
  cairo_scale(_cr, 1 / _dpr, 1 / _dpr);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  cairo_restore(_cr);
  cairo_matrix_t onStage;
  cairo_matrix_multiply(&onStage, &m, &_exactToStage);
  if (exact) *exact = onStage;
  const cairo_matrix_t unrounded = m;
  if (isTranslation(m) && isTranslation(_toStage) && roundToWholePixels(onStage)) {
    m = {1, 0, 0, 1, onStage.x0 - _toStage.x0, onStage.y0 - _toStage.y0};
  } else if (const detail::TurnedGrid* grid = detail::turnedGrid(); grid && isTranslation(m)) {
    cairo_matrix_t in, at;
    if (intoGrid(onStage, grid->exactToStage, in) && intoGrid(_toStage, grid->toStage, at))
      m = {1, 0, 0, 1, std::round(in.x0) - at.x0, std::round(in.y0) - at.y0};
  }
  if (moved) *moved = {m.x0 - unrounded.x0, m.y0 - unrounded.y0};
  return m;
}

bool PaintContext::roundToWholePixels(cairo_matrix_t& landing) {
  if (!isTranslation(landing)) return false;
  landing = {1, 0, 0, 1, std::round(landing.x0), std::round(landing.y0)};
  return true;
}

// A kept layer laid elsewhere carries its subtree's pixels along: their recorded bounds move with
// it, as with pixels a scroll moved, so a change inside is found where it lies in the layer.
void PaintContext::followLayerMove(RenderBox& box, Offset offset) {
  if (!box._everPainted || !box._layer) return;
  // Painted under a scale or a turn as the grid of the layers inside, it lies straight now where
  // that grid takes whole pixels: its pixels are those a paint here gives, and what was recorded
  // inside goes where they land.
  if (!box._subtreeNeedsPaint && paintedAsGrid().count(&box) && paintedTurnedNowStraight(box, offset)) {
    cairo_matrix_t exact, toStage, back = box._layerToStage, rebase;
    const cairo_matrix_t landing = layerLanding({offset.x + box._layerRect.x, offset.y + box._layerRect.y}, &exact);
    cairo_matrix_multiply(&toStage, &landing, &_toStage);
    if (sameMatrix(toStage, exact) && cairo_matrix_invert(&back) == CAIRO_STATUS_SUCCESS) {
      cairo_matrix_multiply(&rebase, &back, &toStage);
      std::function<void(RenderBox&, Offset)> follow = [&](RenderBox& b, Offset above) {
        for (RenderBox* c : b._children) {
          const Offset shift = above - c->_shiftBase;
          if (c->_everPainted)
            c->_lastDeviceBounds = transformRect(rebase, c->_lastDeviceBounds.translate(shift)).translate(-shift);
          if (c->_layer) {
            cairo_matrix_multiply(&c->_layerToStage, &c->_layerToStage, &rebase);
            cairo_matrix_multiply(&c->_layerExactToStage, &c->_layerExactToStage, &rebase);
          }
          follow(*c, above + c->_boundsShift);
        }
      };
      follow(box, box.ancestorsShift() + box._boundsShift);
      box._layerToStage = toStage;
      box._layerExactToStage = exact;
      paintedAsGrid().erase(&box);
      return;
    }
  }
  Offset moved;
  layerLanding({offset.x + box._layerRect.x, offset.y + box._layerRect.y}, nullptr, &moved);
  cairo_save(_cr);
  cairo_translate(_cr, offset.x, offset.y);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  cairo_restore(_cr);
  if (!isTranslation(m) || !isTranslation(_toStage)) return;
  m.x0 += moved.x, m.y0 += moved.y;
  cairo_matrix_t toStage;
  cairo_matrix_multiply(&toStage, &m, &_toStage);
  const Rect was = box.recordedBounds(), now = transformRect(toStage, box._localSubtreeBounds);
  const Offset by{now.x - was.x, now.y - was.y};
  if (std::abs(now.width - was.width) > 1e-6 || std::abs(now.height - was.height) > 1e-6) return;
  if (by.x == 0 && by.y == 0) return;
  box._lastDeviceBounds = box._lastDeviceBounds.translate(by);
  box._boundsShift += by;
}

// A layer painted while a scale or a turn lay above it, laid straight now (an entrance's scale has
// ended) where followLayerMove did not find its pixels standing: the frame paints it again.
bool PaintContext::paintedTurnedNowStraight(const RenderBox& box, Offset offset) const {
  if (!box._layer || isTranslation(box._layerToStage) || !isTranslation(_toStage)) return false;
  return isTranslation(layerLanding({offset.x + box._layerRect.x, offset.y + box._layerRect.y}));
}

}  // namespace ui
