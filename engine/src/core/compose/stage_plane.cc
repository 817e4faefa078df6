// The stage's video plane: a picture laid under the overlay painted over it, straight into the
// window where it can be.
#include "ui/stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../../paint/fade_over_clear.h"
#include "device_pixels.h"
#include "plane.h"

namespace ui {

using detail::toIntRect;
using detail::wholePixels;

// ---- the video plane

namespace {

bool sameRect(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool touches(const cairo_region_t* region, const cairo_rectangle_int_t& r) {
  return cairo_region_contains_rectangle(region, &r) != CAIRO_REGION_OVERLAP_OUT;
}

// Whether cr's clip (the damage and every clip around the box) lets all of r through.
bool clipCovers(cairo_t* cr, const cairo_rectangle_int_t& r) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool ok = list->status == CAIRO_STATUS_SUCCESS;
  cairo_region_t* clip = cairo_region_create();
  for (int i = 0; ok && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& c = list->rectangles[i];
    const cairo_rectangle_int_t ci = toIntRect({c.x, c.y, c.width, c.height});
    ok = ci.x == c.x && ci.y == c.y && ci.width == c.width && ci.height == c.height;
    cairo_region_union_rectangle(clip, &ci);
  }
  ok = ok && cairo_region_contains_rectangle(clip, &r) == CAIRO_REGION_OVERLAP_IN;
  cairo_region_destroy(clip);
  cairo_rectangle_list_destroy(list);
  return ok;
}

}  // namespace

// The picture may go under what paints after it only when nothing around it changes how its
// pixels land: straight on the stage's surface (no layer, group or opacity), whole and unclipped
// (the first time), with nothing reading the pixels behind it.
bool Stage::offerPlane(RenderBox& box, const Rect& deviceRect, PlaneReader reader, cairo_t* cr) {
  const cairo_rectangle_int_t r = toIntRect(deviceRect);
  const bool mine = _plane && _plane->box() == &box;
  if (_plane && !mine) return false;  // one plane: a second picture paints over it as overlay
  const bool same = mine && sameRect(_plane->rect(), r);
  const bool onSurface = _surface && cairo_get_group_target(cr) == _surface && r.x >= 0 && r.y >= 0 && r.width > 0 &&
                         r.height > 0 && r.x + r.width <= cairo_image_surface_get_width(_surface) &&
                         r.y + r.height <= cairo_image_surface_get_height(_surface);
  if (!onSurface || backdropReaderOver(r) || (!same && !clipCovers(cr, r))) {
    declinePlane(box);
    return false;
  }
  if (mine && _plane->rect().width == r.width && _plane->rect().height == r.height) {
    if (!same) {
      settlePlane();
      _plane->moveTo(r.x, r.y);
    }
    _plane->setReader(std::move(reader));
  } else {
    settlePlane();
    _plane = std::make_unique<detail::Plane>(&box, r, std::move(reader));
  }
  _planeOffered = true;
  _paintedOverPlane = false;
  _layerOverPlane.reset();
  if (cairo_region_contains_rectangle(_paintRegion, &r) == CAIRO_REGION_OVERLAP_IN && clipCovers(cr, r)) {
    _plane->clearPending = true;
    return true;
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

// A layer may stand for all that lies over the plane when it is the first thing painted over it
// since the picture, covers all of it, lands unscaled on whole device pixels, and nothing around it
// paints after its children. Whatever paints after it lays it into the stage's pixels first.
bool Stage::takeLayerOverPlane(RenderBox& box, bool repainted, const cairo_region_t* within, cairo_t* cr) {
  if (!_plane || !_planeOffered || _paintedOverPlane || _layerOverPlane || !box._layer) return false;
  if (cairo_get_group_target(cr) != _surface) return false;
  for (RenderBox* p = box.parent(); p; p = p->parent()) {
    if (!p->paintsOnlyChildren()) return false;
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const auto x = wholePixels(m.x0), y = wholePixels(m.y0);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !x || !y) return false;
  const cairo_rectangle_int_t& r = _plane->rect();
  const cairo_rectangle_int_t layer{*x, *y, cairo_image_surface_get_width(box._layer),
                                    cairo_image_surface_get_height(box._layer)};
  if (r.x < layer.x || r.y < layer.y || r.x + r.width > layer.x + layer.width ||
      r.y + r.height > layer.y + layer.height)
    return false;
  if (cairo_region_contains_rectangle(_paintRegion, &r) != CAIRO_REGION_OVERLAP_IN || !clipCovers(cr, r)) return false;
  _layerOverPlane = LayerOverPlane{&box, box._layer, *x, *y, box.layerOpacity(), repainted, {}};
  for (int i = 0, n = within && repainted ? cairo_region_num_rectangles(within) : 0; i < n; ++i) {
    cairo_rectangle_int_t ri;
    cairo_region_get_rectangle(within, i, &ri);
    _layerOverPlane->within.push_back(ri);
  }
  // The rest of the layer (beside a letterboxed picture) is laid as before.
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, layer.x, layer.y, layer.width, layer.height);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_matrix(cr, &m);
  return true;
}

namespace {
void clearIfPending(detail::Plane& plane, cairo_surface_t* surface) {
  if (!std::exchange(plane.clearPending, false)) return;
  const cairo_rectangle_int_t& r = plane.rect();
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_destroy(cr);
}
}  // namespace

void Stage::beforeStagePaint() {
  detail::settleOwedClear();
  if (!_planeOffered || _paintedOverPlane) return;
  _paintedOverPlane = true;
  clearIfPending(*_plane, _surface);
  if (auto l = std::exchange(_layerOverPlane, std::nullopt)) layLayerInStage(*l);
}

void Stage::layLayerInStage(const LayerOverPlane& l) {
  const cairo_rectangle_int_t& r = _plane->rect();
  cairo_t* cr = cairo_create(_surface);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, l.layer, l.x, l.y);
  if (l.alpha < 1) {
    cairo_paint_with_alpha(cr, l.alpha);
  } else {
    cairo_paint(cr);
  }
  cairo_destroy(cr);
}

void Stage::declinePlane(RenderBox& box) {
  if (_plane && _plane->box() == &box) dropPlane();
}

bool Stage::planeChanged(RenderBox& box) {
  if (!_plane || _plane->box() != &box) return false;
  _planeDirty = true;
  requestFrame();
  return true;
}

void Stage::dropPlane() {
  settlePlane();
  if (_plane && _planeDirty) _planeRepaint = _plane->box();
  _plane.reset();
  _planeDirty = false;
}

bool Stage::backdropReaderOver(const cairo_rectangle_int_t& r) const {
  const Rect plane{double(r.x), double(r.y), double(r.width), double(r.height)};
  for (const auto& [box, reader] : _backdropReaders) {
    if (box->_everPainted && box->recordedBounds().inflate(reader.reach).overlaps(plane)) return true;
  }
  return false;
}

void Stage::addPlaneDamage() {
  if (!_plane) return;
  const cairo_rectangle_int_t& r = _plane->rect();
  // Pixels moved over or off the plane: it is laid in again by a repaint.
  if (_shift) {
    const cairo_rectangle_int_t& d = _shift->dest;
    const cairo_rectangle_int_t from{d.x - _shift->dx, d.y - _shift->dy, d.width, d.height};
    cairo_region_t* moved = cairo_region_create_rectangle(&d);
    cairo_region_union_rectangle(moved, &from);
    if (touches(moved, r)) dropPlane();
    cairo_region_destroy(moved);
    if (!_plane) return;
  }
  if (!_planeDirty) return;
  if (_plane->repaintStale(_paintRegion)) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(_paintRegion, &e);
    _stats.repainted = {double(e.x), double(e.y), double(e.width), double(e.height)};
  }
  cairo_region_union_rectangle(_damage, &r);
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(_damage, &ext);
  _stats.damage = {double(ext.x), double(ext.y), double(ext.width), double(ext.height)};
}

