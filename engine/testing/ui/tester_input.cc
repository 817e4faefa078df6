// The Tester's pointer, wheel, key and text input.
#include <gdk/gdk.h>

#include <stdexcept>

#include "ui/input/input_hub.h"
#include "ui/tester.h"

namespace ui {

namespace {
// One bit per button, so several held ones fit in a mask: 1 and 3 together are 0x05. A button not
// listed gives 0 and leaves the mask unchanged.
unsigned bitOf(int button) {
  switch (button) {
    case 1:
      return 0x01;
    case 2:
      return 0x02;
    case 3:
      return 0x04;
    case 8:
      return 0x08;
    case 9:
      return 0x10;
    default:
      return 0;
  }
}
}  // namespace

Offset Tester::center(const Finder& f) {
  Rect r = rect(f);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Position, buttons and device are kept per pointer, because pointerUp is given nothing but the
// pointer. Or-ing the new bit in keeps buttons already down: 1, then 3, sends 0x01 and then 0x05.
void Tester::pointerDown(Offset at, int button, PointerDevice device, int pointer) {
  PointerEvent e;
  e.kind = PointerEvent::Kind::down;
  e.x = at.x;
  e.y = at.y;
  e.button = button;
  e.buttons = (_buttons[pointer] |= bitOf(button));
  e.device = device;
  e.timeMs = now();
  _pointers[pointer] = at;
  _devices[pointer] = device;
  _stage.dispatchPointer(e, pointer);
  pump();
}

// Works without a pointerDown before it: the mask is then 0 and the device a mouse. A later
// pointerUp lets go at the position stored here.
void Tester::pointerMove(Offset to, int pointer) {
  PointerEvent e;
  e.kind = PointerEvent::Kind::move;
  e.x = to.x;
  e.y = to.y;
  e.buttons = _buttons[pointer];
  e.device = _devices.count(pointer) ? _devices[pointer] : PointerDevice::mouse;
  e.timeMs = now();
  _pointers[pointer] = to;
  _stage.dispatchPointer(e, pointer);
  pump();
}

void Tester::pointerUp(int pointer) {
  PointerEvent e;
  e.kind = PointerEvent::Kind::up;
  Offset at = _pointers[pointer];
  e.x = at.x;
  e.y = at.y;
  // The button released is the lowest one held.
  unsigned held = _buttons[pointer];
  // One button is released per call: with 0x05 held, the first pointerUp releases 1 and leaves
  // 0x04, and the next releases 3.
  for (int b : {1, 3, 2, 8, 9}) {
    if (held & bitOf(b)) {
      e.button = b;
      break;
    }
  }
  e.buttons = held & ~bitOf(e.button);
  _buttons[pointer] = e.buttons;
  e.device = _devices.count(pointer) ? _devices[pointer] : PointerDevice::mouse;
  e.timeMs = now();
  _stage.dispatchPointer(e, pointer);
  pump();
}

// The held buttons are forgotten, so a later move on this pointer reports none; the last position
// and device stay.
void Tester::pointerCancel(int pointer) {
  _buttons[pointer] = 0;
  _stage.input().cancelPointer(pointer);
  pump();
}

void Tester::tap(const Finder& f, int button, PointerDevice device) { tapAt(center(f), button, device); }

// The 30 ms put the up later than the down on the fake clock. Both act on pointer 0, the default.
void Tester::tapAt(Offset at, int button, PointerDevice device) {
  pointerDown(at, button, device);
  pump(30);
  pointerUp();
}

void Tester::longPress(const Finder& f, std::int64_t holdMs, PointerDevice device) {
  pointerDown(center(f), 1, device);
  pump(holdMs);
  pointerUp();
}

void Tester::drag(const Finder& f, Offset by, PointerDevice device, int steps, std::int64_t stepMs) {
  dragFrom(center(f), by, device, steps, stepMs);
}

void Tester::dragFrom(Offset start, Offset by, PointerDevice device, int steps, std::int64_t stepMs) {
  pointerDown(start, 1, device);
  steps = std::max(1, steps);
  // Each point is worked out from start, not from the one before, so the last lands on start + by:
  // 50 across in 10 steps gives 5, 10, up to 50. The clock moves before the event is made, so the
  // event carries the new time.
  for (int i = 1; i <= steps; ++i) {
    _clock->advance(stepMs);
    pointerMove({start.x + by.x * i / steps, start.y + by.y * i / steps});
  }
  pointerUp();
}

// Leaves the remembered position and buttons alone: a pointerUp after it still uses those of the
// last pointerDown or pointerMove.
void Tester::hover(Offset at) {
  PointerEvent e;
  e.kind = PointerEvent::Kind::move;
  e.x = at.x;
  e.y = at.y;
  e.device = PointerDevice::mouse;
  e.timeMs = now();
  _stage.dispatchPointer(e, 0);
  pump();
}

void Tester::hoverOut() {
  PointerEvent e;
  e.kind = PointerEvent::Kind::leave;
  e.device = PointerDevice::mouse;
  e.timeMs = now();
  _stage.dispatchPointer(e, 0);
  pump();
}

void Tester::scroll(Offset at, Offset steps, PointerDevice device) {
  PointerEvent e;
  e.kind = PointerEvent::Kind::scroll;
  e.x = at.x;
  e.y = at.y;
  e.scrollX = steps.x;
  e.scrollY = steps.y;
  e.device = device;
  e.timeMs = now();
  _stage.dispatchPointer(e, 0);
  pump();
}

namespace {
KeyEvent keyEvent(const std::string& key, Modifiers m, bool down, bool repeat, std::int64_t t) {
  KeyEvent k;
  k.down = down;
  k.repeat = repeat;
  k.keyval = gdk_keyval_from_name(key.c_str());
  if (k.keyval == GDK_KEY_VoidSymbol) throw std::invalid_argument("ui::Tester: no key named " + key);
  k.key = key;
  k.physical = physicalKeyForKeyval(k.keyval);
  k.modifiers = m;
  k.timeMs = t;
  const gunichar u = gdk_keyval_to_unicode(k.keyval);
  // Text goes only with printable characters: "a" gives "a", control characters such as 0x09 give
  // none, and neither does a letter with control, alt or meta. Shift does not change the text; a
  // capital needs the name "A".
  if (u >= 0x20 && u != 0x7f && !m.control && !m.alt && !m.meta) {
    // g_unichar_to_utf8 writes no terminator; the zeroed buffer supplies it.
    char buf[8] = {};
    g_unichar_to_utf8(u, buf);
    k.text = buf;
  }
  return k;
}
}  // namespace

bool Tester::sendKeyDown(const std::string& key, Modifiers modifiers, bool repeat) {
  const bool taken = _stage.dispatchKey(keyEvent(key, modifiers, true, repeat, now()));
  pump();
  return taken;
}

bool Tester::sendKeyUp(const std::string& key, Modifiers modifiers) {
  const bool taken = _stage.dispatchKey(keyEvent(key, modifiers, false, false, now()));
  pump();
  return taken;
}

// The answer is that of the press; the release is sent whether or not the press was taken.
bool Tester::sendKey(const std::string& key, Modifiers modifiers) {
  const bool taken = sendKeyDown(key, modifiers);
  sendKeyUp(key, modifiers);
  return taken;
}

void Tester::enterText(const Finder& f, const std::string& text) {
  // The tap is what gives the field the text focus; without a text client after it, nothing is
  // replaced and the call throws.
  tap(f);
  if (!_stage.input().textInputClient())
    throw std::logic_error("ui::Tester::enterText: " + f.description + " took no text focus");
  _stage.input().replaceText(text);
  pump();
}

void Tester::imPreedit(const std::string& text, int cursor) {
  _stage.input().imPreedit(text, cursor);
  pump();
}

void Tester::imCommit(const std::string& text) {
  _stage.input().imCommit(text);
  pump();
}

}  // namespace ui
