// Layers a viewport left out of a frame's paint, because they lay outside its view (items built
// ahead of its edge), are painted in the loop's idle turns, those the next frame lays down first,
// then the nearest to the window: the frame that brings them into view then only lays them down.
// A layer's pixels depend on its subtree, its bounds and the pixel ratio alone, never on where it
// lands, so one painted ahead is the one its frame would have painted; it is left as a layer
// painted in a frame and then scrolled out of view.
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "ui/idle_work.h"
#include "ui/stage.h"

#include "../tree/layer_bounds.h"
#include "../tree/transform_rect.h"

namespace ui {

namespace {

// From box's space to the stage's device pixels, as the frame's paint reaches it.
cairo_matrix_t toStageDevice(const RenderBox& box, double dpr) {
  std::vector<const RenderBox*> chain;
  for (const RenderBox* b = &box; b; b = b->parent()) chain.push_back(b);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, dpr, dpr);
  for (std::size_t i = chain.size() - 1; i > 0; --i) chain[i]->applyPaintTransform(*chain[i - 1], m);
  return m;
}

double distanceBetween(const Rect& a, const Rect& b) {
  const double dx = std::max({0.0, b.x - a.right(), a.x - b.right()});
  const double dy = std::max({0.0, b.y - a.bottom(), a.y - b.bottom()});
  return std::hypot(dx, dy);
}

bool laidOut(const RenderBox& box) {
  if (box.needsLayout()) return false;
  return std::all_of(box.children().begin(), box.children().end(), [](const RenderBox* c) { return laidOut(*c); });
}

// A frame's paint would reach the layer, whose subtree lies at `at` (the stage's device pixels):
// it lies in the window, nothing on the way hides it (no opacity) and no clipping box between cuts
// it off (a viewport's edge, an unseen box). Such a layer is the frame's to paint, since only the
// frame lays its new pixels into the stage's.
bool inView(const RenderBox& layer, const Rect& at, Size window, double dpr) {
  if (!at.overlaps({0, 0, window.width * dpr, window.height * dpr})) return false;
  for (const RenderBox* b = &layer; b; b = b->parent()) {
    if (b->layerOpacity() <= 0) return false;
    if (b == &layer || !b->clipsChildren()) continue;
    const Rect clip = b->paintBounds();
    if (clip.isEmpty() || !detail::transformRect(toStageDevice(*b, dpr), clip).overlaps(at)) return false;
  }
  return true;
}

bool under(const RenderBox& box, const RenderBox* root) {
  const RenderBox* top = &box;
  while (top->parent()) top = top->parent();
  return top == root;
}

}  // namespace

void Stage::noteLeftUnpainted(RenderBox& viewport) {
  _leftUnpainted.insert(&viewport);
  if (!_inFrame) paintAheadWhenIdle();
}

void Stage::paintAheadWhenIdle() {
  if (_leftUnpainted.empty() || _paintingAhead) return;
  _paintingAhead = IdleWork::post([this] {
    const bool more = paintOneAhead();
    if (!more) _paintingAhead.reset();
    return more;
  });
}

bool Stage::paintOneAhead() {
  // A layer owed its paint ahead of the frame whose subtree changed again since it was laid out
  // (a picture landing in it) is laid out here, between frames, and then painted: once a turn.
  for (int pass = 0; pass < 2; ++pass) {
    bool owedUnlaid = false;
    if (RenderBox* layer = layerToPaintAhead(owedUnlaid)) return paintLayerAhead(*layer);
    if (!owedUnlaid || pass) return false;
    layOutAhead();
  }
  return false;
}