// After paint: what was painted over a clear plane becomes its overlay, and the picture goes under
// it, in all of the plane when the picture changed.
void Stage::finishPlane(bool painted) {
  if (_plane) {
    const bool repainted = painted && touches(_paintRegion, _plane->rect());
    if (repainted && !_planeOffered) {
      dropPlane();  // its box painted its picture itself, or painted nothing there
    } else if (auto l = std::exchange(_layerOverPlane, std::nullopt); l && repainted) {
      // The opacity as cairo lays it down: a 16-bit alpha whose high byte masks the layer.
      const auto alpha = std::uint8_t(std::uint16_t(l->alpha * 65535.0 + 0.5) >> 8);
      _plane->clearPending = false;  // the stage's pixels there go unread: the composite lays it all
      const bool whole = l->box != _adoptedLayerBox || (l->repainted && l->within.empty());
      _plane->adoptLayer(l->layer, l->x, l->y, alpha, whole || l->repainted, whole ? nullptr : &l->within);
      _adoptedLayerBox = l->box;
      _stats.layerOverPlane = true;
      _stats.planeComposed = _planeDirty;
      _stats.planeDeferred = true;
      _planeDirty = false;
    } else if (repainted && _plane->clearPending) {
      // Nothing painted over the picture (a fade has ended): the overlay is clear, and the stage's
      // pixels there go unread.
      _plane->clearPending = false;
      _plane->clearOverlay();
      _adoptedLayerBox = nullptr;
      _stats.planeComposed = _planeDirty;
      _stats.planeDeferred = true;
      _planeDirty = false;
    } else {
      clearIfPending(*_plane, _surface);
      if (repainted) _adoptedLayerBox = nullptr;
      if (_planeDirty || repainted) _plane->update(_surface, repainted ? _paintRegion : nullptr, _planeDirty);
      _stats.planeComposed = _planeDirty;
      _stats.planeDeferred = _plane->deferred();
      _planeDirty = false;
    }
  }
  if (RenderBox* box = std::exchange(_planeRepaint, nullptr)) box->markNeedsPaint();
}

