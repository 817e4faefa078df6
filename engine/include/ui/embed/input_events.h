#pragma once
// Engine input events, as the view widget makes them from GTK's: positions in
// logical pixels from the view's top-left corner, times in milliseconds.

#include <cstdint>
#include <string>

namespace ui {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;  // the Super or Meta key
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class PointerDevice { mouse, touch, stylus, touchpad, unknown };

struct PointerEvent {
  enum class Kind { down, up, move, enter, leave, scroll };
  Kind kind = Kind::move;
  double x = 0;
  double y = 0;
  // The button that went down or up: 1 primary, 2 middle, 3 secondary, 8 back,
  // 9 forward; 0 for other kinds.
  int button = 0;
  // Buttons held after this event, bit (n - 1) for button n (1 to 5).
  unsigned buttons = 0;
  // Scroll amounts in wheel steps (a smooth touchpad gives fractions); positive
  // is down and right.
  double scrollX = 0;
  double scrollY = 0;
  PointerDevice device = PointerDevice::mouse;
  Modifiers modifiers;
  std::int64_t timeMs = 0;
};

// Where a key sits on the keyboard, whatever the layout types with it.
enum class PhysicalKey {
  unknown,
#define KEY(name, code, lower, upper) name,
#include "ui/embed/physical_keys.inc"
#undef KEY
};

// From the hardware keycode GDK reports (on X11 and Wayland: the Linux input code + 8).
PhysicalKey physicalKeyFromHardwareKeycode(unsigned keycode);
// The key that types keyval on a US layout (for synthetic key events).
PhysicalKey physicalKeyForKeyval(unsigned keyval);
// Its name in the list: "keyA", "enter", "arrowLeft"; "unknown".
const char* physicalKeyName(PhysicalKey key);

struct KeyEvent {
  bool down = true;
  bool repeat = false;  // held down: the key was down already
  unsigned keyval = 0;  // the GDK key value
  // The key on the keyboard, apart from the layout: the same for "a" on QWERTY and "q" on AZERTY.
  PhysicalKey physical = PhysicalKey::unknown;
  unsigned hardwareKeycode = 0;  // as GDK reports it; 0 when unknown
  std::string key;               // its name: "Escape", "Return", "a", "F5", "Left"
  std::string text;              // the character it types, UTF-8; empty for keys that type none
  Modifiers modifiers;
  std::int64_t timeMs = 0;
};

}  // namespace ui
