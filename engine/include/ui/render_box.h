#pragma once
// Render objects: constraints go down, sizes come up, then paint with an offset.
//
// A RenderBox lays out in performLayout() (lay out children with child->layout(c), place them
// with positionChild, set size()), paints in paint(), and answers hit tests. Setters call
// markNeedsLayout() or markNeedsPaint(); the stage does the rest on the next frame.

#include <cairo.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "ui/geometry.h"

namespace ui {

class Stage;
class Element;
class RenderBox;
struct SemanticsConfig;

struct Constraints {
  double minWidth = 0, maxWidth = kInfinity, minHeight = 0, maxHeight = kInfinity;

  static constexpr Constraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
  static constexpr Constraints loose(Size s) { return {0, s.width, 0, s.height}; }
  static constexpr Constraints tightFor(std::optional<double> w, std::optional<double> h) {
    return {w.value_or(0), w.value_or(kInfinity), h.value_or(0), h.value_or(kInfinity)};
  }
  constexpr bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  constexpr bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  constexpr bool hasTightWidth() const { return minWidth >= maxWidth; }
  constexpr bool hasTightHeight() const { return minHeight >= maxHeight; }
  constexpr bool isTight() const { return hasTightWidth() && hasTightHeight(); }
  constexpr Size biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
  constexpr Size smallest() const { return {minWidth, minHeight}; }
  constexpr double constrainWidth(double w) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
  constexpr double constrainHeight(double h) const { return std::clamp(h, minHeight, std::max(minHeight, maxHeight)); }
  constexpr Size constrain(Size s) const { return {constrainWidth(s.width), constrainHeight(s.height)}; }
  // Keeps the aspect ratio of s while fitting the constraints as well as possible.
  Size constrainWithAspect(Size s) const;
  constexpr Constraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  constexpr Constraints deflate(const Insets& i) const {
    double h = i.horizontal(), v = i.vertical();
    double minW = std::max(0.0, minWidth - h), minH = std::max(0.0, minHeight - v);
    return {minW, std::max(minW, maxWidth - h), minH, std::max(minH, maxHeight - v)};
  }
  // Fits other inside these constraints.
  constexpr Constraints enforce(const Constraints& o) const {
    return {std::clamp(o.minWidth, minWidth, maxWidth), std::clamp(o.maxWidth, minWidth, maxWidth),
            std::clamp(o.minHeight, minHeight, maxHeight), std::clamp(o.maxHeight, minHeight, maxHeight)};
  }
  constexpr Constraints tighten(std::optional<double> w, std::optional<double> h) const {
    Constraints c = *this;
    if (w) c.minWidth = c.maxWidth = std::clamp(*w, minWidth, maxWidth);
    if (h) c.minHeight = c.maxHeight = std::clamp(*h, minHeight, maxHeight);
    return c;
  }
  constexpr bool operator==(const Constraints&) const = default;
};

enum class FlexFit { tight, loose };

// What a parent keeps on each child. Layout views (Expanded, Positioned) fill it in.
struct ParentData {
  Offset offset;
  // Flex children.
  int flex = 0;
  FlexFit fit = FlexFit::tight;
  // Stack children.
  std::optional<double> left, top, right, bottom, width, height;
  bool operator==(const ParentData&) const = default;
  bool isPositioned() const { return left || top || right || bottom || width || height; }
};

struct HitTestEntry {
  RenderBox* target;
  Offset local;
};

// Deepest first.
struct HitTestResult {
  std::vector<HitTestEntry> path;
  void add(RenderBox* box, Offset local) { path.push_back({box, local}); }
};

class PaintContext;

// Lets fn read the current picture of a plane (null before the first) under its producer's lock.
using PlaneReader = std::function<void(const std::function<void(cairo_surface_t*)>&)>;

namespace detail {
// Thrown out of a paint that failed, up to the stage, which paints the frame again.
struct PaintAborted {};
}  // namespace detail

class RenderBox {
 public:
  RenderBox();
  virtual ~RenderBox();
  RenderBox(const RenderBox&) = delete;
  RenderBox& operator=(const RenderBox&) = delete;

