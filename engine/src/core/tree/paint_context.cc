// Painting a tree: children fresh, recorded or from their layers, and the cover that hides what lies
// under it.
#include "ui/render_box.h"

#include "detached_paint.h"
#include "layer_bounds.h"
#include "layer_landing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "../../paint/fade_over_clear.h"
#include "../compose/layer_pool.h"
#include "../compose/opaque_cover.h"
#include "ui/stage.h"
#include "ui/view_error.h"
#include "view_error_box.h"

namespace ui {

using detail::isTranslation;
using detail::movedBy;
using detail::paintedAsGrid;
using detail::sameMatrix;
using detail::transformRect;


namespace {

// The context painting apart from the stage, while one does (main loop only).
const PaintContext* gDetached = nullptr;

void paintFresh(PaintContext& cx, RenderBox& box, Offset offset) {
  if (box.failed()) {
    detail::paintErrorBox(cx.cr(), offset, box.size());
    return;
  }
  const double alpha = box.isRepaintBoundary() ? box.layerOpacity() : 1;
  if (alpha <= 0) return;
  if (alpha >= 1) {
    box.paint(cx, offset);
    return;
  }
  cairo_push_group(cx.cr());
  try {
    box.paint(cx, offset);
  } catch (...) {
    cairo_pattern_destroy(cairo_pop_group(cx.cr()));
    throw;
  }
  cairo_pop_group_to_source(cx.cr());
  cairo_paint_with_alpha(cx.cr(), alpha);
}

}  // namespace

void detail::paintDetached(cairo_t* cr, double devicePixelRatio, RenderBox& box) {
  PaintContext cx(cr, devicePixelRatio);
  const PaintContext* outer = std::exchange(gDetached, &cx);
  try {
    paintFresh(cx, box, {});
  } catch (...) {
    gDetached = outer;
    throw;
  }
  gDetached = outer;
}

void PaintContext::paintChild(RenderBox& child, Offset offset) {
  if (this == gDetached) {
    paintFresh(*this, child, offset);
    return;
  }
  if (_cover == &child) {
    _cover = nullptr;  // what paints from here on lies over it
  } else if (_cover && std::find(_belowCover.begin(), _belowCover.end(), &child) != _belowCover.end()) {
    paintBesideCover(child, offset);
    return;
  }
  if (child._subtreeNeedsPaint || !child._everPainted) {
    if (leaveOutOfStage(child, offset)) return;
  } else {
    double x1, y1, x2, y2;
    cairo_clip_extents(_cr, &x1, &y1, &x2, &y2);
    // Antialiased edges reach a little past the geometry: keep a pixel of margin.
    const Rect local = child._localSubtreeBounds.translate(offset).inflate(1);
    if (!local.overlaps(Rect::fromLTRB(x1, y1, x2, y2))) return;
    // The damage may be strips far apart (a scrolled-in row and the thumb): test against each.
    if (const cairo_region_t* strips = _region ? _region : _within) {
      cairo_matrix_t m;
      cairo_get_matrix(_cr, &m);
      const Rect d = transformRect(m, local);
      cairo_rectangle_int_t ri{int(std::floor(d.x)), int(std::floor(d.y)), 0, 0};
      ri.width = int(std::ceil(d.right())) - ri.x;
      ri.height = int(std::ceil(d.bottom())) - ri.y;
      if (cairo_region_contains_rectangle(strips, &ri) == CAIRO_REGION_OVERLAP_OUT) return;
    }
  }
  if (child._stage) child._stage->notePainting(child);
  if (child.isRepaintBoundary()) {
    paintLayer(child, offset);
  } else {
    paintInto(child, offset);
  }
}

// Painting straight into the stage, a box owed a paint that lies wholly outside the clip (below
// the view, past the damage) would paint no pixel: it stays owed, so the paint that first reaches
// its pixels paints it. Its bounds now are recorded for its parent's, which that paint enters by
// them; and it is no longer marked itself, so a later move or change damages where it goes.
bool PaintContext::leaveOutOfStage(RenderBox& child, Offset offset) {
  if (!_region || child._failed) return false;
  double x1, y1, x2, y2;
  cairo_clip_extents(_cr, &x1, &y1, &x2, &y2);
  const Rect clip = Rect::fromLTRB(x1, y1, x2, y2);
  // Its own bounds first: a box in view is told without a walk of its subtree.
  if (child.paintBounds().translate(offset).inflate(1).overlaps(clip)) return false;
  const Rect bounds = child.subtreeBoundsOver(true);
  if (bounds.translate(offset).inflate(1).overlaps(clip)) return false;
  child._localSubtreeBounds = bounds;
  child._needsPaint = false;
  child._subtreeNeedsPaint = true;
  return true;
}

void PaintContext::paintBesideCover(RenderBox& box, Offset offset) {
  const RenderBox* cover = std::exchange(_cover, nullptr);
  const cairo_region_t* region = std::exchange(_region, _besideCover);
  cairo_save(_cr);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  cairo_identity_matrix(_cr);
  cairo_rectangle(_cr, 0, 0, 0, 0);  // no damage beside it: nothing
  for (int i = 0, n = cairo_region_num_rectangles(_region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(_region, i, &r);
    cairo_rectangle(_cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(_cr);
  cairo_set_matrix(_cr, &m);
  auto restore = [&] {
    cairo_restore(_cr);
    _region = region;
    _cover = cover;
  };
  try {
    paintChild(box, offset);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void PaintContext::paintChildIn(RenderBox& child, Offset offset, const Rect& visible) {
  if (this == gDetached) {
    if (child.subtreeBounds().translate(offset).inflate(1).overlaps(visible)) paintFresh(*this, child, offset);
    return;
  }
  // Whether a child owed a paint reaches the view is told from its clean parts' recorded bounds.
  const bool clean = !child._subtreeNeedsPaint && child._everPainted;
  const Rect local = child.subtreeBoundsOver(true).translate(offset).inflate(1);
  if (!local.overlaps(visible)) {
    if (!clean && child._parent && child._stage) child._stage->noteLeftUnpainted(*child._parent);
    return;
  }
  paintChild(child, offset);
}

void PaintContext::record(RenderBox& box, Offset offset) {
  box._needsPaint = box._subtreeNeedsPaint = false;
  box._changedWithin.reset();
  box._everPainted = true;
  Rect local = box.paintBounds();
  if (!box.clipsChildren() && !box._failed) {
    for (RenderBox* c : box._children) {
      cairo_matrix_t m;
      cairo_matrix_init_identity(&m);
      box.applyPaintTransform(*c, m);
      local = local.expandToInclude(transformRect(m, c->_localSubtreeBounds));
    }
  }
  box._localSubtreeBounds = local;
  cairo_save(_cr);
  cairo_translate(_cr, offset.x, offset.y);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  cairo_restore(_cr);
  cairo_matrix_t toStage;
  cairo_matrix_multiply(&toStage, &m, &_toStage);
  box._lastDeviceBounds = transformRect(toStage, local);
  box._shiftBase = _shiftAbove;
  box._paintedInStage = _region && box.layerOpacity() >= 1;
  if (box._stage) box._stage->stats().painted++;
}

void PaintContext::paintInto(RenderBox& box, Offset offset) {
  paintOwnBelowShift(box, offset);
  record(box, offset);
}

// Descendants record their bounds with this box's moves counted in.
void PaintContext::paintOwnBelowShift(RenderBox& box, Offset offset) {
  const Offset above = _shiftAbove;
  _shiftAbove = above + box._boundsShift;
  try {
    paintOwn(box, offset);
  } catch (...) {
    _shiftAbove = above;
    throw;
  }
  _shiftAbove = above;
}

void PaintContext::paintOwn(RenderBox& box, Offset offset) {
  // A plain fill over a kept layer just laid down whole goes down with it in one pass.
  if (_region && box._stage && (box._failed || !box.paintsNoPixels()) &&
      (box._failed || !detail::owesLayDown() || !detail::tintsOwedLayDown(box, _cr, offset)))
    box._stage->beforeStagePaint();
  if (box._failed) {
    detail::paintErrorBox(_cr, offset, box._size);
    return;
  }
  try {
    box.paint(*this, offset);
  } catch (const detail::PaintAborted&) {
    throw;
  } catch (...) {
    box.fail(std::current_exception(), "painting");
    throw detail::PaintAborted{};
  }
}

namespace {

// Where a subtree puts pixels (painted), and the room its boxes take (every box's size, as its
// damage counts it): a box that paints only its children adds none of its own size to painted (a
// centring box around a card). own is false for a layer's root that holds only its children.
struct Reach {
  Rect room, painted;
};
Reach reachOf(RenderBox& box, bool own) {
  const Rect bounds = box.paintBounds();
  const bool onlyChildren = !own || box.paintsOnlyChildren();
  if (box.clipsChildren() && !onlyChildren) return {bounds, bounds};
  Reach r{bounds, onlyChildren ? Rect{} : bounds};
  if (box.layerOpacity() <= 0 && !box.isRepaintBoundary()) return r;
  for (RenderBox* c : box.children()) {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    box.applyPaintTransform(*c, m);
    const Reach inner = reachOf(*c, true);
    r.room = r.room.expandToInclude(transformRect(m, inner.room));
    r.painted = r.painted.expandToInclude(transformRect(m, inner.painted));
  }
  // A clip that paints nothing of its own puts pixels only where its children reach inside it.
  if (box.clipsChildren()) return {bounds, r.painted.intersect(bounds)};
  return r;
}

}  // namespace

// A layer whose subtree paints on less than half of its boxes' room, and leaves much of it bare
// (a card in a window-sized centring box), holds only where it paints, on the device-pixel grid of
// the box's origin so its pixels sample as they would in the roomy one. Any other keeps its boxes'
// room, where content that grows or moves inside still repaints only what changed.
Rect detail::layerBounds(RenderBox& box, double dpr) {
  constexpr double kBareDevicePixels = 512 * 512;
  const Reach r = reachOf(box, !box.layerHoldsOnlyChildren());
  const double painted = r.painted.isEmpty() ? 0 : r.painted.width * r.painted.height;
  const double roomy = r.room.width * r.room.height;
  if (painted * 2 > roomy || (roomy - painted) * dpr * dpr < kBareDevicePixels) return r.room;
  if (r.painted.isEmpty()) return Rect::fromOffsetSize({}, {1 / dpr, 1 / dpr});
  const double x0 = std::floor(r.painted.x * dpr), y0 = std::floor(r.painted.y * dpr);
  const double x1 = std::ceil(r.painted.right() * dpr), y1 = std::ceil(r.painted.bottom() * dpr);
  return Rect::fromLTRB(x0 / dpr, y0 / dpr, x1 / dpr, y1 / dpr);
}

void PaintContext::paintLayer(RenderBox& box, Offset offset) {
  followLayerMove(box, offset);
  const bool repaint = box._subtreeNeedsPaint || !box._layer || paintedTurnedNowStraight(box, offset);
  cairo_region_t* within = nullptr;  // what was repainted, when not all of it
  if (repaint) {
    box._layerOwedAhead = false;
    const Rect bounds = detail::layerBounds(box, _dpr);
    // Inside the layer, map layer device pixels back to the stage's through where the layer lands.
    cairo_matrix_t exact;
    const cairo_matrix_t landing = layerLanding({offset.x + bounds.x, offset.y + bounds.y}, &exact);
    cairo_matrix_t toStage;
    cairo_matrix_multiply(&toStage, &landing, &_toStage);
    within = repaintLayer(box, bounds, toStage, exact);
  } else if (box._stage) {
    box._stage->stats().layersKept++;
  }
  const bool changed = repaint && (!within || !cairo_region_is_empty(within));
  Offset moved;
  const cairo_matrix_t laid = layerLanding({offset.x + box._layerRect.x, offset.y + box._layerRect.y}, nullptr, &moved);
  cairo_save(_cr);
  cairo_set_matrix(_cr, &laid);
  const double alpha = box.layerOpacity();
  // A page fading in over nothing but the background is laid down with it in one pass; a page
  // laid down whole, in place of the clear; a dialog growing in over the page kept under its tint,
  // with the page and the tint.
  const bool fused =
      _region && (detail::fadeOverOwedClear(_cr, box._layer, alpha,
                                            [&box, this](const cairo_rectangle_int_t& part) {
                                              const Rect& l = box._layerRect;
                                              return detail::coversLayer(box,
                                                                         {l.x + part.x / _dpr, l.y + part.y / _dpr,
                                                                          part.width / _dpr, part.height / _dpr},
                                                                         _dpr);
                                            }) ||
                  detail::scaledOverOwedLayDown(_cr, box._layer, alpha));
  // Over the video plane, the stage may lay the layer under the picture's composite itself.
  if (!fused && _region && box._stage && !box._stage->takeLayerOverPlane(box, changed, within, _cr)) {
    box._stage->beforeStagePaint();
  }
  if (within) cairo_region_destroy(within);
  if (!fused && !detail::fadeOver(_cr, box._layer, alpha) && !detail::scaledFadeOver(_cr, box._layer, alpha)) {
    cairo_set_source_surface(_cr, box._layer, 0, 0);
    if (alpha < 1) {
      cairo_paint_with_alpha(_cr, alpha);
    } else {
      cairo_paint(_cr);
    }
  }
  cairo_restore(_cr);
  // Record where the layer landed this time (it may have moved without repainting).
  cairo_save(_cr);
  cairo_translate(_cr, offset.x, offset.y);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  cairo_restore(_cr);
  m.x0 += moved.x, m.y0 += moved.y;  // as the layer's pixels were, onto whole pixels
  cairo_matrix_t toStage;
  cairo_matrix_multiply(&toStage, &m, &_toStage);
  box._lastDeviceBounds = transformRect(toStage, box._localSubtreeBounds);
  box._shiftBase = _shiftAbove;
  box._needsPaint = box._subtreeNeedsPaint = false;
  box._changedWithin.reset();
  box._everPainted = true;
}

namespace {

bool sameBounds(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void clipTo(cairo_t* cr, const cairo_region_t* region) {
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

// A layer's pixels stand where it lands as it did, or where it only moved by whole device pixels,
// its fraction unchanged (a row of a scrolled list): its subtree's recorded bounds and the damage
// owed to it moved with it (followLayerMove, Stage::oweLayer).
bool landsAsItsPixels(const cairo_matrix_t& last, const cairo_matrix_t& lastExact, const cairo_matrix_t& toStage,
                      const cairo_matrix_t& exact) {
  if (sameMatrix(toStage, last)) return true;
  const double dx = toStage.x0 - last.x0, dy = toStage.y0 - last.y0;
  if (dx != std::round(dx) || dy != std::round(dy)) return false;
  // Every pixel painted inside lands the same within the layer under either.
  return movedBy(toStage, last, dx, dy) && movedBy(exact, lastExact, dx, dy);
}

}  // namespace

cairo_region_t* PaintContext::repaintLayer(RenderBox& box, const Rect& bounds, const cairo_matrix_t& toStage,
                                           const cairo_matrix_t& exactToStage) {
  const int w = std::max(1, int(std::ceil(bounds.width * _dpr)));
  const int h = std::max(1, int(std::ceil(bounds.height * _dpr)));
  Stage* stage = box._stage;
  // What changed below since the layer's last paint, in its pixels: the rest of them stand while
  // the layer lands where it did and the box's own paint is the same.
  cairo_region_t* within = stage ? stage->takeLayerDamage(box, toStage) : nullptr;
  const bool sized =
      box._layer && cairo_image_surface_get_width(box._layer) == w && cairo_image_surface_get_height(box._layer) == h;
  const bool keeps =
      within && sized && !box._ownPaintChanged && !stage->paintsLayersWhole() && sameBounds(bounds, box._layerRect);
  const bool stands = keeps && landsAsItsPixels(box._layerToStage, box._layerExactToStage, toStage, exactToStage);
  // Painted under a scale or a turn and straightened, it is painted whole where followLayerMove
  // did not find its pixels standing: the layers inside land elsewhere, and what was recorded
  // inside was recorded under the scale.
  if (!stands && within) cairo_region_destroy(std::exchange(within, nullptr));
  if (box._layer && !sized) {
    detail::LayerPool::instance().give(box._layer);
    box._layer = nullptr;
  }
  bool clear = false;  // a layer made fresh (a fade's first frame) is not cleared again
  if (!box._layer) {
    // What the subtree painted over the video plane last may stand as a fresh layer's pixels.
    if (stage && !stage->paintsLayersWhole()) {
      box._layer = stage->overlayForLayer(box, toStage, w, h);
      if (box._layer) within = stage->takeLayerDamage(box, toStage);
    }
    if (!box._layer) box._layer = detail::LayerPool::instance().take(w, h, &clear);
  }
  box._layerRect = bounds;
  cairo_t* lcr = cairo_create(box._layer);
  if (within) {
    const cairo_rectangle_int_t all{0, 0, w, h};
    cairo_region_intersect_rectangle(within, &all);
    clipTo(lcr, within);
    stage->stats().layersPartlyRepainted++;
  }
  // A layer its content fills opaquely is painted over whole (a page under its fade).
  if (!clear && !detail::coversLayer(box, bounds, _dpr)) {
    cairo_set_operator(lcr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(lcr);
    cairo_set_operator(lcr, CAIRO_OPERATOR_OVER);
    if (stage) stage->stats().layersCleared++;
  }
  cairo_scale(lcr, _dpr, _dpr);
  cairo_translate(lcr, -bounds.x, -bounds.y);
  PaintContext inner(lcr, _dpr);
  inner._toStage = toStage;
  inner._exactToStage = exactToStage;
  inner._shiftAbove = _shiftAbove;
  inner._within = within;
  const detail::TurnedGrid grid{toStage, exactToStage};
  const detail::TurnedGrid* outer = detail::turnedGrid();
  if (!outer && !isTranslation(toStage)) detail::turnedGrid() = &grid;
  try {
    inner.paintOwnBelowShift(box, {});
  } catch (...) {
    detail::turnedGrid() = outer;
    cairo_destroy(lcr);
    if (within) cairo_region_destroy(within);
    box._layerToStage = {};  // half painted: all of it next time
    throw;
  }
  detail::turnedGrid() = outer;
  if (!outer && !isTranslation(toStage)) {
    paintedAsGrid().insert(&box);
  } else {
    paintedAsGrid().erase(&box);
  }
  inner.record(box, {});
  cairo_destroy(lcr);
  box._layerToStage = toStage;
  box._layerExactToStage = exactToStage;
  box._ownPaintChanged = false;
  return within;
}

bool PaintContext::offerPlane(RenderBox& box, std::optional<Rect> deviceRect, PlaneReader reader) {
  if (this == gDetached) return false;
  if (!box._stage) return false;
  // Only what is painted straight into the stage's surface can be laid under its overlay.
  if (deviceRect && _region) return box._stage->offerPlane(box, *deviceRect, std::move(reader), _cr);
  box._stage->declinePlane(box);
  return false;
}

cairo_pattern_t* PaintContext::group(const Rect& covers, const std::function<void()>& fn) {
  cairo_save(_cr);
  cairo_matrix_t m;
  cairo_get_matrix(_cr, &m);
  const Rect device = transformRect(m, covers);
  // A clip on whole device pixels leaves the edges' blends as they would be without it.
  const double x0 = std::floor(device.x), y0 = std::floor(device.y);
  cairo_identity_matrix(_cr);
  cairo_rectangle(_cr, x0, y0, std::ceil(device.right()) - x0, std::ceil(device.bottom()) - y0);
  cairo_clip(_cr);
  cairo_set_matrix(_cr, &m);
  cairo_push_group(_cr);
  try {
    fn();
  } catch (...) {
    cairo_pattern_destroy(cairo_pop_group(_cr));
    cairo_restore(_cr);
    throw;
  }
  cairo_pattern_t* pattern = cairo_pop_group(_cr);
  cairo_restore(_cr);
  return pattern;
}

}  // namespace ui
