/*
 * Turns changes to a tree of elements and render boxes into pixels on a retained image surface.
 * Changes are only noted in dirty lists and flags, and requestFrame signals that a frame is
 * wanted; frame() then runs callbacks, rebuilds, relinks, lays out, works out the damage and
 * repaints just that. Each step uses what the one before it settled, so their order matters. Rects
 * noted as damage are in device pixels, while layout works in logical ones. composite() copies the
 * finished surface to a caller's context.
 */
#include "ui/stage.h"

#include <algorithm>
#include <cmath>

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/render_view.h"
#include "ui/text.h"

namespace ui {

// ---- FrameScheduler

FrameCallbackId FrameScheduler::scheduleFrameCallback(std::function<void(std::int64_t)> fn) {
  FrameCallbackId id = _next++;
  _callbacks.emplace(id, std::move(fn));
  _wantFrame();
  return id;
}

void FrameScheduler::cancelFrameCallback(FrameCallbackId id) { _callbacks.erase(id); }

void FrameScheduler::addPostFrameCallback(std::function<void()> fn) { _post.push_back(std::move(fn)); }

void FrameScheduler::runFrameCallbacks(std::int64_t nowMs) {
  _lastFrameMs = nowMs;
  // Taken out before running, so a callback that schedules another puts it in the next frame, not
  // this one. FramePaced counts its frames this way: a wait of 2 runs its step in the third frame.
  auto due = std::move(_callbacks);
  _callbacks.clear();
  for (auto& [id, fn] : due) fn(nowMs);
}

void FrameScheduler::runPostFrameCallbacks() {
  // As with frame callbacks, one added while these run waits for the end of the next frame.
  auto due = std::move(_post);
  _post.clear();
  for (auto& fn : due) fn();
}

// ---- the root render object and view

namespace {

struct RenderRootBox final : RenderBox {
  struct Props {
    Size size;
    bool operator==(const Props&) const = default;
  };
  explicit RenderRootBox(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    if (RenderBox* c = child()) {
      // Tight constraints make the content fill the window exactly, whatever size it would choose
      // itself.
      c->layout(Constraints::tight(_p.size));
      positionChild(*c, {});
    }
    setSize(_p.size);
  }
  bool hitTestSelf(Offset) override { return true; }
  Props _p;
};

}  // namespace

// ---- Stage

Stage::Stage() : _scheduler([this] { requestFrame(); }) {
  ensureFonts();
  _damage = cairo_region_create();
  _pending = cairo_region_create();
}

Stage::~Stage() {
  // The tree goes first, while the lists and regions it can report to still exist.
  if (_root) {
    _root->unmount();
    _root.reset();
  }
  cairo_region_destroy(_damage);
  cairo_region_destroy(_pending);
  if (_surface) cairo_surface_destroy(_surface);
}

Element* Stage::rootElement() const { return _root.get(); }
RenderBox* Stage::rootBox() const { return _root ? _root->ownRenderBox() : nullptr; }

void Stage::setRoot(Ref view) {
  _rootView = std::move(view);
  rebuildRoot();
}

void Stage::rebuildRoot() {
  // The media data wraps the content, so a change of it reaches dependents through this rebuild.
  // With no view set, an empty one stands in.
  Ref content = make<MediaQuery>(_media, _rootView ? _rootView : Nothing());
  Ref root = make<RenderView<RenderRootBox>>(RenderRootBox::Props{_media.size}, Refs{content});
  if (!_root) {
    _root = Element::inflate(root);
    _root->mount(nullptr, this);
  } else {
    // Later calls update the mounted root element in place instead of mounting a new one.
    _root->update(root);
  }
  // Link new render objects now: nothing may reach a removed one before the next frame.
  flushRelinks();
  requestFrame();
}

void Stage::setWindow(Size size, double devicePixelRatio) {
  MediaData m = _media;
  m.size = size;
  m.devicePixelRatio = devicePixelRatio;
  setMedia(m);
}

void Stage::setMedia(const MediaData& media) {
  // Equal data is skipped only once a root exists; the first call must build one even when the
  // data equals the defaults.
  if (media == _media && _root) return;
  const bool resized = !(media.size == _media.size) || media.devicePixelRatio != _media.devicePixelRatio;
  _media = media;
  if (resized) _fullDamage = true;
  rebuildRoot();
}

void Stage::setBackground(Color c) {
  _background = c;
  _fullDamage = true;
  requestFrame();
}

// _needsFrame keeps the signal to one per frame however many requests come. Inside a frame nothing
// is emitted; frame() decides at its end whether another is wanted.
void Stage::requestFrame() {
  _frameRequested = true;
  if (_needsFrame) return;
  _needsFrame = true;
  if (!_inFrame) _frameWanted.emit();
}

void Stage::scheduleBuild(Element* e) {
  _dirty.push_back(e);
  requestFrame();
}

// Slots are set to null rather than erased, since buildDirty and flushRelinks may be walking these
// lists by index when an element goes away.
void Stage::forgetElement(Element* e) {
  for (auto& d : _dirty) {
    if (d == e) d = nullptr;
  }
  for (auto& r : _relinks) {
    if (r == e) r = nullptr;
  }
}

void Stage::scheduleRelink(Element* renderElement) {
  if (!renderElement) return;  // the root's own child never changes type
  _relinks.push_back(renderElement);
  requestFrame();
}

void Stage::renderNeedsLayout() {
  _layoutDirty = true;
  requestFrame();
}

void Stage::renderNeedsPaint(RenderBox* box) {
  _paintDirty.insert(box);
  requestFrame();
}

void Stage::forgetRenderBox(RenderBox* box) {
  _paintDirty.erase(box);
  _backdropReaders.erase(box);
}

void Stage::noteBackdropReader(RenderBox* box, double reach) { _backdropReaders[box] = reach; }

void Stage::addDamage(const Rect& r) {
  if (r.isEmpty()) return;
  cairo_rectangle_int_t ri{int(std::floor(r.x)) - 1, int(std::floor(r.y)) - 1, 0, 0};
  ri.width = int(std::ceil(r.right())) + 1 - ri.x;
  ri.height = int(std::ceil(r.bottom())) + 1 - ri.y;
  cairo_region_union_rectangle(_pending, &ri);
}

// Shallow elements go first, so a child that its parent's rebuild already brought up to date is no
// longer dirty at its own turn. A rebuild may append more elements; the size then differs from
// sortedUpTo and the part not yet visited is sorted again. Forgotten slots count as depth -1 and
// are skipped.
void Stage::buildDirty() {
  auto byDepth = [](Element* a, Element* b) {
    int da = a ? a->depth() : -1, db = b ? b->depth() : -1;
    return da < db;
  };
  std::size_t sortedUpTo = 0;
  for (std::size_t i = 0; i < _dirty.size(); ++i) {
    if (sortedUpTo != _dirty.size()) {
      std::sort(_dirty.begin() + long(i), _dirty.end(), byDepth);
      sortedUpTo = _dirty.size();
    }
    Element* e = _dirty[i];
    if (!e || !e->isDirty() || !e->owner()) continue;
    e->rebuild();
    _stats.built++;
  }
  _dirty.clear();
}

void Stage::flushRelinks() {
  for (std::size_t i = 0; i < _relinks.size(); ++i) {
    if (Element* e = _relinks[i]) {
      for (std::size_t j = i + 1; j < _relinks.size(); ++j) {
        // Later duplicates are struck out, so an element queued several times is relinked once.
        if (_relinks[j] == e) _relinks[j] = nullptr;
      }
      static_cast<RenderElement*>(e)->relink();
    }
  }
  _relinks.clear();
}

void Stage::frame(std::int64_t nowMs) {
  _inFrame = true;
  _needsFrame = false;
  _stats = {};
  _scheduler.runFrameCallbacks(nowMs);
  buildDirty();
  flushRelinks();
  if (RenderBox* root = rootBox(); root && _layoutDirty) {
    // Cleared before the layout, so a mark made during it survives and leads to another frame.
    _layoutDirty = false;
    root->layout(Constraints::tight(_media.size));
  }
  computeDamage();
  paintFrame();
  _inFrame = false;
  // Requests made while building, laying out and painting were served by this frame.
  _frameRequested = false;
  // Reset so that a request from a post-frame callback, now outside the frame, emits at once.
  _needsFrame = false;
  _scheduler.runPostFrameCallbacks();
  const bool announced = _needsFrame;  // a post-frame callback asked (and was heard) already
  // Callbacks scheduled during the frame had their request muted and then cleared, so the lists
  // themselves are asked whether work is left.
  _needsFrame = _frameRequested || _scheduler.hasFrameCallbacks() || !_dirty.empty() || _layoutDirty ||
                !_paintDirty.empty() || !_relinks.empty() || _fullDamage;
  if (_needsFrame && !announced) _frameWanted.emit();
}

void Stage::computeDamage() {
  // Rounded up so a partly covered last pixel has room: 101 wide at 1.25 is 126.25, so 127. At
  // least 1, so an empty window still has a surface.
  const int w = std::max(1, int(std::ceil(_media.size.width * _media.devicePixelRatio)));
  const int h = std::max(1, int(std::ceil(_media.size.height * _media.devicePixelRatio)));
  if (!_surface || cairo_image_surface_get_width(_surface) != w || cairo_image_surface_get_height(_surface) != h) {
    if (_surface) cairo_surface_destroy(_surface);
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A new surface holds nothing of the earlier frames, so all of it must be painted.
    _fullDamage = true;
  }
  RenderBox* root = rootBox();
  if (root && _paintDirty.count(root)) _fullDamage = true;
  if (!_fullDamage) {
    for (RenderBox* box : _paintDirty) {
      if (!box->stage()) continue;
      bool covered = false;
      // A box under a dirty ancestor adds no damage of its own; the ancestor's bounds stand for
      // it.
      for (RenderBox* p = box->parent(); p && !covered; p = p->parent()) covered = _paintDirty.count(p) > 0;
      if (covered) continue;
      // An unlinked box paints nowhere yet.
      RenderBox* top = box;
      while (top->parent()) top = top->parent();
      if (top != root) continue;
      // Both the old and the new bounds are damaged, so a box that moved is also erased where it
      // was.
      if (box->_everPainted) addDamage(box->_lastDeviceBounds);
      addDamage(box->deviceBoundsNow());
    }
  }
  // Damage under a backdrop reader takes in the reader's whole area (and what it samples).
  for (bool grew = true; grew && !_fullDamage;) {
    grew = false;
    for (auto& [box, reach] : _backdropReaders) {
      if (!box->_everPainted) continue;
      const Rect r = box->_lastDeviceBounds.inflate(reach);
      cairo_rectangle_int_t ri{int(std::floor(r.x)), int(std::floor(r.y)), 0, 0};
      ri.width = int(std::ceil(r.right())) - ri.x;
      ri.height = int(std::ceil(r.bottom())) - ri.y;
      // Only a partial overlap grows the damage. Once joined, a reader's area lies wholly inside
      // and is not added again, so the loop ends; it repeats because one reader's area may reach
      // into another's.
      if (cairo_region_contains_rectangle(_pending, &ri) == CAIRO_REGION_OVERLAP_PART) {
        cairo_region_union_rectangle(_pending, &ri);
        grew = true;
      }
    }
  }
  cairo_region_destroy(_damage);
  if (_fullDamage) {
    cairo_rectangle_int_t all{0, 0, w, h};
    _damage = cairo_region_create_rectangle(&all);
    _fullDamage = false;
  } else {
    cairo_rectangle_int_t all{0, 0, w, h};
    _damage = cairo_region_copy(_pending);
    // Boxes may reach past the window, so the damage is cut to the surface.
    cairo_region_intersect_rectangle(_damage, &all);
  }
  cairo_region_destroy(_pending);
  _pending = cairo_region_create();
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(_damage, &ext);
  _stats.damage = {double(ext.x), double(ext.y), double(ext.width), double(ext.height)};
}

void Stage::paintFrame() {
  RenderBox* root = rootBox();
  if (!root || cairo_region_is_empty(_damage)) {
    // Cleared here too, or the leftover marks would make frame() ask for frame after frame with
    // nothing to paint.
    _paintDirty.clear();
    return;
  }
  cairo_t* cr = cairo_create(_surface);
  const int n = cairo_region_num_rectangles(_damage);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(_damage, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  // SOURCE replaces the old pixels; with OVER a translucent background would build up on what the
  // last frame left.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, _background.red() / 255.0, _background.green() / 255.0, _background.blue() / 255.0,
                        _background.opacity());
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Scaled only after the clip is set, since the damage rectangles are already in device pixels.
  cairo_scale(cr, _media.devicePixelRatio, _media.devicePixelRatio);
  PaintContext pc(cr, _media.devicePixelRatio);
  // The root is painted whenever something is damaged; clean subtrees outside the clip are skipped.
  root->_subtreeNeedsPaint = true;
  pc.paintChild(*root, {});
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  _paintDirty.clear();
}

// Null damage copies the whole surface, while an empty region clips everything away. The
// rectangles and the surface are placed unscaled, so the context's units must be the stage's
// device pixels.
void Stage::composite(cairo_t* cr, const cairo_region_t* damage) const {
  if (!_surface) return;
  cairo_save(cr);
  if (damage) {
    const int n = cairo_region_num_rectangles(damage);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(damage, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, _surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

HitTestResult Stage::hitTest(Offset position) {
  HitTestResult r;
  if (RenderBox* root = rootBox()) root->hitTest(r, position);
  return r;
}

InputHub& Stage::input() {
  if (!_input) _input = std::make_unique<InputHub>(*this);
  return *_input;
}

void Stage::dispatchPointer(const PointerEvent& e, int pointer) { input().handlePointer(e, pointer); }

bool Stage::dispatchKey(const KeyEvent& e) { return input().handleKey(e); }

// ---- MediaQuery

const MediaData* MediaQuery::maybeOf(Context& cx) {
  const MediaQuery* m = cx.dependOn<MediaQuery>();
  return m ? &m->data : nullptr;
}

const MediaData& MediaQuery::of(Context& cx) {
  if (const MediaData* m = maybeOf(cx)) return *m;
  // Static, so the reference returned stays valid when no MediaQuery is found above.
  static const MediaData none;
  return none;
}

}  // namespace ui
