/*
 * Hit tests the Listener and MouseRegion boxes and passes pointer phases to a listener's
 * callbacks. It also holds two process-wide values: the mouse-seen flag and the current wheel
 * resolver, which InputHub sets only around the delivery of a scroll, so resolver() is null at
 * other times.
 */
#include "ui/input/pointer.h"

#include "ui/semantics.h"

#include "ui/render_view.h"
#include "ui/semantics.h"

namespace ui {

namespace {
PointerSignalResolver*& currentResolver() {
  static PointerSignalResolver* r = nullptr;
  return r;
}
}  // namespace

namespace detail {
void setCurrentResolver(PointerSignalResolver* r) { currentResolver() = r; }
}  // namespace detail

PointerSignalResolver* RenderPointerListener::resolver() { return currentResolver(); }

bool hitTestWithBehavior(RenderBox& box, HitBehavior b, HitTestResult& result, Offset position) {
  // A point outside the box misses its children too, even where one reaches past the edge.
  if (!Rect::fromOffsetSize({}, box.size()).contains(position)) return false;
  const bool hitChild = box.hitTestChildren(result, position);
  // Children were added first, so the path runs from the inside out. A box that is neither
  // deferToChild nor opaque adds itself here but still returns false when no child was hit, so the
  // caller can go on to what lies behind it.
  if (hitChild || b != HitBehavior::deferToChild) result.add(&box, position);
  return hitChild || b == HitBehavior::opaque;
}

bool RenderPointerListener::hitTest(HitTestResult& result, Offset position) {
  return hitTestWithBehavior(*this, _p.o.behavior, result, position);
}

void RenderPointerListener::handlePointer(const PointerDetails& d) {
  const ListenerOptions& o = _p.o;
  const PointerCallback* cb = nullptr;
  switch (d.phase) {
    case PointerPhase::down:
      cb = &o.onDown;
      break;
    case PointerPhase::move:
      cb = &o.onMove;
      break;
    case PointerPhase::up:
      cb = &o.onUp;
      break;
    case PointerPhase::cancel:
      cb = &o.onCancel;
      break;
    case PointerPhase::hover:
      cb = &o.onHover;
      break;
    case PointerPhase::scroll:
      cb = &o.onScroll;
      break;
    // Enter and exit end here without a callback; InputHub calls the mouse regions for those
    // itself.
    default:
      break;
  }
  if (cb && *cb) {
    PointerCallback fn = *cb;  // the callback may rebuild this box's props
    fn(d);
  }
}

bool RenderMouseRegion::hitTest(HitTestResult& result, Offset position) {
  return hitTestWithBehavior(*this, _p.o.behavior, result, position);
}

Ref Listener(ListenerOptions o, Ref child) {
  return make<RenderView<RenderPointerListener>>(RenderPointerListener::Props{std::move(o)}, Refs{std::move(child)});
}

Ref MouseRegion(MouseRegionOptions o, Ref child) {
  return make<RenderView<RenderMouseRegion>>(RenderMouseRegion::Props{std::move(o)}, Refs{std::move(child)});
}

base::Value<bool>& mouseSeen() {
  static base::Value<bool> seen{false};
  return seen;
}

void RenderPointerListener::describeSemantics(SemanticsConfig& c) const {
  // The action is set only when there is a callback, so a listener without one does not announce a
  // tap it cannot perform.
  if (_p.o.onSemanticTap) c.actions.tap = _p.o.onSemanticTap;
  if (_p.o.onSemanticLongPress) c.actions.longPress = _p.o.onSemanticLongPress;
}

}  // namespace ui
