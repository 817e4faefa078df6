/*
 * Wraps a child in a Listener and feeds its pointer events to a set of recognizers that the state
 * owns. Each build creates or drops recognizers to match the callbacks in the options, then copies
 * the current callbacks in, so a gesture under way survives a rebuild that still wants it. On a
 * down the recognizers enter the stage's shared arena; later moves, ups and cancels reach them in
 * the same order.
 */
#include "ui/gestures/gesture_detector.h"

#include "ui/element.h"
#include "ui/input/input_hub.h"
#include "ui/stage.h"

namespace ui {

namespace {

class GestureDetectorView final : public StatefulView {
 public:
  GestureDetectorView(GestureOptions o, Ref child) : o(std::move(o)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  const GestureOptions o;
  const Ref child;
};

class GestureDetectorState final : public State<GestureDetectorView> {
 public:
  void dispose() override {
    for (auto& r : all()) r->dispose();
  }

  Ref build(Context& cx) override {
    const GestureOptions& o = view().o;
    GestureArenaManager& arena = cx.stage().input().arena();
    const bool taps = o.onTapDown || o.onTapUp || o.onTap || o.onTapCancel || o.onSecondaryTapDown ||
                      o.onSecondaryTapUp || o.onSecondaryTap || o.onSecondaryTapCancel || o.onTertiaryTapUp;
    // An existing recognizer is kept, because a new one would not know the pointer already being
    // tracked.
    if (taps && !_tap) _tap = std::make_unique<TapRecognizer>(&arena);
    if (!taps && _tap) _tap.reset();
    if (_tap) {
      _tap->onTapDown = o.onTapDown;
      _tap->onTapUp = o.onTapUp;
      _tap->onTap = o.onTap;
      _tap->onTapCancel = o.onTapCancel;
      _tap->onSecondaryTapDown = o.onSecondaryTapDown;
      _tap->onSecondaryTapUp = o.onSecondaryTapUp;
      _tap->onSecondaryTap = o.onSecondaryTap;
      _tap->onSecondaryTapCancel = o.onSecondaryTapCancel;
      _tap->onTertiaryTapUp = o.onTertiaryTapUp;
    }
    // A cancel callback alone creates no recognizer here, nor for long presses and drags; for
    // primary and secondary taps it does.
    const bool dbl = o.onDoubleTap || o.onDoubleTapDown;
    if (dbl && !_double) _double = std::make_unique<DoubleTapRecognizer>(&arena);
    if (!dbl && _double) _double.reset();
    if (_double) {
      _double->onDoubleTap = o.onDoubleTap;
      _double->onDoubleTapDown = o.onDoubleTapDown;
      _double->onDoubleTapCancel = o.onDoubleTapCancel;
    }
    const bool lp = o.onLongPress || o.onLongPressStart || o.onLongPressEnd || o.onLongPressUp;
    if (lp && !_long) _long = std::make_unique<LongPressRecognizer>(&arena);
    if (!lp && _long) _long.reset();
    if (_long) {
      _long->onLongPress = o.onLongPress;
      _long->onLongPressStart = o.onLongPressStart;
      _long->onLongPressEnd = o.onLongPressEnd;
      _long->onLongPressUp = o.onLongPressUp;
      _long->onLongPressCancel = o.onLongPressCancel;
    }
    drag(_h, DragAxis::horizontal, arena, o.onHorizontalDragDown, o.onHorizontalDragStart, o.onHorizontalDragUpdate,
         o.onHorizontalDragEnd, o.onHorizontalDragCancel);
    drag(_v, DragAxis::vertical, arena, o.onVerticalDragDown, o.onVerticalDragStart, o.onVerticalDragUpdate,
         o.onVerticalDragEnd, o.onVerticalDragCancel);
    drag(_pan, DragAxis::free, arena, o.onPanDown, o.onPanStart, o.onPanUpdate, o.onPanEnd, o.onPanCancel);
    // The factory runs once, on the first build that has one. Factories from later builds are not
    // called, so whatever the first one's recognizers captured must stay valid as long as this
    // state keeps them.
    if (o.custom && !_customMade) {
      _customMade = true;
      _custom = o.custom(arena);
    }
    for (auto* r : all()) r->debugOwner = dynamic_cast<Element*>(&cx);
    // A reader's tap and long press run the same callbacks as the pointer's.
    std::function<void()> tap = o.onTap;
    // onTap takes precedence; onTapUp stands in for it with default details, since no pointer gave
    // a position.
    if (!tap && o.onTapUp) tap = [up = o.onTapUp] { up(TapDetails{}); };
    // A secondary click opens a menu: a reader's long press opens it at the box's centre.
    std::function<void()> longPress = o.onLongPress;
    // An explicit onLongPress is not replaced. The lambda reads the options when it runs, so it
    // uses the callbacks of the latest build.
    if (!longPress && (o.onSecondaryTapUp || o.onSecondaryTap)) longPress = [this] { secondaryTapAtCentre(); };
    return Listener({.behavior = o.behavior,
                     .onDown =
                         [this](const PointerDetails& d) {
                           for (auto* r : all()) runMemberContained(*r, [&] { r->addPointer(d); });
                         },
                     .onMove = [this](const PointerDetails& d) { forward(d); },
                     .onUp = [this](const PointerDetails& d) { forward(d); },
                     .onCancel = [this](const PointerDetails& d) { forward(d); },
                     .onSemanticTap = std::move(tap),
                     .onSemanticLongPress = std::move(longPress)},
                    view().child);
  }