  // ---- tree
  RenderBox* parent() const { return _parent; }
  const std::vector<RenderBox*>& children() const { return _children; }
  RenderBox* child() const { return _children.empty() ? nullptr : _children.front(); }
  void setChildren(std::vector<RenderBox*> children);
  Stage* stage() const { return _stage; }
  Element* element() const { return _element; }

  ParentData parentData;

  // ---- layout
  void layout(const Constraints& c);
  Size size() const { return _size; }
  const Constraints& constraints() const { return _constraints; }
  void markNeedsLayout();
  // Lays out again without repainting this box, for a box with no pixels of its own whose paint
  // did not change: its children that move, resize or change mark themselves.
  void markNeedsRelayout();
  bool needsLayout() const { return _needsLayout; }
  // The distance from the top to the first baseline, when this box has text.
  virtual std::optional<double> baseline() const;

  // Intrinsic sizes (for IntrinsicHeight and the like); the defaults ask the only child.
  virtual double minIntrinsicWidth(double height) const;
  virtual double maxIntrinsicWidth(double height) const;
  virtual double minIntrinsicHeight(double width) const;
  virtual double maxIntrinsicHeight(double width) const;

  // ---- paint
  void markNeedsPaint();
  // It paints afresh this frame, damaging where it painted last and where it lies now.
  bool needsPaint() const { return _needsPaint; }
  // A repaint boundary paints its subtree into a cached layer.
  virtual bool isRepaintBoundary() const { return false; }
  // The opacity a repaint boundary's layer is laid down with.
  virtual double layerOpacity() const { return 1; }
  virtual void paint(PaintContext& cx, Offset offset);
  // What this box itself paints, locally (shadows reach outside the box).
  virtual Rect paintBounds() const { return Rect::fromOffsetSize({}, _size); }
  // Moves the transform from this box's space to child's space.
  virtual void applyPaintTransform(const RenderBox& child, cairo_matrix_t& m) const;
  // True when children never paint outside paintBounds() (clips, scroll views).
  virtual bool clipsChildren() const { return false; }
  // True when paint() paints only the children, where applyPaintTransform puts them: no pixels,
  // opacity or transform of its own, and a clip only to paintBounds() when clipsChildren().
  virtual bool paintsOnlyChildren() const { return false; }
  // True when paint() puts no pixels of its own into the target, though it may lay its children
  // under a transform of its own.
  virtual bool paintsNoPixels() const { return paintsOnlyChildren(); }
  // paintsOnlyChildren() without a clip: neither its size nor its children's list changes a
  // pixel it paints itself.
  bool paintsNothingOfItsSize() const;
  // True when, within area (local), this box paints only its children as paintsOnlyChildren says,
  // over nothing but one opaque colour of its own: pixels moved within area stay right.
  virtual bool paintsFlatUnder(const Rect& area) const { return paintsOnlyChildren(); }
  // The local rectangle this box fills with opaque pixels whenever it paints (empty: none), so
  // the stage need not clear what lies under it first.
  virtual Rect opaqueRect() const { return {}; }
  // True when the children's pixels reach the surface as they paint them: placed by
  // applyPaintTransform, clipped at most to paintBounds() when clipsChildren(), with no opacity or
  // group of this box's own; what the box paints itself goes under or over them.
  virtual bool passesChildrenThrough() const { return paintsOnlyChildren(); }
  // For a box that clipsChildren(): the part of paintBounds() (local) its clip lets through whole;
  // smaller than it where the clip is curved.
  virtual Rect clipInterior() const { return paintBounds(); }
  // For a repaint boundary: true when, inside its own layer, it paints nothing but its children
  // as passesChildrenThrough says (an opacity of its own goes on where the layer is laid down).
  virtual bool layerHoldsOnlyChildren() const { return passesChildrenThrough(); }
  // A viewport whose content moved as a whole since its last paint fills this in and answers true,
  // so the stage may move the old pixels instead of repainting them.
  struct ContentShift {
    Offset delta;                           // how far the content moved, local logical pixels
    std::vector<Rect> fixedRects;           // local, painted over the content (before and now)
    std::vector<RenderBox*> fixedChildren;  // children that stay put while the content moves
    // The part (local) whose pixels move, when only content past a header that grew or shrank in
    // place moved: the rest stands. None: all of it moves.
    std::optional<Rect> movingPart;
    // A header atop the content that grew or shrank in place: its parts from the first one that
    // moved with the content on move with it.
    RenderBox* grownHeader = nullptr;
    // When set, the only children that paint, each moved with the content; the others show nothing.
    std::optional<std::vector<RenderBox*>> shownChildren;
  };
  virtual bool contentShift(ContentShift& out) const { return false; }

