#pragma once
// The root pipeline shared by the GTK view widget and the Tester.
//
//   ui::Stage stage;
//   stage.setRoot(myApp);
//   stage.setWindow({1280, 720}, 2.0);
//   auto sub = stage.frameWanted().connect([&] { schedule a frame });
//   stage.frame(base::clock().nowMs());   // callbacks, build, layout, paint
//   stage.composite(cr, stage.damage());  // show what changed
//
// Frames run frame callbacks (tickers) first, then build the dirty elements in depth order,
// lay out what changed and repaint only the damaged region into the stage's surface.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/observe/signal.h"
#include "base/observe/subscription.h"
#include "ui/animation/ticker.h"
#include "ui/embed/input_events.h"
#include "ui/media.h"
#include "ui/render_box.h"
#include "ui/view.h"

namespace ui {

namespace detail {
class Plane;
class SlidingSurface;
}  // namespace detail
class Element;
class InputHub;
class SemanticsTree;

using FrameCallbackId = std::uint64_t;

// Callbacks that run at the start of the next frame with the frame time (base::Clock ms).
// As a FrameSource it runs tickers on the stage's frames: the view widget and the Tester
// install it, so a ticker started anywhere (a route pushed from a task) asks for frames.
class FrameScheduler final : public FrameSource {
 public:
  explicit FrameScheduler(std::function<void()> wantFrame) : _wantFrame(std::move(wantFrame)) {}
  std::uint64_t requestFrame(FrameCallback fn) override { return scheduleFrameCallback(std::move(fn)); }
  void cancelFrame(std::uint64_t id) override { cancelFrameCallback(id); }
  // Once, at the next frame; asks for a frame.
  FrameCallbackId scheduleFrameCallback(std::function<void(std::int64_t nowMs)> fn);
  void cancelFrameCallback(FrameCallbackId id);
  // Once, after the next frame was painted (does not ask for a frame by itself).
  void addPostFrameCallback(std::function<void()> fn);
  bool hasFrameCallbacks() const { return !_callbacks.empty(); }
  std::int64_t lastFrameMs() const { return _lastFrameMs; }