RenderBox* Stage::layerToPaintAhead(bool& owedUnlaid) {
  RenderBox* root = rootBox();
  // A video plane takes pictures only from the frame's own paint.
  if (_inFrame || !root || !_surface || _plane) return nullptr;
  const Rect window = Rect::fromOffsetSize({}, _media.size);
  // The outermost layers below the viewports that need painting: first those the next frame lays
  // down (owed their paint ahead of it), then by their distance to the window.
  std::vector<std::tuple<bool, double, RenderBox*>> waiting;
  std::function<void(RenderBox&)> visit = [&](RenderBox& b) {
    if (b._failed || (!b._subtreeNeedsPaint && b._everPainted && !b._layerOwedAhead)) return;
    if (b.isRepaintBoundary()) {
      const double dpr = _media.devicePixelRatio;
      // One never painted is laid down by the frame that first shows it, as its parent repaints;
      // so is one that became a layer where its pixels, painted in place, still stand.
      if (b.needsLayout()) {
        owedUnlaid = owedUnlaid || b._layerOwedAhead;
      } else if (!b.size().isEmpty() &&
                 (!b._everPainted || b._layerOwedAhead ||
                  !inView(b, detail::transformRect(toStageDevice(b, dpr), b.subtreeBounds()), _media.size, dpr))) {
        waiting.emplace_back(!b._layerOwedAhead, distanceBetween(b.globalRect(), window), &b);
      }
      return;
    }
    for (RenderBox* c : b._children) visit(*c);
  };
  for (RenderBox* viewport : _leftUnpainted) {
    if (viewport->_failed || !under(*viewport, root)) continue;
    for (RenderBox* c : viewport->_children) visit(*c);
  }
  std::sort(waiting.begin(), waiting.end());
  // A box below waiting for layout marks the layer too, but a layer is checked through before it
  // is painted: painting what is not laid out would show a wrong picture.
  for (auto& [later, distance, layer] : waiting) {
    if (laidOut(*layer)) return layer;
    owedUnlaid = owedUnlaid || layer->_layerOwedAhead;
  }
  return nullptr;
}

bool Stage::paintLayerAhead(RenderBox& layer) {
  const double dpr = _media.devicePixelRatio;
  cairo_matrix_t at = toStageDevice(layer, dpr);
  const Rect bounds = detail::layerBounds(layer, dpr);
  // As PaintContext::paintLayer places a layer's pixels: on whole pixels where only translations
  // lie between.
  cairo_matrix_t exact = at;
  cairo_matrix_translate(&exact, bounds.x, bounds.y);
  cairo_matrix_scale(&exact, 1 / dpr, 1 / dpr);
  cairo_matrix_t landing = exact;
  if (PaintContext::roundToWholePixels(landing)) at.x0 += landing.x0 - exact.x0, at.y0 += landing.y0 - exact.y0;
  // What the last frame did stays what lastFrame() tells.
  const FrameStats frame = _stats;
  PaintContext pc(nullptr, dpr);
  pc._shiftAbove = layer.ancestorsShift();
  bool painted = true;
  try {
    if (cairo_region_t* within = pc.repaintLayer(layer, bounds, landing, exact)) cairo_region_destroy(within);
  } catch (const detail::PaintAborted&) {
    painted = false;  // the box that failed paints its error box when its frame paints the layer
  }
  _stats = frame;
  if (!painted) return false;
  layer._lastDeviceBounds = detail::transformRect(at, layer._localSubtreeBounds);
  layer._shiftBase = pc._shiftAbove;
  layer._needsPaint = layer._subtreeNeedsPaint = false;
  layer._changedWithin.reset();
  layer._everPainted = true;
  layer._layerOwedAhead = false;
  // Its boxes are painted: the next frame's damage is only where the layer lands. One that came
  // with nothing to show and shows in it now is painted there too.
  std::function<void(RenderBox&)> painted_ = [&](RenderBox& b) {
    _paintDirty.erase(&b);
    if (_heldUnpainted.count(&b) && !detail::paintsNothing(b)) _heldUnpainted.erase(&b);
    for (RenderBox* c : b._children) painted_(*c);
  };
  painted_(layer);
  _dirtyBelowLayer.reset();
  ++_paintedAhead;
  return true;
}

}  // namespace ui
