// Layers that keep their pixels from one frame to the next: what changed in a layer's subtree,
// in its own pixels.
#include <algorithm>

#include "device_pixels.h"
#include "ui/stage.h"

namespace ui {

namespace {

Rect mapRect(const cairo_matrix_t& m, const Rect& r) {
  double l = kInfinity, t = kInfinity, rr = -kInfinity, b = -kInfinity;
  for (const auto& [px, py] : {std::pair{r.left(), r.top()}, std::pair{r.right(), r.top()},
                               std::pair{r.left(), r.bottom()}, std::pair{r.right(), r.bottom()}}) {
    double x = px, y = py;
    cairo_matrix_transform_point(&m, &x, &y);
    l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
  }
  return Rect::fromLTRB(l, t, rr, b);
}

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

cairo_region_t* Stage::takeLayerDamage(RenderBox& layer, const cairo_matrix_t& toStage) {
  cairo_region_t* region = cairo_region_create();
  auto node = _layerDamage.extract(&layer);
  cairo_matrix_t toLayer = toStage;
  if (cairo_matrix_invert(&toLayer) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(region);
    return nullptr;
  }
  auto add = [&](const Rect& deviceRect) { addRect(region, mapRect(toLayer, deviceRect)); };
  if (node) {
    for (const Rect& r : node.mapped()) add(r);
  }
  for (RenderBox* box : _paintDirty) {
    if (box == &layer || !box->stage() || !isBelow(*box, layer)) continue;
    if (box->_everPainted) add(box->recordedBounds());
    add(box->deviceBoundsNow());
  }
  // A reader of what lies behind it inside the layer reads it anew wherever it is touched.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto& [box, reach] : _backdropReaders) {
      if (!box->_everPainted || !isBelow(*box, layer)) continue;
      const cairo_rectangle_int_t ri = detail::toIntRect(mapRect(toLayer, box->recordedBounds().inflate(reach)));
      if (cairo_region_contains_rectangle(region, &ri) == CAIRO_REGION_OVERLAP_PART) {
        cairo_region_union_rectangle(region, &ri);
        grew = true;
      }
    }
  }
  return region;
}

void Stage::addGoingDamage(RenderBox& box, const Rect& deviceRect) {
  addDamage(deviceRect);
  for (RenderBox* p = box.parent(); p; p = p->parent()) {
    if (p->_layer) _layerDamage[p].push_back(deviceRect);
  }
}

}  // namespace ui