 private:
  friend class Stage;
  void runFrameCallbacks(std::int64_t nowMs);
  void runPostFrameCallbacks();
  std::function<void()> _wantFrame;
  std::map<FrameCallbackId, std::function<void(std::int64_t)>> _callbacks;
  std::vector<std::function<void()>> _post;
  FrameCallbackId _next = 1;
  std::int64_t _lastFrameMs = 0;
};

struct FrameStats {
  int built = 0;         // elements rebuilt
  int laidOut = 0;       // render objects whose layout ran
  int painted = 0;       // render objects painted
  Rect damage;           // device pixels (bounding box)
  Rect repainted;        // the part of damage painted afresh, not moved (bounding box)
  bool shifted = false;  // a viewport's pixels were moved by its scroll instead of repainted
  bool covered = false;  // the damage lay under opaque pixels painted anyway: it was not cleared first
  // Items of lazy lists with a placeholder: built this frame, the time that took (building and
  // laying them out), and those left to a later frame.
  int lazyBuilt = 0;
  double lazyBuildMs = 0;
  int lazyDeferred = 0;
  bool planeComposed = false;  // a new video picture was laid under the kept overlay without repainting it
  // The picture was left out of the stage's surface: the composite lays it under the overlay
  // straight into the window's surface (one copy of it fewer).
  bool planeDeferred = false;
  int layersCleared = 0;  // repaint-boundary layers cleared before their content was painted
  // Bringing the semantics tree up to date (while an accessibility client keeps it), and the
  // boxes that walked.
  double semanticsMs = 0;
  int semanticsWalked = 0;
  // A cached layer that covers the video plane was laid with its opacity under the picture's
  // composite instead of into the stage's pixels (a fade over the video).
  bool layerOverPlane = false;
  int outlinesReused = 0;  // curved fills and borders laid down from kept masks, not rasterised again
  int fillsTrimmed = 0;    // opaque fills painted only around the opaque children over them
  // Repaint-boundary layers whose pixels stood from their last paint: laid again with nothing
  // painted inside (kept), or painted again only where their subtree changed (partly repainted).
  int layersKept = 0;
  int layersPartlyRepainted = 0;
  // A layer made fresh over the video plane took the plane's kept overlay as its pixels (what its
  // subtree had painted there) instead of painting its subtree again.
  bool layerFromOverlay = false;
  // Boxes marked for paint in part whose damage was only that part (a moving thumb), not all of them.
  int partlyDamaged = 0;
  // Layers outside their viewport's view painted in the idle time since the frame before.
  int layersPaintedAhead = 0;
};

class Stage {
 public:
  Stage();
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  void setRoot(Ref view);
  // Logical size and device pixel ratio of the window.
  void setWindow(Size size, double devicePixelRatio = 1);
  void setMedia(const MediaData& media);
  const MediaData& media() const { return _media; }
  Size size() const { return _media.size; }
  double devicePixelRatio() const { return _media.devicePixelRatio; }
  // The surface the window's size and ratio ask for, in device pixels.
  cairo_rectangle_int_t pixelBounds() const;
  // Painted pixels are cleared to this colour first.
  void setBackground(Color c);
  // How long a frame may spend building the items of lazy lists that have a placeholder (at least
  // one goes each frame); the rest follow in later frames. None: no limit.
  static constexpr double kLazyBuildBudgetMs = 2;
  void setLazyBuildBudget(std::optional<double> ms) { _lazyBuildBudgetMs = ms; }
  const std::optional<double>& lazyBuildBudget() const { return _lazyBuildBudgetMs; }

  bool needsFrame() const { return _needsFrame; }
  // Emitted when needsFrame turns true.
  base::Signal<>& frameWanted() { return _frameWanted; }
  FrameScheduler& scheduler() { return _scheduler; }

  void frame(std::int64_t nowMs);
  bool inFrame() const { return _inFrame; }
  // Between frames: builds and lays out what waits for the next frame, so the layers it changed
  // can be painted ahead before that frame (paintAheadOfFrame).
  void layOutAhead();
  // The device-pixel region painted by the last frame (owned by the stage).
  const cairo_region_t* damage() const { return _damage; }
  // Paints the stage's surface onto cr (device pixels at cr's origin), within damage when given.
  void composite(cairo_t* cr, const cairo_region_t* damage = nullptr) const;
  // The stage's pixels, the video plane's picture laid in.
  cairo_surface_t* surface() const;
  bool hasSurface() const { return _surface != nullptr; }
  const FrameStats& lastFrame() const { return _stats; }
  FrameStats& stats() { return _stats; }

  Element* rootElement() const;
  RenderBox* rootBox() const;
  // Hit test at a window position (logical pixels).
  HitTestResult hitTest(Offset position);

  // ---- input (ui/input/input_hub.h): pointer and key events from the window
  InputHub& input();
  // `pointer` tells touch points apart (0 for the mouse).
  void dispatchPointer(const PointerEvent& e, int pointer = 0);
  // True when something in the tree took the key.
  bool dispatchKey(const KeyEvent& e);

