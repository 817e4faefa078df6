// Layers that keep their pixels from one frame to the next: what changed in a layer's subtree,
// in its own pixels, and a fresh layer's first pixels taken from the video plane's overlay.
#include <algorithm>
#include <functional>

#include "device_pixels.h"
#include "plane.h"
#include "../tree/transform_rect.h"
#include "ui/stage.h"

namespace ui {

namespace {

// With a pixel of margin all round, as the stage's own damage has: antialiased edges reach past.
void addRect(cairo_region_t* into, const Rect& r) {
  if (r.isEmpty()) return;
  cairo_rectangle_int_t ri = detail::toIntRect(r);
  ri.x -= 1, ri.y -= 1, ri.width += 2, ri.height += 2;
  cairo_region_union_rectangle(into, &ri);
}

bool isBelow(const RenderBox& box, const RenderBox& ancestor) {
  for (const RenderBox* p = box.parent(); p; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace

// Changes owed to a layer are kept from where the layer lay then, so they are found in it wherever
// it lies when it paints.
Offset Stage::layerOrigin(const RenderBox& layer) {
  if (!layer._everPainted) return {};
  const Rect r = layer.recordedBounds();
  return {r.x, r.y};
}

const std::vector<RenderBox*>& Stage::dirtyBelow(const RenderBox& layer) {
  if (!_dirtyBelowLayer) {
    auto& below = _dirtyBelowLayer.emplace();
    for (RenderBox* box : _paintDirty) {
      if (!box->stage() || box->hiddenByAncestor()) continue;
      for (const RenderBox* p = box->parent(); p; p = p->parent()) {
        if (p->isRepaintBoundary() || p->_layer) below[p].push_back(box);
      }
    }
  }
  static const std::vector<RenderBox*> none;
  const auto it = _dirtyBelowLayer->find(&layer);
  return it == _dirtyBelowLayer->end() ? none : it->second;
}

void Stage::oweLayer(RenderBox& layer, const Rect& deviceRect) {
  if (deviceRect.isEmpty()) return;
  const Offset o = layerOrigin(layer);
  _layerDamage[&layer].push_back(deviceRect.translate({-o.x, -o.y}));
}

cairo_region_t* Stage::takeLayerDamage(RenderBox& layer, const cairo_matrix_t& toStage) {
  auto node = _layerDamage.extract(&layer);
  // A layer without pixels yet is painted whole: what changed inside it is not looked for.
  if (!layer._layer) return nullptr;
  cairo_region_t* region = cairo_region_create();
  const Offset origin = layerOrigin(layer);
  cairo_matrix_t toLayer = toStage;
  if (cairo_matrix_invert(&toLayer) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(region);
    return nullptr;
  }
  auto add = [&](const Rect& deviceRect) { addRect(region, detail::transformRect(toLayer, deviceRect)); };
  if (node) {
    for (const Rect& r : node.mapped()) add(r.translate(origin));
    // Boxes owed from frames that did not paint the layer may have moved on since; within what
    // the layer shows of them.
    std::function<void(RenderBox&)> visit = [&](RenderBox& b) {
      for (RenderBox* c : b._children) {
        if (c->_needsPaint) add(c->damageNow(&layer));
        if (c->_subtreeNeedsPaint && !c->hidesChildren()) visit(*c);
      }
    };
    visit(layer);
  }
  for (RenderBox* box : dirtyBelow(layer)) {
    if (const std::optional<Rect> part = box->changedPartNow()) {
      add(*part);
      continue;
    }
    if (box->_everPainted) add(box->recordedDamage(&layer));
    add(box->damageNow(&layer));
  }
  // A reader of what lies behind it inside the layer reads it anew wherever it is touched.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto& [box, reader] : _backdropReaders) {
      if (!box->_everPainted || !isBelow(*box, layer)) continue;
      const cairo_rectangle_int_t ri = detail::toIntRect(detail::transformRect(toLayer, box->recordedBounds().inflate(reader.reach)));
      if (cairo_region_contains_rectangle(region, &ri) == CAIRO_REGION_OVERLAP_PART) {
        cairo_region_union_rectangle(region, &ri);
        grew = true;
      }
    }
  }
  return region;
}

void Stage::addGoingDamage(RenderBox& box, const Rect& deviceRect) {
  // Only what its clipping ancestors let through showed (a row above a list's view shows nothing).
  const Rect shown = deviceRect.intersect(box.recordedClip());
  addDamage(shown);
  noteDamageSource(box, shown);
  _went.push_back(shown);
  // Every layer it went from repaints where it was, however its parents were marked: the box's
  // going alone may change no layout and paint nothing new.
  for (RenderBox* p = box.parent(); p; p = p->parent()) {
    p->_subtreeNeedsPaint = true;
    if (p->_layer) oweLayer(*p, deviceRect.intersect(box.recordedClip(p)));
  }
}

// The overlay is what was painted over the picture; it may stand for the layer when the layer's
// subtree painted it all, straight and unfaded, lands on the plane exactly, and has not moved.
cairo_surface_t* Stage::overlayForLayer(RenderBox& layer, const cairo_matrix_t& toStage, int w, int h) {
  if (!_plane || !_planeOffered || _paintedOverPlane || _layerOverPlane) return nullptr;
  if (!layer._paintedInStage || layer._failed || !layer.layerHoldsOnlyChildren()) return nullptr;
  const cairo_rectangle_int_t& r = _plane->rect();
  const auto x = detail::wholePixels(toStage.x0), y = detail::wholePixels(toStage.y0);
  if (toStage.xx != 1 || toStage.yy != 1 || toStage.xy != 0 || toStage.yx != 0 || !x || !y || *x != r.x || *y != r.y ||
      w != r.width || h != r.height)
    return nullptr;
  for (RenderBox* p = layer.parent(); p; p = p->parent()) {
    if (!p->paintsOnlyChildren()) return nullptr;
  }
  const Rect plane{double(r.x), double(r.y), double(r.width), double(r.height)};
  if (std::any_of(_went.begin(), _went.end(), [&](const Rect& g) { return g.overlaps(plane); })) return nullptr;
  const Rect was = layer.recordedBounds(), now = layer.deviceBoundsNow();
  if (was.x != now.x || was.y != now.y || was.width != now.width || was.height != now.height) return nullptr;
  if (!_plane->overlayStands()) return nullptr;
  // In paint order after the picture, nothing but the layer's subtree painted over it last.
  bool after = false, alone = true;
  std::function<void(RenderBox&)> visit = [&](RenderBox& b) {
    if (!alone || &b == &layer) return;
    if (after && (b._failed || !b.paintsOnlyChildren()) && b._everPainted && b.recordedBounds().overlaps(plane))
      alone = false;
    if (&b == _plane->box()) after = true;
    for (RenderBox* c : b._children) visit(*c);
  };
  visit(*rootBox());
  if (!alone || !after) return nullptr;
  cairo_surface_t* overlay = _plane->lendOverlay();
  _adoptedLayerBox = &layer;
  _stats.layerFromOverlay = true;
  return overlay;
}

}  // namespace ui
