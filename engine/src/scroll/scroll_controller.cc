/*
 * Holds the scroll offset of one scrollable and moves it by jumps, timed animations, drags, wheel
 * steps and flings. _activity says which of these is in charge; animations and flings advance in
 * tick(), one scheduled frame at a time, until goIdle() ends them. A scrollable calls attach()
 * first, supplies its range through applyDimensions(), and calls detach() before the controller
 * dies. Offset changes go out through base::Notifier, and scrolling is also reported as start,
 * update, overscroll and end notifications.
 */
#include "ui/scroll/scroll_controller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ui/input/input_hub.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace {
constexpr double kFriction = 3.2;    // 1/s: a fling loses this share of its speed every second
constexpr double kSpring = 13;       // 1/s: critically damped springs (snaps and bounces back)
constexpr double kStopVelocity = 4;  // px/s
constexpr double kOverscrollResistance = 0.5;
}  // namespace

// The offset is read from _o because o has been moved from, which needs _o to be declared before
// _pixels.
ScrollController::ScrollController(ScrollControllerOptions o) : _o(std::move(o)), _pixels(_o.initialOffset) {}

ScrollController::~ScrollController() {
  // Its scrollable would write into freed memory when it unmounts.
  if (_stage) {
    reportViewError({.error = std::make_exception_ptr(
                         std::logic_error("a scroll controller was destroyed while a scrollable still holds it")),
                     .context = "destroying a scroll controller"});
  }
  // The pending callback captures this, so it must not outlive the controller.
  if (_stage && _frameId) _stage->scheduler().cancelFrameCallback(_frameId);
}

void ScrollController::attach(Stage* stage, ScrollAxis axis, ScrollPhysics physics) {
  _axis = axis;
  _physics = physics;
  if (_stage == stage) return;
  _stage = stage;
  // A stored offset replaces initialOffset on the first attach only; later attaches keep the
  // current _pixels. It is not clamped until applyDimensions() knows the range.
  if (!_restored && !_o.storageKey.empty() && stage) {
    auto& st = stage->input().pageStorage();
    if (auto it = st.find(_o.storageKey); it != st.end()) _pixels = it->second;
  }
  _restored = true;
}

void ScrollController::detach(Stage* stage) {
  if (_stage != stage) return;
  // save() needs _stage, so it has to run before the pointer is cleared.
  save();
  if (_frameId) _stage->scheduler().cancelFrameCallback(_frameId);
  _frameId = 0;
  _activity = Activity::idle;
  _stage = nullptr;
}

void ScrollController::save() {
  if (_stage && !_o.storageKey.empty()) _stage->input().pageStorage()[_o.storageKey] = _pixels;
}

void ScrollController::applyDimensions(double viewport, double minExtent, double maxExtent) {
  maxExtent = std::max(minExtent, maxExtent);
  const bool changed = !_hasDimensions || viewport != _viewport || minExtent != _min || maxExtent != _max;
  _viewport = viewport;
  _min = minExtent;
  _max = maxExtent;
  _hasDimensions = true;
  // Drags and flings may rightly be past an edge, so only the other activities are clamped. If the
  // maximum shrinks from 900 to 400, an idle offset of 700 becomes 400.
  if (_activity == Activity::idle || _activity == Activity::animate) {
    const double c = std::clamp(_pixels, _min, _max);
    if (c != _pixels) {
      _pixels = c;
      base::Notifier::notify();
    }
  }
  if (changed && _activity == Activity::animate) _animTo = std::clamp(_animTo, _min, _max);
}

bool ScrollController::canDrag() const {
  if (_physics.neverScrollable) return false;
  return _physics.alwaysScrollable || _max > _min;
}

// The user flag is taken from _activity, so callers must set the activity before they notify.
void ScrollController::notify(ScrollNotification::Kind kind, double delta, double overscroll) {
  ScrollNotification n{kind, _pixels, _min, _max, _viewport, delta, overscroll, _activity == Activity::drag, _axis};
  if (onNotification) onNotification(n);
  _notifications.emit(n);
}

void ScrollController::setPixels(double v, bool byUser) {
  if (v == _pixels) return;
  const double delta = v - _pixels;
  _pixels = v;
  base::Notifier::notify();
  notify(ScrollNotification::Kind::update, delta);
}