  // ---- for elements and render objects
  void scheduleBuild(Element* e);
  void forgetElement(Element* e);
  void scheduleRelink(Element* renderElement);
  void renderNeedsLayout();
  void renderNeedsPaint(RenderBox* box);
  void forgetRenderBox(RenderBox* box);
  // Damage where pixels are now: a shift in this frame moves it with them.
  void addDamage(const Rect& deviceRect);
  // Damage where something paints after this frame's shift (it does not move).
  void addDamageAfterShift(const Rect& deviceRect);
  // The whole device pixels damage at deviceRect takes (a pixel round it for antialiasing).
  static cairo_rectangle_int_t damageRect(const Rect& deviceRect);
  // Boxes that read what is painted behind them (backdrop blur), as they paint: damage under one
  // grows to its whole area, or it would blur its own earlier output. One that keeps what it read
  // (it paints straight into the stage's pixels and reads outside the repaint from its own copy)
  // needs only the pixels its reach takes from the damage, within its area.
  void noteBackdropReader(RenderBox* box, double reachDevicePixels, bool keepsBackdrop = false);
  // No damage of this frame lies behind the reader within its reach (all of it paints after it
  // reads, as its own content does): what it blurred last stands.
  bool backdropStands(const RenderBox* reader) const { return _backdropStands.count(reader) > 0; }
  // The stage's paint reaches box (from PaintContext, in paint order).
  void notePainting(RenderBox& box) {
    if (_painting) box._paintSeq = _paintSeqNext++;
  }
  // Builds what is dirty now (also used by layout builders during layout).
  void buildDirty();
  void flushRelinks();
  void requestFrame();

  // ---- semantics (ui/semantics_tree.h): kept only while something listens
  // Starts keeping the tree (walked whole at once) when it is not kept yet.
  SemanticsTree& semantics();
  SemanticsTree* semanticsIfKept() const { return _semantics.get(); }
  void stopSemantics();
  // What a box tells assistive technology changed (RenderBox::markNeedsSemanticsUpdate).
  void semanticsChanged(RenderBox* box);

  // ---- the video plane (a picture shown pixel for pixel, laid under what paints over it)
  // From a box's paint, through PaintContext::offerPlane: true when the stage takes the picture
  // as its plane (one at a time); the rect is then left clear for it.
  bool offerPlane(RenderBox& box, const Rect& deviceRect, PlaneReader reader, cairo_t* cr);
  // The box paints its picture itself this time.
  void declinePlane(RenderBox& box);
  // Only the box's picture changed: true when the stage lays it in without repainting the box.
  bool planeChanged(RenderBox& box);
  // From PaintContext::paintLayer, with cr placed at the layer's origin in device pixels: true
  // when the stage lays box's layer over the plane itself, as the plane's overlay with the
  // layer's opacity; cr is then clipped to the rest of the layer.
  // `within` (the layer's device pixels) is what was repainted of it, when not all.
  bool takeLayerOverPlane(RenderBox& box, bool repainted, const cairo_region_t* within, cairo_t* cr);
  // ---- layers that keep their pixels
  // The layer's device pixels (toStage: from them to the stage's) that changes in its subtree
  // since its last paint reach; the caller owns the region. None for a layer without pixels yet.
  cairo_region_t* takeLayerDamage(RenderBox& layer, const cairo_matrix_t& toStage);
  // A box is going: where it painted (the stage's device pixels) is damaged, in the stage and in
  // every layer around it.
  void addGoingDamage(RenderBox& box, const Rect& deviceRect);
  // For a layer made fresh, the video plane's kept overlay (a new reference) when it holds just
  // what the layer's subtree painted there last and the layer lands on it exactly.
  cairo_surface_t* overlayForLayer(RenderBox& layer, const cairo_matrix_t& toStage, int w, int h);
  // A failed paint is being tried again: layers are painted whole.
  bool paintsLayersWhole() const { return _layersWhole; }
  // A box is about to paint straight into the stage's surface.
  void beforeStagePaint();
  // ---- layers painted ahead
  // A viewport left children outside its view out of this paint: the layers among them that need
  // painting are painted in the loop's idle turns, so the frame that brings them in only lays them.
  void noteLeftUnpainted(RenderBox& viewport);
  // Between frames, for a box whose subtree changed there (laid out ahead): the layer it lies in
  // (itself, when a repaint boundary) is painted whole in the idle turns before the next frame,
  // whose paint of its parent only lays it down. Painted by that frame when no idle turn came first.
  void paintAheadOfFrame(RenderBox& box);