 private:
  // Runs the secondary tap callbacks as if a mouse had clicked the middle of the first render box:
  // a box of 100 by 40 gives local (50, 20), which localToGlobal then converts. Without an owner
  // or a render box the position keeps its default, and the callbacks still run.
  void secondaryTapAtCentre() {
    const GestureOptions& o = view().o;
    TapDetails d{.device = PointerDevice::mouse};
    if (auto* self = dynamic_cast<Element*>(&context()); self && self->owner()) {
      if (RenderBox* box = firstRenderBox(*self)) {
        d.local = Offset{box->size().width / 2, box->size().height / 2};
        d.global = box->localToGlobal(d.local);
      }
    }
    if (o.onSecondaryTapUp) o.onSecondaryTapUp(d);
    if (o.onSecondaryTap) o.onSecondaryTap();
  }
  // A recognizer whose callback fails loses that event; the others still see it.
  void forward(const PointerDetails& d) {
    for (auto* r : all()) runMemberContained(*r, [&] { r->handleEvent(d); });
  }
  std::vector<GestureRecognizer*> all() const {
    std::vector<GestureRecognizer*> v;
    // Taps first: an undecided arena goes to its first member when the pointer lifts.
    for (GestureRecognizer* r :
         {static_cast<GestureRecognizer*>(_tap.get()), static_cast<GestureRecognizer*>(_double.get()),
          static_cast<GestureRecognizer*>(_long.get()), static_cast<GestureRecognizer*>(_h.get()),
          static_cast<GestureRecognizer*>(_v.get()), static_cast<GestureRecognizer*>(_pan.get())}) {
      if (r) v.push_back(r);
    }
    // Custom recognizers enter after this detector's built-in ones, so they don't get an undecided
    // arena while a built-in one is still in it; they win by claiming or by outlasting the others.
    for (auto& c : _custom) v.push_back(c.get());
    return v;
  }
  // Creates, refreshes or drops one drag recognizer. The axis is passed only at construction, so a
  // slot must be given the same axis on every build.
  template <typename Down, typename Start, typename Update, typename End, typename Cancel>
  static void drag(std::unique_ptr<DragRecognizer>& r, DragAxis axis, GestureArenaManager& arena, const Down& down,
                   const Start& start, const Update& update, const End& end, const Cancel& cancel) {
    const bool want = down || start || update || end;
    if (want && !r) r = std::make_unique<DragRecognizer>(&arena, axis);
    if (!want && r) r.reset();
    if (!r) return;
    r->onDown = down;
    r->onStart = start;
    r->onUpdate = update;
    r->onEnd = end;
    r->onCancel = cancel;
  }
  std::unique_ptr<TapRecognizer> _tap;
  std::unique_ptr<DoubleTapRecognizer> _double;
  std::unique_ptr<LongPressRecognizer> _long;
  // These can exist side by side on one detector; they then compete in the arena like separate
  // members.
  std::unique_ptr<DragRecognizer> _h, _v, _pan;
  std::vector<std::unique_ptr<GestureRecognizer>> _custom;
  // Kept apart from _custom being empty, because a factory may return an empty list and would
  // otherwise run again on each build.
  bool _customMade = false;
};

std::unique_ptr<StateBase> GestureDetectorView::createState() const { return std::make_unique<GestureDetectorState>(); }

}  // namespace

Ref GestureDetector(GestureOptions o, Ref child) { return make<GestureDetectorView>(std::move(o), std::move(child)); }

}  // namespace ui
