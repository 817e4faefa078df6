/*
 * Finds a PhysicalKey from a hardware keycode or a keyval, and a key's name, by searching one
 * table in order.
 */
#include <gdk/gdkkeysyms.h>
#include <linux/input-event-codes.h>

#include "ui/embed/input_events.h"

namespace ui {
namespace {

struct Row {
  PhysicalKey key;
  const char* name;
  unsigned code, lower, upper;
};

// Each KEY entry of the included list becomes one row, with the enumerator's own spelling as its
// name.
constexpr Row kRows[] = {
#define KEY(name, code, lower, upper) {PhysicalKey::name, #name, code, lower, upper},
#include "ui/embed/physical_keys.inc"
#undef KEY
};

// evdev codes sit this far below X11 keycodes.
constexpr unsigned kX11Offset = 8;

}  // namespace

PhysicalKey physicalKeyFromHardwareKeycode(unsigned keycode) {
  // Keeps the unsigned subtraction from wrapping: 3 is refused here, while 38 becomes evdev code
  // 30.
  if (keycode < kX11Offset) return PhysicalKey::unknown;
  const unsigned code = keycode - kX11Offset;
  for (const Row& r : kRows) {
    if (r.code == code) return r.key;
  }
  return PhysicalKey::unknown;
}

PhysicalKey physicalKeyForKeyval(unsigned keyval) {
  // Refused first, so a row with 0 in either keyval column cannot match.
  if (keyval == 0) return PhysicalKey::unknown;
  for (const Row& r : kRows) {
    if (r.lower == keyval || r.upper == keyval) return r.key;
  }
  return PhysicalKey::unknown;
}

const char* physicalKeyName(PhysicalKey key) {
  for (const Row& r : kRows) {
    if (r.key == key) return r.name;
  }
  return "unknown";
}

}  // namespace ui
