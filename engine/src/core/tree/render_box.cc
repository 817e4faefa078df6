#include "ui/render_box.h"

#include "layer_landing.h"
#include "transform_rect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "../compose/layer_pool.h"
#include "ui/stage.h"
#include "ui/view_error.h"
#include "view_error_box.h"

namespace ui {

using detail::paintedAsGrid;
using detail::transformRect;

Size Constraints::constrainWithAspect(Size s) const {
  if (isTight()) return smallest();
  double w = s.width, h = s.height;
  if (w <= 0 || h <= 0) return constrain(s);
  double ratio = w / h;
  if (w > maxWidth) w = maxWidth, h = w / ratio;
  if (h > maxHeight) h = maxHeight, w = h * ratio;
  if (w < minWidth) w = minWidth, h = w / ratio;
  if (h < minHeight) h = minHeight, w = h * ratio;
  return constrain({w, h});
}

RenderBox::RenderBox() = default;

RenderBox::~RenderBox() {
  paintedAsGrid().erase(this);
  if (_layer) detail::LayerPool::instance().give(_layer);
  if (_stage) _stage->forgetRenderBox(this);
}

void RenderBox::attach(Stage* stage) {
  _stage = stage;
  _ownPaintChanged = true;
  if (_stage) _stage->renderNeedsPaint(this);
}

// A box inside a layer keeps the bounds of the layer's last repaint, however far the layer has
// moved since; its top-most going ancestor knows where the pixels are now.
bool RenderBox::coveredByDetachingAncestor() const {
  for (const RenderBox* p = _parent; p; p = p->_parent) {
    if (p->_detachDamaged && p->_stage) return true;
  }
  return false;
}

bool RenderBox::hiddenByAncestor() const {
  for (const RenderBox* p = _parent; p; p = p->_parent) {
    // A layer on the way keeps its pixels (painted ahead while hidden): it hears of the change.
    if (p->isRepaintBoundary()) return false;
    if (p->hidesChildren()) return true;
  }
  return false;
}

void RenderBox::beginDetach() {
  if (!_stage || _detachDamaged || coveredByDetachingAncestor()) return;
  if (_everPainted && !hiddenByAncestor()) _stage->addGoingDamage(*this, recordedBounds());
  _detachDamaged = true;
}

void RenderBox::detach() {
  if (!_stage) return;
  if (_everPainted && !_detachDamaged && !coveredByDetachingAncestor() && !hiddenByAncestor())
    _stage->addGoingDamage(*this, recordedBounds());
  _detachDamaged = false;
  _stage->forgetRenderBox(this);
  _stage = nullptr;
}

Offset RenderBox::ancestorsShift() const {
  Offset sum;
  for (const RenderBox* p = _parent; p; p = p->_parent) sum = sum + p->_boundsShift;
  return sum;
}

Rect RenderBox::recordedBounds() const { return recordedBoundsUnder(ancestorsShift()); }

bool RenderBox::paintsNothingOfItsSize() const { return paintsOnlyChildren() && !clipsChildren(); }

// True when the children this box keeps stand in the same order in both lists (a kept child is
// one of the old list still parented here; a new box at a freed one's address is not).
bool RenderBox::keepsOrderOf(const std::vector<RenderBox*>& next) const {
  std::unordered_set<const RenderBox*> kept;
  for (RenderBox* c : next)
    if (c->_parent == this) kept.insert(c);
  auto n = next.begin();
  for (RenderBox* c : _children) {
    if (!kept.count(c)) continue;
    while (n != next.end() && (*n)->_parent != this) ++n;
    if (n == next.end() || *n != c) return false;
    ++n;
  }
  return true;
}

void RenderBox::setChildren(std::vector<RenderBox*> children) {
  // Same addresses are not enough: a new box may sit where a freed one was.
  bool same = children == _children;
  for (RenderBox* c : children) same = same && c->_parent == this;
  if (same) return;
  // A box that paints only its children owes no paint for a list that keeps their order: a new
  // child paints where it lands, a going one damages where it was, and a kept one that moves
  // damages both places (positionChild). A long list growing below the fold repaints nothing, nor
  // does a clipping stack a route comes into: its clip stays where it was.
  const bool quiet = _parent && paintsOnlyChildren() && keepsOrderOf(children);
  std::vector<RenderBox*> fresh;
  for (RenderBox* c : children) {
    if (quiet && c->_parent != this) fresh.push_back(c);
    c->_parent = this;
  }
  _children = std::move(children);
  if (quiet) {
    // A new child is painted even where it lands at the place its parent last painted over.
    for (RenderBox* c : fresh) c->markNeedsPaint();
    // New layers its clip keeps out of view are painted ahead, as its own paint would have noted.
    if (clipsChildren() && !fresh.empty() && _stage) _stage->noteLeftUnpainted(*this);
    markNeedsRelayout();
  } else {
    markNeedsLayout();
  }
}

void RenderBox::layout(const Constraints& c) {
  if (!_needsLayout && c == _constraints) return;
  const Size before = _size;
  const bool wasFailed = std::exchange(_failed, false);
  _constraints = c;
  try {
    performLayout();
  } catch (...) {
    fail(std::current_exception(), "laying out");
    _size = detail::errorBoxSize(c);
  }
  if (wasFailed != _failed) markNeedsPaint();
  _needsLayout = false;
  if (_stage) _stage->stats().laidOut++;
  // A new size changes nothing this box paints when it paints only its children, unclipped.
  if (!(before == _size) && !paintsNothingOfItsSize()) markNeedsPaint();
}

void RenderBox::performLayout() { layoutChildAndTakeSize(_constraints); }

void RenderBox::fail(std::exception_ptr error, const char* doing) {
  _failed = true;
  reportViewError({.error = std::move(error), .context = std::string(doing) + " " + detail::typeName(typeid(*this))});
}

void RenderBox::retryIfFailed() {
  if (_failed) markNeedsLayout();
}

void RenderBox::layoutChildAndTakeSize(const Constraints& c) {
  if (RenderBox* ch = child()) {
    ch->layout(c);
    positionChild(*ch, {});
    _size = _constraints.constrain(ch->size());
  } else {
    _size = _constraints.smallest();
  }
}

void RenderBox::positionChild(RenderBox& child, Offset offset) {
  if (child.parentData.offset == offset) return;
  // A layer's pixels do not depend on where it lands: one that moves is laid again by this box,
  // which damages where it was and where it goes. Any other child damages where it was.
  if (child.isRepaintBoundary() && child._layer && child._everPainted) {
    markNeedsPaint();
  } else {
    const bool clean = !child._needsPaint;
    child.markNeedsPaint();
    child._movedOnly = clean;
  }
  child.parentData.offset = offset;
}

void RenderBox::markNeedsLayout() {
  const bool wasClean = !_needsLayout;
  markNeedsRelayout();
  if (wasClean || !_parent) markNeedsPaint();
}

void RenderBox::markNeedsRelayout() {
  _needsLayout = true;
  for (RenderBox* p = _parent; p && !p->_needsLayout; p = p->_parent) p->_needsLayout = true;
  if (_stage) _stage->renderNeedsLayout();
}

void RenderBox::markNeedsPaint() {
  _ownPaintChanged = true;
  _movedOnly = false;
  _changedWithin.reset();
  if (!_needsPaint) {
    _needsPaint = true;
    if (_stage) _stage->renderNeedsPaint(this);
  }
  _subtreeNeedsPaint = true;
  // The marks stop below an ancestor that hides this box (hiddenByAncestor): it paints none of it,
  // and once owed a paint of its own it paints its marked children again.
  bool layerOnTheWay = false;
  for (RenderBox* p = _parent; p && !p->_subtreeNeedsPaint; p = p->_parent) {
    layerOnTheWay = layerOnTheWay || p->isRepaintBoundary();
    if (!layerOnTheWay && p->hidesChildren()) break;
    p->_subtreeNeedsPaint = true;
  }
  if (_stage) _stage->requestFrame();
}

void RenderBox::markNeedsPaintWithin(const Rect& local) {
  // A box owed all of its paint (or never painted) stays owed all of it.
  std::optional<Rect> part = local;
  if (_needsPaint) part = _changedWithin ? std::optional(_changedWithin->expandToInclude(local)) : std::nullopt;
  markNeedsPaint();
  _changedWithin = part;
}

void RenderBox::markPlaneChanged() {
  if (!_stage || !_stage->planeChanged(*this)) markNeedsPaint();
}

void RenderBox::markNeedsComposite() {
  if (!_layer || _subtreeNeedsPaint) {
    markNeedsPaint();
    return;
  }
  _movedOnly = false;
  if (!_needsPaint) {
    _needsPaint = true;
    _changedWithin.reset();
    if (_stage) _stage->renderNeedsPaint(this);
  }
  for (RenderBox* p = _parent; p && !p->_subtreeNeedsPaint; p = p->_parent) p->_subtreeNeedsPaint = true;
  if (_stage) _stage->requestFrame();
}

void RenderBox::releaseLayer() {
  if (_layer) detail::LayerPool::instance().give(_layer);
  _layer = nullptr;
  _layerOwedAhead = false;
}

void RenderBox::becomeLayerAhead() {
  // Owed a paint or never shown, it is painted by the frame.
  if (!_stage || !_parent || _subtreeNeedsPaint || !_everPainted) {
    markNeedsPaint();
    return;
  }
  releaseLayer();
  _layerOwedAhead = true;
  _stage->noteLeftUnpainted(*_parent);
}

std::optional<double> RenderBox::baseline() const {
  if (RenderBox* c = child()) {
    if (auto b = c->baseline()) return *b + c->parentData.offset.y;
  }
  return std::nullopt;
}

double RenderBox::minIntrinsicWidth(double h) const { return child() ? child()->minIntrinsicWidth(h) : 0; }
double RenderBox::maxIntrinsicWidth(double h) const { return child() ? child()->maxIntrinsicWidth(h) : 0; }
double RenderBox::minIntrinsicHeight(double w) const { return child() ? child()->minIntrinsicHeight(w) : 0; }
double RenderBox::maxIntrinsicHeight(double w) const { return child() ? child()->maxIntrinsicHeight(w) : 0; }

void RenderBox::paint(PaintContext& cx, Offset offset) {
  for (RenderBox* c : _children) cx.paintChild(*c, offset + c->parentData.offset);
}

void RenderBox::applyPaintTransform(const RenderBox& child, cairo_matrix_t& m) const {
  cairo_matrix_translate(&m, child.parentData.offset.x, child.parentData.offset.y);
}

Rect RenderBox::subtreeBoundsOver(bool recordedWhereClean) {
  if (recordedWhereClean && !_subtreeNeedsPaint && _everPainted) return _localSubtreeBounds;
  Rect r = paintBounds();
  if (clipsChildren()) return r;
  // Under no opacity, and not a layer painted ahead, the children paint nothing now: every card's
  // actions hidden at once need not walk their buttons to find where they paint.
  if (layerOpacity() <= 0 && !isRepaintBoundary()) return r;
  for (RenderBox* c : _children) {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    applyPaintTransform(*c, m);
    r = r.expandToInclude(transformRect(m, c->subtreeBoundsOver(recordedWhereClean)));
  }
  return r;
}

bool RenderBox::hitTest(HitTestResult& result, Offset position) {
  if (!Rect::fromOffsetSize({}, _size).contains(position)) return false;
  if (_failed) {
    result.add(this, position);
    return true;
  }
  if (hitTestChildren(result, position) || hitTestSelf(position)) {
    result.add(this, position);
    return true;
  }
  return false;
}

bool RenderBox::hitTestChildren(HitTestResult& result, Offset position) {
  for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
    RenderBox* c = *it;
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    applyPaintTransform(*c, m);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) continue;
    double x = position.x, y = position.y;
    cairo_matrix_transform_point(&m, &x, &y);
    if (c->hitTest(result, {x, y})) return true;
  }
  return false;
}