void ScrollController::jumpTo(double offset) {
  const bool wasIdle = _activity == Activity::idle;
  if (_frameId && _stage) _stage->scheduler().cancelFrameCallback(_frameId);
  _frameId = 0;
  _activity = Activity::idle;
  const double target = _hasDimensions ? std::clamp(offset, _min, _max) : offset;
  if (target == _pixels) return;
  // A running animation, fling or drag has already sent its start, so only a jump from idle sends
  // one.
  if (wasIdle) notify(ScrollNotification::Kind::start);
  setPixels(target, false);
  notify(ScrollNotification::Kind::end);
  save();
}

// Shifts the offset together with the ends of a running animation and the snap target, so the
// motion goes on unbroken. An animation from 100 to 500 that is at 300, corrected by 50, runs from
// 150 to 550 and is at 350. Only base::Notifier listeners hear of it.
void ScrollController::correctBy(double delta) {
  if (delta == 0) return;
  if (_activity == Activity::animate) _animFrom += delta, _animTo += delta;
  if (_snapTo) *_snapTo += delta;
  _pixels += delta;
  base::Notifier::notify();
  save();
}

void ScrollController::animateTo(double offset, std::int64_t durationMs, Curve curve) {
  const double target = _hasDimensions ? std::clamp(offset, _min, _max) : offset;
  if (durationMs <= 0 || !_stage) return jumpTo(target);
  if (_activity == Activity::idle) notify(ScrollNotification::Kind::start);
  _activity = Activity::animate;
  _animFrom = _pixels;
  _animTo = target;
  // -1 lets the first tick set the start time, so waiting for that frame uses up none of the
  // duration.
  _animStart = -1;
  _animDuration = durationMs;
  _animCurve = std::move(curve);
  schedule();
}

// Stops a fling or an animation where it is, and leaves a drag alone.
void ScrollController::hold() {
  if (_activity == Activity::ballistic || _activity == Activity::animate) goIdle();
}

void ScrollController::dragStart() {
  if (_frameId && _stage) _stage->scheduler().cancelFrameCallback(_frameId);
  _frameId = 0;
  const bool wasIdle = _activity == Activity::idle;
  _activity = Activity::drag;
  _velocity = 0;
  if (wasIdle) notify(ScrollNotification::Kind::start);
}

void ScrollController::dragUpdate(double delta) {
  if (_activity != Activity::drag) dragStart();
  double next = _pixels + delta;
  if (_physics.kind == ScrollPhysics::Kind::clamping) {
    const double c = std::clamp(next, _min, _max);
    // Reports just the part of this step that did not fit, while the bouncing branch below reports
    // the whole distance past the edge.
    if (c != next) notify(ScrollNotification::Kind::overscroll, 0, next - c);
    next = c;
  } else if (next < _min || next > _max) {
    // Past an edge the content follows the finger at half speed.
    const double edge = next < _min ? _min : _max;
    // Only the part beyond the edge is slowed. From 10 with a delta of -30 and an edge at 0, the
    // first 10 count in full and the other 20 are halved, giving -10; a further -10 gives -15.
    const double from = (_pixels - edge) * (next - edge) > 0 ? _pixels : edge;
    next = from + (next - from) * kOverscrollResistance;
    notify(ScrollNotification::Kind::overscroll, 0, next - edge);
  }
  setPixels(next, true);
}

void ScrollController::dragEnd(double velocity) {
  if (_activity != Activity::drag) return;
  startBallistic(velocity);
}

// Returns whether the offset moved, so the caller can offer the step elsewhere. At 100 of 200, a
// delta of 300 moves to 200 and returns true; the next one returns false and leaves the activity
// as it was.
bool ScrollController::pointerScroll(double delta) {
  if (_physics.neverScrollable || delta == 0) return false;
  const double target = std::clamp(_pixels + delta, _min, _max);
  if (target == _pixels) return false;
  const bool wasIdle = _activity == Activity::idle;
  if (_frameId && _stage) _stage->scheduler().cancelFrameCallback(_frameId);
  _frameId = 0;
  _activity = Activity::idle;
  if (wasIdle) notify(ScrollNotification::Kind::start);
  setPixels(target, false);
  notify(ScrollNotification::Kind::end);
  save();
  return true;
}