 private:
  void rebuildRoot();
  void buildAndLayOut();
  void computeDamage();
  void paintFrame();
  // Paints _paintRegion; false when a box's paint failed on the way.
  bool paintOnce(RenderBox& root);
  // A dirty viewport whose old pixels can be moved by its scroll instead of repainted, if any.
  RenderBox* findShift(int w, int h);
  // True when sibling paints nowhere on the device pixels v, before or now.
  static bool staysClearOf(RenderBox& sibling, const cairo_rectangle_int_t& v, Offset above);
  // Where the subtree's boxes painted last moves with their moved pixels.
  static void moveRecordedBounds(RenderBox& box, Offset by);
  // The first device row (before the shift) of the parts below header that moved by dy with the
  // content; `under` is what header's moves add to its children's recorded bounds.
  static std::optional<double> bandTop(RenderBox& header, int dy, Offset under, double dpr);
  // The parts below header around the pixels moved by dy from device row y0 on: those that moved
  // with them stand as moved, the others are painted again where they were, went and are now.
  void shiftBand(RenderBox& header, double y0, int dy, Offset under);
  // Where box's subtree paints now (device pixels), as it painted last in its own space.
  static std::optional<Rect> boundsNow(const RenderBox& box, double dpr);
  // Its pixels moved by dy with the content, and it is owed no paint but for that move.
  static bool movedWith(const RenderBox& box, const Rect& last, const Rect& now, int dy);
  void moveShiftedPixels();
  // The video plane's part of a frame: its damage after computeDamage, its picture after paint.
  void addPlaneDamage();
  void finishPlane(bool painted);
  void dropPlane();
  bool backdropReaderOver(const cairo_rectangle_int_t& r) const;
  // Grows _pending by what the backdrop readers must read and paint anew.
  void growDamageUnderReaders();
  static cairo_region_t* grownWithin(const cairo_region_t* damage, const cairo_rectangle_int_t& area, int reach);
  void settlePlane() const;
  bool compositeWithPlane(cairo_t* cr, const cairo_region_t* damage) const;
  void copyPixels(cairo_t* cr, const cairo_region_t* damage) const;
  // Layers painted ahead (paint_ahead.cc).
  void paintAheadWhenIdle();
  // A change below a layer, noted for its next paint (stage_layers.cc).
  void oweLayer(RenderBox& layer, const Rect& deviceRect);
  static Offset layerOrigin(const RenderBox& layer);
  // Paints the layer that waits, one owed ahead of the frame first, else the nearest the window;
  // false when none does.
  bool paintOneAhead();
  // That layer, if any; owedUnlaid tells whether one owed its paint ahead waits for layout.
  RenderBox* layerToPaintAhead(bool& owedUnlaid);
  bool paintLayerAhead(RenderBox& layer);