namespace {
cairo_matrix_t globalMatrix(const RenderBox& box) {
  std::vector<const RenderBox*> chain;
  for (const RenderBox* b = &box; b; b = b->parent()) chain.push_back(b);
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  for (std::size_t i = chain.size() - 1; i > 0; --i) chain[i]->applyPaintTransform(*chain[i - 1], m);
  return m;
}
}  // namespace

Rect RenderBox::globalRect() const { return transformRect(globalMatrix(*this), Rect::fromOffsetSize({}, _size)); }

Offset RenderBox::localToGlobal(Offset p) const {
  cairo_matrix_t m = globalMatrix(*this);
  cairo_matrix_transform_point(&m, &p.x, &p.y);
  return p;
}

namespace {
// From a box's own space to its stage's device pixels.
cairo_matrix_t deviceMatrix(const RenderBox& box) {
  cairo_matrix_t m = globalMatrix(box);
  const double dpr = box.stage() ? box.stage()->devicePixelRatio() : 1;
  cairo_matrix_t s;
  cairo_matrix_init_scale(&s, dpr, dpr);
  cairo_matrix_t full;
  cairo_matrix_multiply(&full, &m, &s);
  return full;
}
}  // namespace

Rect RenderBox::deviceBoundsNow() { return transformRect(deviceMatrix(*this), subtreeBounds()); }