  // ---- hit testing
  // position is local. Adds itself (and what it hit below) to result; true when hit.
  virtual bool hitTest(HitTestResult& result, Offset position);
  virtual bool hitTestChildren(HitTestResult& result, Offset position);
  virtual bool hitTestSelf(Offset position) { return false; }

  // The rectangle in window coordinates (logical pixels); empty before layout.
  Rect globalRect() const;
  // Maps a local point to window coordinates.
  Offset localToGlobal(Offset p) const;

  // ---- semantics (ui/semantics.h)
  // What this box tells assistive technology about itself; most boxes tell nothing.
  virtual void describeSemantics(SemanticsConfig& config) const {}
  // False for a child hidden from assistive technology (offstage, invisible, not the shown one).
  virtual bool childHasSemantics(const RenderBox& child) const { return true; }
  // What describeSemantics tells changed without a repaint.
  void markNeedsSemanticsUpdate();

  // Its layout or paint threw: it paints an error box in its place, without its children, until
  // it is laid out again or its view is rebuilt.
  bool failed() const { return _failed; }

  // For a repaint boundary: whether its layer holds its pixels as they are to show, and where
  // the layer's top lies below the box's origin (logical pixels).
  struct LayerPlace {
    bool painted = false;
    double top = 0;
  };
  LayerPlace layerPlace() const { return {_layer && !_needsPaint && !_subtreeNeedsPaint, _layerRect.y}; }

 protected:
  virtual void performLayout();
  // Lays out the only child with c (or becomes c.smallest() without one), taking its size.
  void layoutChildAndTakeSize(const Constraints& c);
  void positionChild(RenderBox& child, Offset offset);
  void setSize(Size s) { _size = s; }
  // The layer is laid down again (its opacity changed); its pixels stay.
  void markNeedsComposite();
  // Only the picture this box offered as the stage's plane changed (markNeedsPaint otherwise).
  void markPlaneChanged();
  // Only `local` of what this box paints itself changed (a thumb that moved along its track): where
  // the box lies as it did when it painted last, the stage repaints that part of it alone.
  void markNeedsPaintWithin(const Rect& local);
  // A box that stops being a repaint boundary gives its layer back.
  void releaseLayer();
  // A box that becomes a repaint boundary while the pixels it painted in place still stand: its
  // layer is painted ahead between frames and laid down when its parent next repaints.
  void becomeLayerAhead();

 private:
  friend class Stage;
  friend class PaintContext;
  friend class RenderElement;
  void attach(Stage* stage);
  bool keepsOrderOf(const std::vector<RenderBox*>& next) const;
  // Before the boxes below it go: damages where the whole subtree painted, once for all of them.
  void beginDetach();
  void detach();
  bool coveredByDetachingAncestor() const;
  // Below an ancestor that painted nothing of its children (no opacity) and is owed no paint, with
  // no layer between: what changes, comes or goes here shows nowhere.
  bool hiddenByAncestor() const;
  // Paints none of its children (no opacity), painted and owed no paint.
  bool hidesChildren() const { return layerOpacity() <= 0 && _everPainted && !_needsPaint; }
  void fail(std::exception_ptr error, const char* doing);
  // A rebuilt view gives a failed box another try.
  void retryIfFailed();
  Rect subtreeBounds() { return subtreeBoundsOver(false); }
  // With recordedWhereClean, a clean part painted before gives the bounds it recorded then, so
  // only the parts owed a paint are walked.
  Rect subtreeBoundsOver(bool recordedWhereClean);
  // Where the subtree would paint now, in device pixels of the stage.
  Rect deviceBoundsNow();
  // For a box marked for paint in part that lies where it painted last: that part, in the stage's
  // device pixels, which is all it damages; none when its damage is all it painted and covers now.
  std::optional<Rect> changedPartNow();
  // What the clipping ancestors up to `top` (all, when null) let this box's pixels reach, in the
  // stage's device pixels: as they painted last (where its pixels can be now), or as they lie now.
  // A box's damage stops there; `top`, a layer, holds only what its own subtree clipped.
  Rect recordedClip(const RenderBox* top = nullptr) const;
  Rect clipNow(const RenderBox* top = nullptr) const;
  Rect recordedDamage(const RenderBox* top = nullptr) const { return recordedBounds().intersect(recordedClip(top)); }
  Rect damageNow(const RenderBox* top = nullptr) { return deviceBoundsNow().intersect(clipNow(top)); }