  MediaData _media;
  Color _background = Color::transparent;
  std::optional<double> _lazyBuildBudgetMs = kLazyBuildBudgetMs;
  Ref _rootView;
  std::unique_ptr<Element> _root;
  std::vector<Element*> _dirty;
  // Something was rebuilt or laid out: the cursor under a still mouse is asked again after the frame.
  bool _cursorStale = false;
  std::vector<Element*> _relinks;
  // What _dirty and _relinks hold, so forgetting an element that is in neither costs nothing.
  std::unordered_set<Element*> _dirtyQueued, _relinkQueued;
  std::unordered_set<RenderBox*> _paintDirty;
  // Marked boxes whose pixels the frame's shift moved where they are now: they damage nothing.
  std::unordered_set<RenderBox*> _wentWithShift;
  // The shown boxes of _paintDirty below each layer, found by one walk up from each box when a
  // paint first asks; dropped whenever _paintDirty changes and after each paint.
  std::optional<std::unordered_map<const RenderBox*, std::vector<RenderBox*>>> _dirtyBelowLayer;
  const std::vector<RenderBox*>& dirtyBelow(const RenderBox& layer);
  // Came with nothing to show (under no opacity): no damage yet, looked at again each frame.
  std::unordered_set<RenderBox*> _heldUnpainted;
  struct BackdropReader {
    double reach = 0;  // device pixels
    bool keeps = false;
    std::int64_t order = 0;  // in paint order, counted over every paint
  };
  std::map<RenderBox*, BackdropReader> _backdropReaders;
  std::int64_t _readersPainted = 0;
  // Damage of this frame and the readers whose reading it follows (paintsAfterReading), for
  // backdropStands.
  struct DamageSource {
    cairo_rectangle_int_t rect;
    std::vector<const RenderBox*> after;
  };
  std::vector<DamageSource> _damageSources;
  std::unordered_set<const RenderBox*> _backdropStands;
  std::int64_t _paintSeqNext = 0, _paintSeqBase = 0;  // the next and the last paint's first
  void noteDamageSource(RenderBox& box, const Rect& deviceRect);
  bool paintsAfterReading(const RenderBox& box, const RenderBox& reader) const;
  std::int64_t _readersPaintBase = 0;  // the first order of the last paint
  bool _layoutDirty = true;
  bool _needsFrame = false;
  bool _frameRequested = false;
  bool _inFrame = false;
  bool _fullDamage = true;
  // The window's pixels (_sliding's surface, which changes as content slides).
  std::unique_ptr<detail::SlidingSurface> _sliding;
  cairo_surface_t* _surface = nullptr;
  cairo_region_t* _damage = nullptr;
  cairo_region_t* _pending = nullptr;
  cairo_region_t* _pendingAfterShift = nullptr;
  // What this frame paints; smaller than _damage when pixels were moved.
  cairo_region_t* _paintRegion = nullptr;
  struct Shift {
    int dx = 0, dy = 0;            // device pixels the content moved
    cairo_rectangle_int_t dest{};  // device pixels that take moved ones
  };
  std::optional<Shift> _shift;
  std::unique_ptr<detail::Plane> _plane;
  bool _planeDirty = false;            // its picture changed since it was laid in
  bool _planeOffered = false;          // its box offered it in this paint
  bool _painting = false;              // paintFrame is under way
  RenderBox* _planeRepaint = nullptr;  // a dropped plane's box, whose new picture is not on show yet
  // ---- a layer over the plane, laid by the plane (takeLayerOverPlane)
  struct LayerOverPlane {
    RenderBox* box = nullptr;
    cairo_surface_t* layer = nullptr;
    int x = 0, y = 0;  // where its (0, 0) lands, device pixels
    double alpha = 1;
    bool repainted = false;
    std::vector<cairo_rectangle_int_t> within;  // what was repainted, when not all of it
  };
  void layLayerInStage(const LayerOverPlane& l);
  bool _paintedOverPlane = false;  // something painted into the stage since the plane was offered
  std::optional<LayerOverPlane> _layerOverPlane;
  RenderBox* _adoptedLayerBox = nullptr;  // whose layer the plane's overlay was copied from
  // Damage inside layers that no marked box accounts for (boxes going), in the stage's pixels.
  std::unordered_map<RenderBox*, std::vector<Rect>> _layerDamage;
  std::vector<Rect> _went;  // where boxes gone since the last paint had painted
  bool _layersWhole = false;
  std::unordered_set<RenderBox*> _leftUnpainted;  // viewports that left children out of a paint
  base::Subscription _paintingAhead;
  int _paintedAhead = 0;  // since the last frame
  base::Signal<> _frameWanted;
  FrameScheduler _scheduler;
  FrameStats _stats;
  std::unique_ptr<InputHub> _input;
  std::unique_ptr<SemanticsTree> _semantics;
};

}  // namespace ui