std::optional<Rect> RenderBox::changedPartNow() {
  if (!_changedWithin || !_everPainted) return std::nullopt;
  const Rect was = recordedBounds(), now = deviceBoundsNow();
  if (was.x != now.x || was.y != now.y || was.width != now.width || was.height != now.height) return std::nullopt;
  return transformRect(deviceMatrix(*this), *_changedWithin).intersect(now);
}

namespace {
// Finite, so that its right and bottom edges are numbers.
constexpr double kFar = 1e15;
constexpr Rect kEverywhere = Rect::fromLTRB(-kFar, -kFar, kFar, kFar);
}  // namespace

// An ancestor that clips paints its children within its paint bounds, so its recorded bounds
// (which stop there) bound whatever they painted since, moved as its pixels were.
Rect RenderBox::recordedClip(const RenderBox* top) const {
  Rect clip = kEverywhere;
  Offset above = ancestorsShift();
  for (const RenderBox* p = _parent; p; p = p->_parent) {
    above = above - p->_boundsShift;
    if (p->clipsChildren() && p->_everPainted) clip = clip.intersect(p->recordedBoundsUnder(above));
    if (p == top) break;
  }
  return clip;
}

Rect RenderBox::clipNow(const RenderBox* top) const {
  std::vector<const RenderBox*> chain;
  for (const RenderBox* b = this; b; b = b->_parent) chain.push_back(b);
  std::size_t upTo = chain.size() - 1;
  while (top && upTo > 0 && chain[upTo] != top) --upTo;
  if (top && chain[upTo] != top) upTo = chain.size() - 1;
  const double dpr = _stage ? _stage->devicePixelRatio() : 1;
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, dpr, dpr);
  Rect clip = kEverywhere;
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    if (i <= upTo && chain[i]->clipsChildren()) clip = clip.intersect(transformRect(m, chain[i]->paintBounds()));
    chain[i]->applyPaintTransform(*chain[i - 1], m);
  }
  return clip;
}


}  // namespace ui