  RenderBox* _parent = nullptr;
  std::vector<RenderBox*> _children;
  Stage* _stage = nullptr;
  Element* _element = nullptr;
  Size _size;
  Constraints _constraints{-1, -1, -1, -1};
  bool _needsLayout = true;
  bool _needsPaint = true;
  bool _subtreeNeedsPaint = true;
  bool _everPainted = false;
  // When the stage's last paints reached it, counted over every paint (Stage::paintsAfterReading).
  std::int64_t _paintSeq = -1;
  bool _detachDamaged = false;   // beginDetach added this subtree's damage
  bool _layerOwedAhead = false;  // became a layer in place: its layer is painted ahead
  bool _failed = false;
  // Device-pixel rectangle of what this subtree painted last, for damage: read it through
  // recordedBounds(), which adds the moves of its pixels since.
  Rect _lastDeviceBounds;
  // Moved pixels move the recorded bounds of the whole subtree below: the move is kept here, once,
  // for every descendant, and each box took the sum above it when it recorded (_shiftBase).
  Offset _boundsShift;
  Offset _shiftBase;
  // What ancestors' moves add to the recorded bounds of a box whose parent chain adds `above`.
  Rect recordedBoundsUnder(Offset above) const { return _lastDeviceBounds.translate(above - _shiftBase); }
  Rect recordedBounds() const;
  // The moves of this box's ancestors, summed.
  Offset ancestorsShift() const;
  // The subtree's paint bounds in local coordinates, from the last paint.
  Rect _localSubtreeBounds;
  // The cached layer of a repaint boundary.
  cairo_surface_t* _layer = nullptr;
  Rect _layerRect;  // device pixels, relative to this box's origin
  // From the layer's pixels to the stage's at its last paint: while the layer lands there, its
  // pixels stand, and a change in its subtree repaints only the part it reaches.
  cairo_matrix_t _layerToStage{0, 0, 0, 0, 0, 0};
  // Where the layer lay before its landing was rounded onto whole pixels, at that paint.
  cairo_matrix_t _layerExactToStage{0, 0, 0, 0, 0, 0};
  bool _ownPaintChanged = true;  // marked for paint itself (not only below) since it last painted
  bool _movedOnly = false;       // marked this frame only because its parent moved it
  bool _paintedInStage = false;  // its last paint went straight into the stage's pixels, unfaded
  // Marked only for this part of its own paint (local) since it last painted.
  std::optional<Rect> _changedWithin;
};

class PaintContext {
 public:
  PaintContext(cairo_t* cr, double devicePixelRatio) : _cr(cr), _dpr(devicePixelRatio) {}
  cairo_t* cr() const { return _cr; }
  double devicePixelRatio() const { return _dpr; }
  // What this paint repaints of the stage's pixels, when it paints straight into them (else null).
  const cairo_region_t* stageRepaint() const { return _region; }
  // Paints child (whose origin is at offset here), skipping it when it is clean and outside the clip.
  void paintChild(RenderBox& child, Offset offset);
  // Like paintChild, but a child wholly outside visible (this context's coordinates) is left as it
  // is, even when it needs painting: items a viewport builds ahead of its edge are painted when they
  // come into view, not on the frame that built them.
  void paintChildIn(RenderBox& child, Offset offset, const Rect& visible);
  // Runs fn with cr switched to a group (for opacity and filters) that holds only `covers` (cr's
  // coordinates, rounded out to whole device pixels): a group as large as the clip would clear and
  // lay down a whole repaint's pixels. Returns the group's pattern, transparent outside.
  cairo_pattern_t* group(const Rect& covers, const std::function<void()>& fn);
  // An opaque picture that lands unscaled at deviceRect (whole device pixels of the stage) is
  // offered as the stage's video plane; true when taken: box paints nothing there then, and the
  // stage lays the picture under whatever paints after it. A box that paints its picture itself
  // passes none.
  bool offerPlane(RenderBox& box, std::optional<Rect> deviceRect, PlaneReader reader = {});

