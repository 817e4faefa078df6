#pragma once
// The scroll position of one scrollable: offset, extents, physics and what moves it (a drag, a
// fling, an animation, the wheel).
//
//   ui::ScrollController c;
//   ui::LazyList({.controller = &c, .itemCount = 1000, .itemExtent = 48, .builder = row})
//   c.jumpTo(480);   c.animateTo(0, 300);   auto sub = c.listen([&] { use(c.offset()); });

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/observe/notifier.h"
#include "base/observe/signal.h"
#include "ui/animation/curves.h"
#include "ui/geometry.h"

namespace ui {

class Stage;

enum class ScrollAxis { vertical, horizontal };

struct ScrollPhysics {
  enum class Kind { clamping, bouncing } kind = Kind::clamping;
  // Drags and flings move even when the content fits (pull to refresh).
  bool alwaysScrollable = false;
  // Drag and wheel do nothing (the app moves it).
  bool neverScrollable = false;
  static ScrollPhysics clamping() { return {}; }
  static ScrollPhysics bouncing() { return {Kind::bouncing}; }
  bool operator==(const ScrollPhysics&) const = default;
};

struct ScrollNotification {
  enum class Kind { start, update, end, overscroll } kind = Kind::update;
  double offset = 0;
  double minExtent = 0, maxExtent = 0, viewportExtent = 0;
  double delta = 0;       // update: how far the offset moved
  double overscroll = 0;  // overscroll: how far past an edge the move wanted to go
  bool byUser = false;    // a drag is moving it
  ScrollAxis axis = ScrollAxis::vertical;
  // Scrollables between the sender and the listener hearing it (0: the nearest one sent it).
  int depth = 0;
};

struct ScrollControllerOptions {
  double initialOffset = 0;
  // Under this key the offset is kept in the stage and restored when a new scrollable starts.
  std::string storageKey;
};

class ScrollController : public base::Notifier {
 public:
  explicit ScrollController(ScrollControllerOptions o = {});
  ~ScrollController() override;
  ScrollController(const ScrollController&) = delete;
  ScrollController& operator=(const ScrollController&) = delete;

  double offset() const { return _pixels; }
  double minExtent() const { return _min; }
  double maxExtent() const { return _max; }
  double viewportExtent() const { return _viewport; }
  bool hasClients() const { return _stage != nullptr; }
  bool hasDimensions() const { return _hasDimensions; }
  bool atStart() const { return _pixels <= _min; }
  bool atEnd() const { return _pixels >= _max; }
  bool isScrolling() const { return _activity != Activity::idle; }
  // False once the controller is gone (for work that outlives a frame).
  base::AliveGuard aliveGuard() const { return _alive.guard(); }
  double velocity() const { return _velocity; }

  // Moves at once, within the extents.
  void jumpTo(double offset);
  void animateTo(double offset, std::int64_t durationMs, Curve curve = Cubic(0.42, 0, 0.58, 1));
  base::Signal<const ScrollNotification&>& notifications() { return _notifications; }

  // ---- for scrollables
  void attach(Stage* stage, ScrollAxis axis, ScrollPhysics physics);
  void detach(Stage* stage);
  void setPhysics(ScrollPhysics p) { _physics = p; }
  const ScrollPhysics& physics() const { return _physics; }
  ScrollAxis axis() const { return _axis; }
  // From layout: the viewport's size along the axis and the scrollable range.
  void applyDimensions(double viewport, double minExtent, double maxExtent);
  bool canDrag() const;
  void dragStart();
  // delta in the content's direction: positive moves the content towards the start (offset grows).
  void dragUpdate(double delta);
  void dragEnd(double velocity);
  void dragCancel() { dragEnd(0); }
  // From layout: the content before what is in view grew by delta (shrank, when negative), and the
  // offset moves with it so what is in view stays; a fling or an animation goes on from there.
  // The extents the layout applies next hold it in range.
  void correctBy(double delta);
  // A wheel or touchpad scroll; true when the offset moved.
  bool pointerScroll(double delta);
  // Stops a fling or animation where it is (a tap on a moving list).
  void hold();
  // Pages: where a fling comes to rest (none: free).
  std::function<double(double offset, double velocity)> snapTarget;
  // Called with every notification before the controller's own listeners (the scrollable sends
  // them up the tree).
  std::function<void(const ScrollNotification&)> onNotification;

 private:
  enum class Activity { idle, drag, ballistic, animate };
  void setPixels(double v, bool byUser);
  void startBallistic(double velocity);
  void tick(std::int64_t nowMs);
  void schedule();
  void goIdle();
  void notify(ScrollNotification::Kind kind, double delta = 0, double overscroll = 0);
  void save();

  ScrollControllerOptions _o;
  Stage* _stage = nullptr;
  ScrollAxis _axis = ScrollAxis::vertical;
  ScrollPhysics _physics;
  double _pixels = 0, _min = 0, _max = 0, _viewport = 0;
  bool _hasDimensions = false;
  bool _restored = false;
  Activity _activity = Activity::idle;
  double _velocity = 0;
  std::int64_t _lastTick = -1;
  std::uint64_t _frameId = 0;
  // Ballistic target (snapping) or none.
  std::optional<double> _snapTo;
  // Animation.
  double _animFrom = 0, _animTo = 0;
  std::int64_t _animStart = -1, _animDuration = 0;
  Curve _animCurve;
  base::Signal<const ScrollNotification&> _notifications;
  base::AliveFlag _alive;
};

}  // namespace ui
