/*
 * Provides a press that reports a start after holdMs of staying within the slop and an end when it
 * stops, and a recognizer that claims its press on the down. The hold does not claim the arena
 * when it engages, only on the lift, so a rival that claims in between still ends it through
 * rejectGesture().
 */
#include "ui/gestures/press_recognizers.h"

#include <cmath>

namespace ui {

bool primaryButtonOnly(const PointerDetails& down) { return down.buttons == kPrimaryButton; }

void HoldRecognizer::addPointer(const PointerDetails& down) {
  if (_pointer >= 0 || !admits || !admits(down)) return;
  _pointer = down.pointer;
  _down = down.position;
  _engaged = false;
  _entry = _arena->add(down.pointer, this);
  _timer = base::Timer::once(holdMs, [this] {
    runMemberContained(*this, [this] {
      if (_engaged) return;
      _engaged = true;
      if (onStart) onStart();
    });
  });
}

void HoldRecognizer::handleEvent(const PointerDetails& e) {
  if (e.pointer != _pointer) return;
  if (e.phase == PointerPhase::move) {
    if (std::hypot(e.position.x - _down.x, e.position.y - _down.y) > slop) finish(GestureDisposition::rejected);
  } else if (e.phase == PointerPhase::up) {
    finish(_engaged ? GestureDisposition::accepted : GestureDisposition::rejected);
  } else if (e.phase == PointerPhase::cancel) {
    finish(GestureDisposition::rejected);
  }
}

void HoldRecognizer::rejectGesture(int pointer) {
  if (pointer != _pointer) return;
  const bool wasEngaged = _engaged;
  reset();
  if (wasEngaged && onEnd) onEnd();
}

void HoldRecognizer::finish(GestureDisposition d) {
  const bool wasEngaged = _engaged;
  // The entry is copied and the state reset before resolving, because resolving can call
  // rejectGesture() on this object. With _pointer at -1 that call returns, and onEnd runs only
  // once.
  GestureArenaEntry entry = _entry;
  reset();
  auto alive = memberAlive();
  entry.resolve(d);
  if (alive && wasEngaged && onEnd) onEnd();
}

void HoldRecognizer::reset() {
  _timer.cancel();
  _pointer = -1;
  _engaged = false;
  _entry = {};
}

void PressClaimRecognizer::addPointer(const PointerDetails& down) {
  if (admits && !admits(down)) return;
  _arena->add(down.pointer, this).resolve(GestureDisposition::accepted);
}

}  // namespace ui
