#include "ui/stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "../../paint/fade_over_clear.h"
#include "../../paint/flat_rows.h"
#include "../../paint/kept_pictures.h"
#include "../compose/device_pixels.h"
#include "../compose/opaque_cover.h"
#include "../compose/plane.h"
#include "../compose/sliding_surface.h"
#include "freed_blocks.h"
#include "layer_bounds.h"
#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/render_view.h"
#include "ui/semantics_tree.h"
#include "ui/text.h"
#include "ui/view_error.h"

namespace ui {

using detail::toIntRect;
using detail::wholePixels;

// ---- FrameScheduler

FrameCallbackId FrameScheduler::scheduleFrameCallback(std::function<void(std::int64_t)> fn) {
  FrameCallbackId id = _next++;
  _callbacks.emplace(id, std::move(fn));
  _wantFrame();
  return id;
}

void FrameScheduler::cancelFrameCallback(FrameCallbackId id) { _callbacks.erase(id); }

void FrameScheduler::addPostFrameCallback(std::function<void()> fn) { _post.push_back(std::move(fn)); }

// A callback that throws (a ticker's listener) is reported; the others still run.
void FrameScheduler::runFrameCallbacks(std::int64_t nowMs) {
  _lastFrameMs = nowMs;
  auto due = std::move(_callbacks);
  _callbacks.clear();
  for (auto& [id, fn] : due) runContained("running a frame callback", [&] { fn(nowMs); });
}

void FrameScheduler::runPostFrameCallbacks() {
  auto due = std::move(_post);
  _post.clear();
  for (auto& fn : due) runContained("running a post-frame callback", fn);
}

// ---- the root render object and view

namespace {

struct RenderRootBox final : RenderBox {
  bool paintsOnlyChildren() const override { return true; }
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
  _pendingAfterShift = cairo_region_create();
}

Stage::~Stage() {
  _semantics.reset();
  if (_root) {
    _root->unmount();
    _root.reset();
  }
  cairo_region_destroy(_damage);
  cairo_region_destroy(_pending);
  cairo_region_destroy(_pendingAfterShift);
  if (_paintRegion) cairo_region_destroy(_paintRegion);
}

Element* Stage::rootElement() const { return _root.get(); }
RenderBox* Stage::rootBox() const { return _root ? _root->ownRenderBox() : nullptr; }

void Stage::setRoot(Ref view) {
  _rootView = std::move(view);
  rebuildRoot();
}

void Stage::rebuildRoot() {
  Ref content = make<MediaQuery>(_media, _rootView ? _rootView : Nothing());
  Ref root = make<RenderView<RenderRootBox>>(RenderRootBox::Props{_media.size}, Refs{content});
  if (!_root) {
    _root = Element::inflate(root);
    _root->mount(nullptr, this);
  } else {
    _root->update(root);
  }
  // Link new render objects now: nothing may reach a removed one before the next frame.
  flushRelinks();
  _cursorStale = true;
  requestFrame();
}

void Stage::setWindow(Size size, double devicePixelRatio) {
  MediaData m = _media;
  m.size = size;
  m.devicePixelRatio = devicePixelRatio;
  setMedia(m);
}

void Stage::setMedia(const MediaData& media) {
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

void Stage::requestFrame() {
  _frameRequested = true;
  if (_needsFrame) return;
  _needsFrame = true;
  if (!_inFrame) _frameWanted.emit();
}

void Stage::scheduleBuild(Element* e) {
  _dirty.push_back(e);
  _dirtyQueued.insert(e);
  _cursorStale = true;
  requestFrame();
}

// Elements go by the thousand when a subtree is replaced: only those still queued are looked for.
void Stage::forgetElement(Element* e) {
  detail::noteElementGone();
  if (_dirtyQueued.erase(e)) std::replace(_dirty.begin(), _dirty.end(), e, static_cast<Element*>(nullptr));
  if (_relinkQueued.erase(e)) std::replace(_relinks.begin(), _relinks.end(), e, static_cast<Element*>(nullptr));
}

void Stage::scheduleRelink(Element* renderElement) {
  if (!renderElement) return;  // the root's own child never changes type
  // One relink takes every change queued before it.
  if (_relinkQueued.insert(renderElement).second) _relinks.push_back(renderElement);
  requestFrame();
}

void Stage::renderNeedsLayout() {
  _layoutDirty = true;
  _cursorStale = true;
  requestFrame();
}

void Stage::renderNeedsPaint(RenderBox* box) {
  _paintDirty.insert(box);
  _dirtyBelowLayer.reset();
  if (_semantics) _semantics->markDirty(box);
  requestFrame();
  // Items built between frames may be painted before they show.
  if (!_inFrame) paintAheadWhenIdle();
}

void Stage::forgetRenderBox(RenderBox* box) {
  _paintDirty.erase(box);
  _dirtyBelowLayer.reset();
  _heldUnpainted.erase(box);
  if (_semantics) _semantics->forget(box);
  _backdropReaders.erase(box);
  if (_plane && _plane->box() == box) {
    settlePlane();
    _plane.reset();
  }
  if (_planeRepaint == box) _planeRepaint = nullptr;
  if (_adoptedLayerBox == box) _adoptedLayerBox = nullptr;
  _layerDamage.erase(box);
  _leftUnpainted.erase(box);
}

cairo_rectangle_int_t Stage::damageRect(const Rect& r) {
  cairo_rectangle_int_t ri{int(std::floor(r.x)) - 1, int(std::floor(r.y)) - 1, 0, 0};
  ri.width = int(std::ceil(r.right())) + 1 - ri.x;
  ri.height = int(std::ceil(r.bottom())) + 1 - ri.y;
  return ri;
}

namespace {
void unionDamage(cairo_region_t* into, const Rect& r) {
  if (r.isEmpty()) return;
  const cairo_rectangle_int_t ri = Stage::damageRect(r);
  cairo_region_union_rectangle(into, &ri);
}
}  // namespace

void Stage::addDamage(const Rect& r) { unionDamage(_pending, r); }
void Stage::addDamageAfterShift(const Rect& r) { unionDamage(_pendingAfterShift, r); }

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
  _dirtyQueued.clear();
}

void Stage::flushRelinks() {
  for (std::size_t i = 0; i < _relinks.size(); ++i) {
    if (Element* e = _relinks[i]) {
      _relinks[i] = nullptr;
      _relinkQueued.erase(e);
      static_cast<RenderElement*>(e)->relink();
    }
  }
  _relinks.clear();
}

void Stage::buildAndLayOut() {
  buildDirty();
  flushRelinks();
  if (RenderBox* root = rootBox(); root && _layoutDirty) {
    _layoutDirty = false;
    root->layout(Constraints::tight(_media.size));
  }
}

void Stage::layOutAhead() {
  if (_inFrame || !rootBox()) return;
  // What the last frame did stays what lastFrame() tells.
  const FrameStats frame = _stats;
  try {
    buildAndLayOut();
  } catch (...) {
    reportViewError({.error = std::current_exception(), .context = "laying out ahead of a frame"});
    _fullDamage = true;
  }
  _stats = frame;
}

void Stage::paintAheadOfFrame(RenderBox& box) {
  RenderBox* at = &box;
  while (at && !at->isRepaintBoundary()) at = at->_parent;
  if (_inFrame || !at || !at->_parent) return;
  RenderBox& layer = *at;
  // Its pixels in the stage are stale: the parent repaints in the frame, laying the layer down.
  layer._parent->markNeedsPaint();
  layer.releaseLayer();
  layer._layerOwedAhead = true;
  noteLeftUnpainted(*layer._parent);
}

void Stage::frame(std::int64_t nowMs) {
  _inFrame = true;
  _needsFrame = false;
  _stats = {};
  _stats.layersPaintedAhead = std::exchange(_paintedAhead, 0);
  detail::keptPicturesNewFrame();
  try {
    _scheduler.runFrameCallbacks(nowMs);
    buildAndLayOut();
    computeDamage();
    addPlaneDamage();
    paintFrame();
    if (_semantics) {
      _semantics->frameDone();
      if (!_semantics->walksAfterFrames()) {
        _stats.semanticsMs = _semantics->lastWalkMs();
        _stats.semanticsWalked = _semantics->lastWalked();
      }
    }
    if (std::exchange(_cursorStale, false) && _input) _input->refreshCursor();
  } catch (...) {
    // Views contain their own failures; what still escapes ends this frame, and the next one
    // paints everything.
    reportViewError({.error = std::current_exception(), .context = "drawing a frame"});
    _fullDamage = true;
  }
  _inFrame = false;
  // Requests made while building, laying out and painting were served by this frame.
  _frameRequested = false;
  _needsFrame = false;
  _scheduler.runPostFrameCallbacks();
  paintAheadWhenIdle();
  const bool announced = _needsFrame;  // a post-frame callback asked (and was heard) already
  _needsFrame = _frameRequested || _scheduler.hasFrameCallbacks() || !_dirty.empty() || _layoutDirty ||
                !_paintDirty.empty() || !_relinks.empty() || _fullDamage;
  if (_needsFrame && !announced) _frameWanted.emit();
}

bool detail::paintsNothing(const RenderBox& box) {
  if (box.failed()) return false;
  if (box.layerOpacity() <= 0) return true;
  if (!box.paintsOnlyChildren()) return false;
  if (box.clipsChildren() && box.paintBounds().isEmpty()) return true;
  for (const RenderBox* c : box.children()) {
    if (!paintsNothing(*c)) return false;
  }
  return true;
}

cairo_rectangle_int_t Stage::pixelBounds() const {
  return {0, 0, std::max(1, int(std::ceil(_media.size.width * _media.devicePixelRatio))),
          std::max(1, int(std::ceil(_media.size.height * _media.devicePixelRatio)))};
}

void Stage::computeDamage() {
  const cairo_rectangle_int_t pixels = pixelBounds();
  const int w = pixels.width, h = pixels.height;
  if (!_surface || cairo_image_surface_get_width(_surface) != w || cairo_image_surface_get_height(_surface) != h) {
    _surface = nullptr;
    _sliding = std::make_unique<detail::SlidingSurface>(w, h);
    _surface = _sliding->surface();
    _fullDamage = true;
  }
  RenderBox* root = rootBox();
  if (root && _paintDirty.count(root)) _fullDamage = true;
  _shift.reset();
  _wentWithShift.clear();
  RenderBox* shifting = _fullDamage ? nullptr : findShift(w, h);
  // What came painting nothing is owed its paint once it shows (its own marks below it were
  // spent when it came): it is treated as changed again then.
  for (auto it = _heldUnpainted.begin(); it != _heldUnpainted.end();) {
    if (_fullDamage || !(*it)->stage() || !detail::paintsNothing(**it)) {
      if ((*it)->stage()) _paintDirty.insert(*it), _dirtyBelowLayer.reset();
      it = _heldUnpainted.erase(it);
    } else {
      ++it;
    }
  }
  if (!_fullDamage) {
    for (RenderBox* box : _paintDirty) {
      box->_movedOnly = false;
      if (!box->stage() || box == shifting || _wentWithShift.count(box)) continue;
      bool covered = false;
      for (RenderBox* p = box->parent(); p && !covered; p = p->parent())
        covered = p != shifting && _paintDirty.count(p) > 0 && !p->_changedWithin && !_wentWithShift.count(p);
      if (covered || box->hiddenByAncestor()) continue;
      // One that comes with nothing to show yet (a barrier still clear over a page held unseen)
      // damages nothing until it shows.
      if (!box->_everPainted && detail::paintsNothing(*box)) {
        _heldUnpainted.insert(box);
        continue;
      }
      // An unlinked box paints nowhere yet.
      RenderBox* top = box;
      while (top->parent()) top = top->parent();
      if (top != root) continue;
      if (const std::optional<Rect> part = box->changedPartNow()) {
        addDamageAfterShift(*part);
        noteDamageSource(*box, *part);
        _stats.partlyDamaged++;
        continue;
      }
      if (box->_everPainted) {
        const Rect was = box->recordedDamage();
        addDamage(was);
        noteDamageSource(*box, was);
      }
      const Rect now = box->damageNow();
      addDamageAfterShift(now);
      noteDamageSource(*box, now);
    }
  }
  cairo_rectangle_int_t all{0, 0, w, h};
  if (_shift) {
    // Damage on the viewport was counted where the pixels were; they move with the rest.
    const cairo_rectangle_int_t& d = _shift->dest;
    cairo_rectangle_int_t src{d.x - _shift->dx, d.y - _shift->dy, d.width, d.height};
    cairo_region_t* moved = cairo_region_copy(_pending);
    cairo_region_intersect_rectangle(moved, &src);
    cairo_region_translate(moved, _shift->dx, _shift->dy);
    cairo_region_union(_pending, moved);
    cairo_region_destroy(moved);
    // And what came in without old pixels.
    cairo_rectangle_int_t vp{std::min(d.x, src.x), std::min(d.y, src.y), 0, 0};
    vp.width = std::max(d.x + d.width, src.x + src.width) - vp.x;
    vp.height = std::max(d.y + d.height, src.y + src.height) - vp.y;
    cairo_region_t* in = cairo_region_create_rectangle(&vp);
    cairo_region_subtract_rectangle(in, &d);
    cairo_region_union(_pending, in);
    cairo_region_destroy(in);
  }
  cairo_region_union(_pending, _pendingAfterShift);
  cairo_region_destroy(_pendingAfterShift);
  _pendingAfterShift = cairo_region_create();
  growDamageUnderReaders();
  cairo_region_destroy(_damage);
  if (_paintRegion) cairo_region_destroy(_paintRegion);
  if (_fullDamage) {
    _damage = cairo_region_create_rectangle(&all);
    _fullDamage = false;
  } else {
    _damage = cairo_region_copy(_pending);
    cairo_region_intersect_rectangle(_damage, &all);
  }
  _paintRegion = cairo_region_copy(_damage);
  cairo_rectangle_int_t painted;
  cairo_region_get_extents(_paintRegion, &painted);
  _stats.repainted = {double(painted.x), double(painted.y), double(painted.width), double(painted.height)};
  // Moved pixels changed too, though they are not painted.
  if (_shift) cairo_region_union_rectangle(_damage, &_shift->dest);
  cairo_region_destroy(_pending);
  _pending = cairo_region_create();
  _damageSources.clear();
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(_damage, &ext);
  _stats.damage = {double(ext.x), double(ext.y), double(ext.width), double(ext.height)};
}

void Stage::moveShiftedPixels() {
  const Shift& s = *_shift;
  if (s.dest.width <= 0 || s.dest.height <= 0) return;
  // A band as wide as the window slides without copying its pixels.
  const int band = s.dest.height + std::abs(s.dy);
  if (s.dx == 0 && s.dest.x == 0 && s.dest.width == cairo_image_surface_get_width(_surface) &&
      _sliding->slideRows(s.dy, s.dy > 0 ? s.dest.y - s.dy : s.dest.y, band)) {
    _surface = _sliding->surface();
    return;
  }
  cairo_surface_flush(_surface);
  unsigned char* data = cairo_image_surface_get_data(_surface);
  const int stride = cairo_image_surface_get_stride(_surface);
  const std::size_t bytes = std::size_t(s.dest.width) * 4;
  // Rows are taken before they are written over: top down when they come from below.
  for (int i = 0; i < s.dest.height; ++i) {
    const int y = s.dy <= 0 ? s.dest.y + i : s.dest.y + s.dest.height - 1 - i;
    unsigned char* to = data + std::size_t(y) * std::size_t(stride) + std::size_t(s.dest.x) * 4;
    const unsigned char* from = data + std::size_t(y - s.dy) * std::size_t(stride) + std::size_t(s.dest.x - s.dx) * 4;
    std::memmove(to, from, bytes);
  }
  cairo_surface_mark_dirty(_surface);
}

void Stage::paintFrame() {
  // Changes inside layers that this paint does not reach (under a hidden opacity) stay owed to
  // those layers: the boxes stay marked, so they are not heard of again (where they are when the
  // layer paints is looked up then). A layer above what hides the box (an unseen piece's clip, no
  // opacity) shows none of it and is owed nothing.
  auto oweLayerDamage = [this] {
    for (RenderBox* box : _paintDirty) {
      if (!box->stage() || !(box->_needsPaint || box->_subtreeNeedsPaint)) continue;
      for (RenderBox* p = box->parent(); p; p = p->parent()) {
        if (p->_layer) {
          if (box->_everPainted) oweLayer(*p, box->recordedDamage(p));
          oweLayer(*p, box->damageNow(p));
        }
        if (p->hidesChildren()) break;
      }
    }
    _paintDirty.clear();
    _dirtyBelowLayer.reset();
  };
  RenderBox* root = rootBox();
  if (_shift && root) moveShiftedPixels();
  if (!root || cairo_region_is_empty(_paintRegion)) {
    oweLayerDamage();
    _went.clear();
    finishPlane(false);
    return;
  }
  // A box whose paint threw paints its error box from now on; the context it left is unknown, so
  // the whole frame is painted afresh. Each try fails one more box at most.
  _painting = true;
  for (int tries = 0; !paintOnce(*root) && tries < 8; ++tries) {
    _layersWhole = true;
    _backdropStands.clear();  // a failed box paints its error box now, maybe behind a reader
    cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(_surface), cairo_image_surface_get_height(_surface)};
    cairo_region_destroy(_paintRegion);
    _paintRegion = cairo_region_create_rectangle(&all);
    cairo_region_union_rectangle(_damage, &all);
    _stats.damage = _stats.repainted = {0, 0, double(all.width), double(all.height)};
  }
  oweLayerDamage();
  _layersWhole = false;
  _went.clear();
  finishPlane(true);
  _painting = false;
}

namespace {
void clipToRegion(cairo_t* cr, const cairo_region_t* region) {
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

// Clearing a small region costs less than looking for what covers it.
bool worthCoverSearch(const cairo_region_t* region) {
  cairo_rectangle_int_t e;
  cairo_region_get_extents(region, &e);
  return std::int64_t(e.width) * e.height >= 256 * 256;
}
}  // namespace

bool Stage::paintOnce(RenderBox& root) {
  cairo_t* cr = cairo_create(_surface);
  clipToRegion(cr, _paintRegion);
  const detail::RegionCover cover = worthCoverSearch(_paintRegion)
                                        ? detail::coverOf(root, _paintRegion, _media.devicePixelRatio)
                                        : detail::RegionCover{};
  _stats.covered = cover.whole;
  // What paints under an opaque box over most of the damage (the page under a sheet) is painted
  // only beside it; the video plane keeps to the whole damage.
  std::unique_ptr<cairo_region_t, void (*)(cairo_region_t*)> beside(nullptr, cairo_region_destroy);
  if (cover.top && !_plane) {
    beside.reset(cairo_region_copy(_paintRegion));
    cairo_region_subtract_rectangle(beside.get(), &cover.topPixels);
  }
  // Without a video plane, the clear waits for the first paint: a page fading in over nothing
  // else pays it in its own blend. Under the cover it is painted over as the page is.
  const detail::OwedClearScope settling;
  if (!_stats.covered && !_plane) {
    detail::oweClear(_surface, beside ? beside.get() : _paintRegion, _background);
  } else if (!_stats.covered) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, _background.red() / 255.0, _background.green() / 255.0, _background.blue() / 255.0,
                          _background.opacity());
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  cairo_scale(cr, _media.devicePixelRatio, _media.devicePixelRatio);
  PaintContext pc(cr, _media.devicePixelRatio);
  pc._region = _paintRegion;
  if (beside) {
    pc._cover = cover.top;
    pc._belowCover = detail::paintedBefore(*cover.top);
    pc._besideCover = beside.get();
  }
  _readersPaintBase = _readersPainted;
  _paintSeqBase = _paintSeqNext;
  // The root is painted whenever something is damaged; clean subtrees outside the clip are skipped.
  root._subtreeNeedsPaint = true;
  bool painted = true;
  _planeOffered = false;
  _layerOverPlane.reset();
  if (_plane) _plane->clearPending = false;
  try {
    pc.paintChild(root, {});
  } catch (const detail::PaintAborted&) {
    painted = false;
  }
  detail::settleOwedClear();
  // A backdrop reader painted over the plane read it clear: paint again without it.
  if (painted && _planeOffered && _plane && backdropReaderOver(_plane->rect())) {
    dropPlane();
    painted = false;
  }
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  return painted;
}

void Stage::composite(cairo_t* cr, const cairo_region_t* damage) const {
  if (!_surface) return;
  if (_plane && _plane->deferred() && compositeWithPlane(cr, damage)) return;
  settlePlane();
  copyPixels(cr, damage);
}

void Stage::copyPixels(cairo_t* cr, const cairo_region_t* damage) const {
  cairo_save(cr);
  if (damage) clipToRegion(cr, damage);
  cairo_set_source_surface(cr, _surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

cairo_surface_t* Stage::surface() const {
  settlePlane();
  return _surface;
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

// Handlers are contained where they run; this holds what is left (hit tests of a box of the
// program's own), so no event unwinds into the window system.
void Stage::dispatchPointer(const PointerEvent& e, int pointer) {
  runContained("handling a pointer event", [&] { input().handlePointer(e, pointer); });
}

bool Stage::dispatchKey(const KeyEvent& e) { return input().handleKey(e); }

// ---- MediaQuery

const MediaData* MediaQuery::maybeOf(Context& cx) {
  const MediaQuery* m = cx.dependOn<MediaQuery>();
  return m ? &m->data : nullptr;
}

const MediaData& MediaQuery::of(Context& cx) {
  if (const MediaData* m = maybeOf(cx)) return *m;
  static const MediaData none;
  return none;
}

}  // namespace ui