// A deferred picture goes into the stage's own pixels before anything else reads or moves them;
// while a frame paints, what it paints is left alone.
void Stage::settlePlane() const {
  if (_plane && _surface) _plane->settle(_surface, _painting ? _paintRegion : nullptr);
}

namespace {

// Where cr draws stage pixels onto an image surface one for one: the offset of the stage's (0, 0)
// in the target's pixels, or none.
std::optional<std::pair<int, int>> imageTargetOffset(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
  const cairo_format_t f = cairo_image_surface_get_format(target);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return std::nullopt;
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const auto x = wholePixels(m.x0 + ox), y = wholePixels(m.y0 + oy);
  if (sx != 1 || sy != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// cr's clip in its user space, when it is whole rectangles.
cairo_region_t* clipRegion(cairo_t* cr) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_region_t* clip = nullptr;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    clip = cairo_region_create();
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& c = list->rectangles[i];
      const cairo_rectangle_int_t ci = toIntRect({c.x, c.y, c.width, c.height});
      if (ci.x != c.x || ci.y != c.y || ci.width != c.width || ci.height != c.height) {
        cairo_region_destroy(clip);
        clip = nullptr;
        break;
      }
      cairo_region_union_rectangle(clip, &ci);
    }
  }
  cairo_rectangle_list_destroy(list);
  return clip;
}

}  // namespace

// Onto an image surface, the plane is laid straight into the target: the picture under its overlay
// is written once, where the stage's own pixels would have been copied after it.
bool Stage::compositeWithPlane(cairo_t* cr, const cairo_region_t* damage) const {
  const auto at = imageTargetOffset(cr);
  if (!at) return false;
  cairo_region_t* reach = clipRegion(cr);
  if (!reach) return false;
  const cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(_surface),
                                  cairo_image_surface_get_height(_surface)};
  cairo_region_intersect_rectangle(reach, &all);
  if (damage) cairo_region_intersect(reach, damage);
  cairo_surface_t* target = cairo_get_target(cr);
  const cairo_rectangle_int_t extent{-at->first, -at->second, cairo_image_surface_get_width(target),
                                     cairo_image_surface_get_height(target)};
  cairo_region_intersect_rectangle(reach, &extent);
  cairo_region_t* outside = cairo_region_copy(reach);
  cairo_region_subtract_rectangle(outside, &_plane->rect());
  if (!cairo_region_is_empty(outside)) copyPixels(cr, outside);
  cairo_surface_flush(target);
  _plane->composeInto(_surface, cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target),
                      -at->first, -at->second, reach);
  cairo_surface_mark_dirty(target);
  cairo_region_destroy(outside);
  cairo_region_destroy(reach);
  return true;
}

}  // namespace ui
