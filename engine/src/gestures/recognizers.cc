/*
 * Turns pointer events into taps, double taps, long presses and drags, and estimates the speed a
 * drag ends with. A recognizer joins the arena in addPointer(), claims or gives up in
 * handleEvent() or from a timer, and may hear the outcome from inside its own resolve() call.
 * State is therefore cleared before the closing callbacks run, and a nested call for a pointer no
 * longer tracked does nothing. Callbacks may also destroy the recognizer, which is why a
 * memberAlive() token is often checked between two of them.
 */
#include "ui/gestures/recognizers.h"

#include <cmath>

namespace ui {

namespace {
double dist(Offset a, Offset b) { return std::hypot(a.x - b.x, a.y - b.y); }
TapDetails tapOf(const PointerDetails& d) { return {d.position, d.local, d.device}; }
}  // namespace

double dragSlopFor(PointerDevice d) { return d == PointerDevice::touch ? kTouchSlop : kPreciseSlop; }

// ---- VelocityTracker

void VelocityTracker::add(std::int64_t timeMs, Offset position) {
  // A pause of more than 40 ms means the pointer had stopped: older samples say nothing.
  if (!_samples.empty() && timeMs - _samples.back().t > 40) _samples.clear();
  _samples.push_back({timeMs, position});
  // Keeps at most 20 samples covering 100 ms, and at least the newest one. With samples at 0, 40,
  // 80 and 120 ms, adding the last drops the one at 0.
  while (_samples.size() > 20 || (_samples.size() > 1 && timeMs - _samples.front().t > 100)) {
    _samples.erase(_samples.begin());
  }
}

// Fits a straight line through position over time by least squares and returns its slope in pixels
// per second. For x = 0, 20, 40 at 0, 16, 32 ms the numerator is 1.92 and den is 0.001536, giving
// 1250. Fewer than two samples give zero.
Offset VelocityTracker::velocity() const {
  if (_samples.size() < 2) return {};
  const double t0 = double(_samples.back().t);
  double st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
  const double n = double(_samples.size());
  for (const Sample& s : _samples) {
    const double t = (double(s.t) - t0) / 1000.0;
    st += t;
    sx += s.p.x;
    sy += s.p.y;
    stt += t * t;
    stx += t * s.p.x;
    sty += t * s.p.y;
  }
  const double den = n * stt - st * st;
  // den is zero when the samples share one timestamp, and no slope exists then.
  if (std::abs(den) < 1e-12) return {};
  Offset v{(n * stx - st * sx) / den, (n * sty - st * sy) / den};
  const double speed = std::hypot(v.x, v.y);
  // Scales both components by the same factor, so the cap changes the speed but not the direction.
  if (speed > kMaxFlingVelocity) v = {v.x * kMaxFlingVelocity / speed, v.y * kMaxFlingVelocity / speed};
  return v;
}

// ---- TapRecognizer

bool TapRecognizer::wants(int button) const {
  switch (button) {
    case 1:
      return onTapDown || onTapUp || onTap || onTapCancel;
    case 3:
      return onSecondaryTapDown || onSecondaryTapUp || onSecondaryTap || onSecondaryTapCancel;
    case 2:
      return static_cast<bool>(onTertiaryTapUp);
    default:
      return false;
  }
}

void TapRecognizer::addPointer(const PointerDetails& down) {
  // A touch may report button 0, which counts as primary; a mouse press with button 0 is left as
  // it is and refused.
  const int button = down.device == PointerDevice::touch && down.button == 0 ? 1 : down.button;
  if (_pointer >= 0 || !wants(button)) return;
  _pointer = down.pointer;
  _button = button;
  _down = down;
  _up.reset();
  _won = false;
  _entry = _arena->add(down.pointer, this);
  auto alive = memberAlive();
  if (_button == 1 && onTapDown) onTapDown(tapOf(down));
  if (_button == 3 && onSecondaryTapDown && alive) onSecondaryTapDown(tapOf(down));
}

void TapRecognizer::handleEvent(const PointerDetails& e) {
  if (e.pointer != _pointer) return;
  if (e.phase == PointerPhase::move) {
    if (dist(e.position, _down.position) > kTouchSlop) _entry.resolve(GestureDisposition::rejected);
  } else if (e.phase == PointerPhase::up) {
    // Winning and lifting can come in either order, and the tap fires at the later of the two. A
    // tap that has already won fires here; one still competing fires from acceptGesture().
    _up = e;
    if (_won) fire();
  } else if (e.phase == PointerPhase::cancel) {
    _entry.resolve(GestureDisposition::rejected);
    // If the arena was decided earlier, resolve() calls nobody back, so the cancel has to be
    // delivered directly.
    if (_pointer == e.pointer) rejectGesture(e.pointer);
  }
}

void TapRecognizer::acceptGesture(int pointer) {
  if (pointer != _pointer) return;
  _won = true;
  if (_up) fire();
}

void TapRecognizer::rejectGesture(int pointer) {
  if (pointer != _pointer) return;
  const int button = _button;
  reset();
  if (button == 1 && onTapCancel) onTapCancel();
  if (button == 3 && onSecondaryTapCancel) onSecondaryTapCancel();
}

void TapRecognizer::fire() {
  // Copied out because reset() clears _up, and a callback must find the recognizer ready for
  // another press.
  const PointerDetails up = *_up;
  const int button = _button;
  reset();
  auto alive = memberAlive();
  if (button == 1) {
    if (onTapUp) onTapUp(tapOf(up));
    if (alive && onTap) onTap();
  } else if (button == 3) {
    if (onSecondaryTapUp) onSecondaryTapUp(tapOf(up));
    if (alive && onSecondaryTap) onSecondaryTap();
  } else if (button == 2) {
    if (onTertiaryTapUp) onTertiaryTapUp(tapOf(up));
  }
}

void TapRecognizer::reset() {
  _pointer = -1;
  _button = 0;
  _up.reset();
  _won = false;
  _entry = {};
}

// ---- DoubleTapRecognizer

void DoubleTapRecognizer::addPointer(const PointerDetails& down) {
  if (down.button != 1 && !(down.device == PointerDevice::touch && down.button == 0)) return;
  if (!_first) {
    _first = Tracked{down.pointer, down.position, _arena->add(down.pointer, this), false};
    return;
  }
  if (_second || !_first->up) return;
  if (dist(down.position, _first->position) > kDoubleTapSlop) {
    // Too far from the first tap: that one was a single tap, and this may start a new pair.
    reset();
    _first = Tracked{down.pointer, down.position, _arena->add(down.pointer, this), false};
    return;
  }
  // Otherwise the timeout could break up the pair while the second press is still down.
  _timer.cancel();
  _second = Tracked{down.pointer, down.position, _arena->add(down.pointer, this), false};
  if (onDoubleTapDown) onDoubleTapDown(tapOf(down));
}

void DoubleTapRecognizer::handleEvent(const PointerDetails& e) {
  Tracked* t = _first && _first->pointer == e.pointer     ? &*_first
               : _second && _second->pointer == e.pointer ? &*_second
                                                          : nullptr;
  if (!t) return;
  if (e.phase == PointerPhase::move) {
    if (dist(e.position, t->position) > kTouchSlop) reset();
  } else if (e.phase == PointerPhase::cancel) {
    reset();
  } else if (e.phase == PointerPhase::up) {
    t->up = true;
    if (t == &*_first && !_second) {
      // Without the hold, a sweep after the lift could award the press to a plain tap before a
      // second one had a chance to come.
      _arena->hold(t->pointer);
      _timer = base::Timer::once(kDoubleTapTimeoutMs, [this] { runMemberContained(*this, [this] { reset(); }); });
    } else if (_second && t == &*_second) {
      // Both records leave the members before resolving, so a nested rejectGesture() finds no pair
      // to cancel.
      Tracked first = std::move(*_first), second = std::move(*_second);
      _first.reset();
      _second.reset();
      auto alive = memberAlive();
      first.entry.resolve(GestureDisposition::accepted);
      second.entry.resolve(GestureDisposition::accepted);
      if (alive && onDoubleTap) onDoubleTap();
    }
  }
}

void DoubleTapRecognizer::rejectGesture(int pointer) {
  if ((_first && _first->pointer == pointer) || (_second && _second->pointer == pointer)) reset();
}

void DoubleTapRecognizer::reset() {
  _timer.cancel();
  auto first = std::move(_first);
  auto second = std::move(_second);
  _first.reset();
  _second.reset();
  const bool hadSecond = second.has_value();
  if (second) second->entry.resolve(GestureDisposition::rejected);
  if (first) {
    // Withdraws before releasing: release() may run the postponed sweep, which must no longer find
    // this recognizer among the candidates.
    first->entry.resolve(GestureDisposition::rejected);
    if (first->up) _arena->release(first->pointer);
  }
  // Reported only once a second press had begun; a first tap that times out ends silently.
  if (hadSecond && onDoubleTapCancel) onDoubleTapCancel();
}

// ---- LongPressRecognizer

void LongPressRecognizer::addPointer(const PointerDetails& down) {
  if (_pointer >= 0) return;
  if (down.button != 1 && !(down.device == PointerDevice::touch && down.button == 0)) return;
  _pointer = down.pointer;
  _down = down;
  _last = down.position;
  _won = _due = _fired = false;
  _entry = _arena->add(down.pointer, this);
  _timer = base::Timer::once(durationMs, [this] {
    runMemberContained(*this, [this] {
      // Set before resolving, because acceptGesture() can run inside resolve() and fires only when
      // _due is true. If the arena was won earlier, resolve() does nothing and the maybeFire()
      // below starts the long press.
      _due = true;
      auto alive = memberAlive();
      _entry.resolve(GestureDisposition::accepted);
      if (alive) maybeFire();
    });
  });
}

void LongPressRecognizer::handleEvent(const PointerDetails& e) {
  if (e.pointer != _pointer) return;
  if (e.phase == PointerPhase::move) {
    _last = e.position;
    // Once the long press has fired, movement no longer ends it; only a lift, a cancel or a
    // rejection does.
    if (!_fired && dist(e.position, _down.position) > kTouchSlop) {
      _entry.resolve(GestureDisposition::rejected);
      // Still tracking here means no rejection came back, as when the arena had already been won,
      // so the timer is stopped here.
      if (_pointer >= 0) reset();
    }
  } else if (e.phase == PointerPhase::up) {
    if (_fired) {
      PointerDetails up = e;
      reset();
      auto alive = memberAlive();
      if (onLongPressEnd) onLongPressEnd(tapOf(up));
      if (alive && onLongPressUp) onLongPressUp();
    } else {
      _entry.resolve(GestureDisposition::rejected);
      reset();
    }
  } else if (e.phase == PointerPhase::cancel) {
    const bool fired = _fired;
    _entry.resolve(GestureDisposition::rejected);
    reset();
    if (fired && onLongPressCancel) onLongPressCancel();
  }
}

void LongPressRecognizer::acceptGesture(int pointer) {
  if (pointer != _pointer) return;
  _won = true;
  maybeFire();
}

void LongPressRecognizer::maybeFire() {
  // Needs both the arena and the deadline, in either order; _fired keeps the second caller from
  // starting it again.
  if (!_won || !_due || _fired) return;
  _fired = true;
  auto alive = memberAlive();
  // Reports where the press began, even if the pointer has since drifted within the slop.
  if (onLongPressStart) onLongPressStart(tapOf(_down));
  if (alive && onLongPress) onLongPress();
}

void LongPressRecognizer::rejectGesture(int pointer) {
  if (pointer == _pointer) reset();
}

void LongPressRecognizer::reset() {
  _timer.cancel();
  _pointer = -1;
  _won = _due = _fired = false;
  _entry = {};
}

// ---- DragRecognizer

double DragRecognizer::along(Offset d) const {
  switch (_axis) {
    case DragAxis::horizontal:
      return d.x;
    case DragAxis::vertical:
      return d.y;
    case DragAxis::free:
      return std::hypot(d.x, d.y);
  }
  return 0;
}

void DragRecognizer::addPointer(const PointerDetails& down) {
  if (_state != St::ready) return;
  if (down.button != 1 && !(down.device == PointerDevice::touch && down.button == 0)) return;
  _state = St::possible;
  _pointer = down.pointer;
  _down = _last = down;
  _pending = {};
  _upBeforeAccept = false;
  _velocity.clear();
  _velocity.add(down.timeMs, down.position);
  _entry = _arena->add(down.pointer, this);
  if (onDown) onDown({down.position, down.local, down.device});
}

void DragRecognizer::handleEvent(const PointerDetails& e) {
  if (e.pointer != _pointer || _state == St::ready) return;
  if (e.phase == PointerPhase::move) {
    _velocity.add(e.timeMs, e.position);
    const Offset delta = e.delta;
    _last = e;
    if (_state == St::possible) {
      _pending = {_pending.x + delta.x, _pending.y + delta.y};
      // Tests the summed movement, not single steps: a vertical drag moved by (5, 3) and then (5,
      // 4) compares 7 with the slop. Acceptance inside resolve() delivers that sum, this step
      // included, so the update branch below must not run for the same event.
      if (std::abs(along(_pending)) > dragSlopFor(_down.device)) _entry.resolve(GestureDisposition::accepted);
    } else if (onUpdate) {
      Offset d = _axis == DragAxis::horizontal ? Offset{delta.x, 0}
                 : _axis == DragAxis::vertical ? Offset{0, delta.y}
                                               : delta;
      onUpdate({d, _axis == DragAxis::free ? 0 : along(delta), e.position, e.local});
    }
  } else if (e.phase == PointerPhase::up) {
    if (_state == St::accepted) {
      Offset v = _velocity.velocity();
      // Measured on the full speed, before the component across the axis is dropped.
      if (std::hypot(v.x, v.y) < kMinFlingVelocity) v = {};
      if (_axis == DragAxis::horizontal) v.y = 0;
      if (_axis == DragAxis::vertical) v.x = 0;
      reset();
      if (onEnd) onEnd({v, _axis == DragAxis::free ? 0 : (_axis == DragAxis::horizontal ? v.x : v.y)});
    } else {
      _entry.resolve(GestureDisposition::rejected);
      reset();
    }
  } else if (e.phase == PointerPhase::cancel) {
    const bool started = _state == St::accepted;
    _entry.resolve(GestureDisposition::rejected);
    reset();
    if (started && onCancel) onCancel();
  }
}

void DragRecognizer::acceptGesture(int pointer) {
  if (pointer != _pointer || _state != St::possible) return;
  _state = St::accepted;
  auto alive = memberAlive();
  if (onStart) onStart({_down.position, _down.local, _down.device});
  // onStart may have destroyed this recognizer or ended the drag. The token is tested first, since
  // _state can be read only while the object exists.
  if (!alive || _state != St::accepted) return;
  // Hands over the movement gathered before acceptance as one update, so the deltas add up to the
  // travel along the drag's axis: steps of 10 and 10 arrive as 20.
  if ((_pending.x != 0 || _pending.y != 0) && onUpdate) {
    Offset d = _axis == DragAxis::horizontal ? Offset{_pending.x, 0}
               : _axis == DragAxis::vertical ? Offset{0, _pending.y}
                                             : _pending;
    onUpdate({d, _axis == DragAxis::free ? 0 : along(_pending), _last.position, _last.local});
  }
}

void DragRecognizer::rejectGesture(int pointer) {
  if (pointer != _pointer) return;
  // A drag that never started gets no onCancel, even though onDown has run.
  const bool started = _state == St::accepted;
  reset();
  if (started && onCancel) onCancel();
}

void DragRecognizer::reset() {
  _state = St::ready;
  _pointer = -1;
  _pending = {};
  _entry = {};
}

}  // namespace ui
