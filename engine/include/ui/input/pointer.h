#pragma once
// Pointer input inside the tree: what handlers receive, the listener view for raw events, mouse
// regions with hover and cursors, and the process-wide "a mouse has been seen" signal.
//
//   ui::Listener({.onDown = [](const ui::PointerDetails& d) { ... }}, child)
//   ui::MouseRegion({.cursor = ui::MouseCursor::click, .onEnter = ..., .onExit = ...}, child)

#include <cstdint>
#include <functional>
#include <memory>

#include "base/async/alive.h"
#include "base/observe/value.h"
#include "ui/embed/input_events.h"
#include "ui/render_box.h"
#include "ui/view.h"

namespace ui {

enum class PointerPhase { down, move, up, cancel, hover, enter, exit, scroll };

// Logical pixels a wheel step scrolls.
inline constexpr double kWheelStepPixels = 100;

struct PointerDetails {
  PointerPhase phase = PointerPhase::move;
  int pointer = 0;
  Offset position;  // window coordinates
  Offset local;     // in the receiving box
  Offset delta;     // since this pointer's previous event
  int button = 0;   // 1 primary, 2 middle, 3 secondary, 8 back, 9 forward
  unsigned buttons = 0;
  PointerDevice device = PointerDevice::mouse;
  Modifiers modifiers;
  std::int64_t timeMs = 0;
  // Scroll amount in logical pixels; positive scrolls down and right.
  Offset scrollDelta;
  bool precise = false;  // a touchpad's smooth deltas rather than wheel steps
};

inline constexpr unsigned kPrimaryButton = 0x01, kMiddleButton = 0x02, kSecondaryButton = 0x04, kBackButton = 0x08,
                          kForwardButton = 0x10;

// Whether a box takes hits for its whole area or only where its children are hit.
enum class HitBehavior {
  deferToChild,  // hit only where a child is
  opaque,        // hit everywhere inside; hides what lies behind
  translucent,   // hit everywhere inside; what lies behind is hit too
};

// Render boxes that receive pointer events implement this.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual void handlePointer(const PointerDetails& d) = 0;
  base::AliveGuard targetAlive() const { return _targetAlive.guard(); }

 private:
  base::AliveFlag _targetAlive;
};

// Scroll events go to every target on the path; the first that registers a handler here takes it.
class PointerSignalResolver {
 public:
  void registerHandler(std::function<void()> fn) {
    if (!_fn) _fn = std::move(fn);
  }
  bool taken() const { return static_cast<bool>(_fn); }
  void resolve() {
    if (auto fn = std::move(_fn)) fn();
    _fn = nullptr;
  }

 private:
  std::function<void()> _fn;
};

using PointerCallback = std::function<void(const PointerDetails&)>;

struct ListenerOptions {
  HitBehavior behavior = HitBehavior::deferToChild;
  PointerCallback onDown, onMove, onUp, onCancel, onHover;
  // Scroll: register with resolver() to take the event.
  PointerCallback onScroll;
  // What a screen reader's tap and long press run (a gesture detector's callbacks).
  std::function<void()> onSemanticTap, onSemanticLongPress;
};
// Raw pointer events for its box; nothing is taken from anyone else.
Ref Listener(ListenerOptions o, Ref child);

enum class MouseCursor {
  defer,  // whatever lies beneath decides
  basic,
  click,
  text,
  none,
  move,
  grab,
  grabbing,
  resizeLeft,
  resizeRight,
  resizeUp,
  resizeDown,
  resizeLeftRight,
  resizeUpDown,
  resizeUpLeft,
  resizeUpRight,
  resizeDownLeft,
  resizeDownRight,
  forbidden,
};

struct MouseRegionOptions {
  MouseCursor cursor = MouseCursor::defer;
  PointerCallback onEnter, onExit, onHover;
  // An opaque region hides the regions behind it from hover.
  bool opaque = true;
  HitBehavior behavior = HitBehavior::deferToChild;
};
// Hover enter, move and exit (mouse and touchpad pointers), and the cursor over its box.
Ref MouseRegion(MouseRegionOptions o, Ref child);

// True once a mouse pointer has moved in any window of this process.
base::Value<bool>& mouseSeen();

// ---- render boxes (for views built on them)

class RenderPointerListener : public RenderBox, public PointerTarget {
 public:
  struct Props {
    ListenerOptions o;
    bool operator==(const Props&) const { return false; }
  };
  explicit RenderPointerListener(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    const bool heard = bool(p.o.onSemanticTap) != bool(_p.o.onSemanticTap) ||
                       bool(p.o.onSemanticLongPress) != bool(_p.o.onSemanticLongPress);
    _p = p;
    if (heard) markNeedsSemanticsUpdate();
  }
  void describeSemantics(SemanticsConfig& c) const override;
  bool hitTest(HitTestResult& result, Offset position) override;
  void performLayout() override { layoutChildAndTakeSize(constraints()); }
  bool paintsOnlyChildren() const override { return true; }
  void handlePointer(const PointerDetails& d) override;
  bool hasScrollHandler() const { return static_cast<bool>(_p.o.onScroll); }
  // During onScroll: the resolver of the scroll event being dispatched.
  static PointerSignalResolver* resolver();

 private:
  Props _p;
};

class RenderMouseRegion : public RenderBox {
 public:
  struct Props {
    MouseRegionOptions o;
    bool operator==(const Props&) const { return false; }
  };
  explicit RenderMouseRegion(const Props& p) : _p(p) {}
  void setProps(const Props& p) { _p = p; }
  const MouseRegionOptions& options() const { return _p.o; }
  bool hitTest(HitTestResult& result, Offset position) override;
  void performLayout() override { layoutChildAndTakeSize(constraints()); }
  bool paintsOnlyChildren() const override { return true; }
  base::AliveGuard alive() const { return _alive.guard(); }

 private:
  Props _p;
  base::AliveFlag _alive;
};

// Shared hit test of boxes with a HitBehavior.
bool hitTestWithBehavior(RenderBox& box, HitBehavior b, HitTestResult& result, Offset position);

}  // namespace ui
