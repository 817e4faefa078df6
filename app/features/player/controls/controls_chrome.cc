/*
 * Keeps the controls' visibility with one restartable timer. A wake shows them and starts the
 * count; when the timer fires they hide, or it counts again. Visibility and lock changes both
 * notify listeners first and then run the report, which passes on only a changed result.
 */
#include "features/player/controls/controls_chrome.h"

namespace bl {

ControlsChrome::ControlsChrome(Options o) : _o(std::move(o)) {
  if (!_o.lock) _ownLock = std::make_unique<base::Value<bool>>(false);
  _lock = _o.lock ? _o.lock : _ownLock.get();
  _lockSub = _lock->listen([this] {
    _changes.notify();
    _report();
  });
  _scheduleHide();
}

void ControlsChrome::setLocked(bool locked) { _lock->set(locked); }

void ControlsChrome::wake() {
  _setVisible(true);
  _scheduleHide();
}

void ControlsChrome::_scheduleHide() {
  _hideTimer = base::Timer::once(kHideMs, [this] { _hideFired(); });
}

void ControlsChrome::_hideFired() {
  if (!locked()) {
    const bool paused = _o.playing && !_o.playing();
    if (paused || (_o.held && _o.held()) || (_o.sliding && _o.sliding())) {
      // Nothing watches for the release: a count that ends during a hold is followed by a whole
      // new one. Let go at 3300 ms with no wake, the controls hide at 6400.
      _scheduleHide();
      return;
    }
  }
  _setVisible(false);
}

void ControlsChrome::hover(ui::Offset at) {
  if (_lastHover && _lastHover->x == at.x && _lastHover->y == at.y) return;
  _lastHover = at;
  wake();
}

void ControlsChrome::tapPicture(ui::PointerDevice kind) {
  // A click is no toggle: the mouse shows the controls by moving.
  if (kind != ui::PointerDevice::touch) return;
  if (_visible) {
    _setVisible(false);
  } else {
    wake();
  }
}

void ControlsChrome::tapScrim(ui::PointerDevice kind) {
  if (kind == ui::PointerDevice::touch && _visible) _setVisible(false);
}

void ControlsChrome::_setVisible(bool v) {
  if (_visible == v) return;
  _visible = v;
  _changes.notify();
  _report();
}

void ControlsChrome::_report() {
  const bool shown = _visible && !locked() && !(_o.sliding && _o.sliding());
  if (shown == _chromeShown) return;
  _chromeShown = shown;
  if (_o.onChromeChanged) _o.onChromeChanged(shown);
}

}  // namespace bl