 private:
  friend class Stage;
  void paintInto(RenderBox& box, Offset offset);
  // box.paint, or its error box; a paint that throws marks the box failed and aborts the frame's
  // paint (the context's state is then unknown), which the stage starts again.
  void paintOwn(RenderBox& box, Offset offset);
  void paintOwnBelowShift(RenderBox& box, Offset offset);
  // A box owed a paint, into the stage's pixels, that none of them would show: left owed.
  bool leaveOutOfStage(RenderBox& child, Offset offset);
  void paintLayer(RenderBox& box, Offset offset);
  void followLayerMove(RenderBox& box, Offset offset);
  // Paints box's subtree into its layer, whose pixels land through toStage: all of it, or only
  // where the subtree changed while the layer's pixels stand. Returns what was repainted (the
  // layer's device pixels; null when all of it).
  cairo_region_t* repaintLayer(RenderBox& box, const Rect& bounds, const cairo_matrix_t& toStage,
                               const cairo_matrix_t& exactToStage);
  // Where a layer whose origin lies at origin (this context's space) lays its pixels, in this
  // context's device space: on whole pixels of the stage when nothing but translations lie
  // between, so the layer is copied instead of resampled (and lands within half a pixel of
  // where it lies); inside a layer painted under a scale or a turn, on whole pixels of that
  // layer's own, as they land once it lies straight. The exact landing, for what lies inside,
  // goes to exact, and how far the rounding moved it (device pixels) to moved.
  cairo_matrix_t layerLanding(Offset origin, cairo_matrix_t* exact = nullptr, Offset* moved = nullptr) const;
  // A kept layer last painted under a scale or a turn that now lands straight.
  bool paintedTurnedNowStraight(const RenderBox& box, Offset offset) const;
  // A landing on the stage that is a plain translation, moved to the nearest whole pixels; false
  // (left as it is) otherwise.
  static bool roundToWholePixels(cairo_matrix_t& landing);
  void record(RenderBox& box, Offset offset);
  // A box painted before the cover: only in the damage the cover leaves.
  void paintBesideCover(RenderBox& box, Offset offset);
  cairo_t* _cr;
  double _dpr;
  // The stage's damage (device pixels), when painting straight into the stage's surface.
  const cairo_region_t* _region = nullptr;
  // What a layer's partial repaint covers (its device pixels): clean children outside it are skipped.
  const cairo_region_t* _within = nullptr;
  // From this context's surface to the stage's device pixels (layers paint elsewhere), and the
  // same before layers were laid on whole pixels.
  cairo_matrix_t _toStage{1, 0, 0, 1, 0, 0};
  cairo_matrix_t _exactToStage{1, 0, 0, 1, 0, 0};
  // The moves of the recorded bounds above the box being painted (RenderBox::_boundsShift).
  Offset _shiftAbove;
  // Until it paints, a box whose opaque pixels lie over most of the damage, the boxes that paint
  // before it (set by the stage), and the part of the damage it does not lie over.
  const RenderBox* _cover = nullptr;
  std::vector<const RenderBox*> _belowCover;
  const cairo_region_t* _besideCover = nullptr;
};

}  // namespace ui