void ScrollController::startBallistic(double velocity) {
  _velocity = velocity;
  _snapTo.reset();
  if (snapTarget) _snapTo = std::clamp(snapTarget(_pixels, velocity), _min, _max);
  const bool outside = _pixels < _min || _pixels > _max;
  // Content past an edge goes on even at zero speed, since it still has to spring back.
  if (!_snapTo && !outside && std::abs(velocity) < kStopVelocity) return goIdle();
  if (_snapTo && *_snapTo == _pixels && std::abs(velocity) < kStopVelocity) return goIdle();
  _activity = Activity::ballistic;
  _lastTick = -1;
  schedule();
}

void ScrollController::schedule() {
  if (!_stage || _frameId) return;
  _frameId = _stage->scheduler().scheduleFrameCallback([this](std::int64_t now) {
    // Cleared before tick(), or schedule() would take the frame as still pending and the motion
    // would stop after one step.
    _frameId = 0;
    tick(now);
  });
}

void ScrollController::goIdle() {
  if (_frameId && _stage) _stage->scheduler().cancelFrameCallback(_frameId);
  _frameId = 0;
  const bool was = _activity != Activity::idle;
  // Set before notifying, so the end notification does not count as the user's.
  _activity = Activity::idle;
  _velocity = 0;
  _snapTo.reset();
  if (was) notify(ScrollNotification::Kind::end);
  save();
}

void ScrollController::tick(std::int64_t now) {
  if (_activity == Activity::animate) {
    if (_animStart < 0) _animStart = now;
    const double t = _animDuration > 0 ? std::clamp(double(now - _animStart) / double(_animDuration), 0.0, 1.0) : 1;
    setPixels(_animFrom + (_animTo - _animFrom) * _animCurve.transform(t), false);
    if (t >= 1) return goIdle();
    return schedule();
  }
  if (_activity != Activity::ballistic) return;
  // The first tick counts as 16 ms, so the fling moves on its first frame.
  if (_lastTick < 0) _lastTick = now - 16;
  // Motion is computed in steps of 1 ms, so its path hardly depends on the frame rate. At most 100
  // are taken, so a long stall causes no leap.
  std::int64_t steps = std::clamp<std::int64_t>(now - _lastTick, 0, 100);
  _lastTick = now;
  double x = _pixels, v = _velocity;
  bool done = false;
  bool hitEdge = false;
  for (std::int64_t i = 0; i < steps && !done; ++i) {
    const double dt = 0.001;
    std::optional<double> target = _snapTo;
    // Chosen anew at each step: a free fling that crosses an edge passes from friction to the
    // spring within the same tick.
    if (!target && (x < _min || x > _max)) target = x < _min ? _min : _max;
    if (target) {
      const double a = -kSpring * kSpring * (x - *target) - 2 * kSpring * v;
      v += a * dt;
      x += v * dt;
      // A spring only creeps towards its target, so it is put exactly there once it is close and
      // slow.
      if (std::abs(x - *target) < 0.5 && std::abs(v) < 20) {
        x = *target;
        v = 0;
        done = true;
      }
    } else {
      // About 4% of the speed is left after a second, and a fling at 1600 px/s travels roughly 500
      // px.
      v *= std::exp(-kFriction * dt);
      x += v * dt;
      if (_physics.kind == ScrollPhysics::Kind::clamping && (x < _min || x > _max)) {
        hitEdge = true;
        const double c = std::clamp(x, _min, _max);
        x = c;
        done = true;
      } else if (std::abs(v) < kStopVelocity && x >= _min && x <= _max) {
        done = true;
      }
    }
  }
  _velocity = v;
  // Sent before the offset moves and while _activity is ballistic, so it does not count as a pull
  // by the user; a speed of -1200 is reported as -20.
  if (hitEdge) notify(ScrollNotification::Kind::overscroll, 0, _velocity / 60);
  setPixels(x, false);
  if (done) return goIdle();
  schedule();
}

}  // namespace ui
