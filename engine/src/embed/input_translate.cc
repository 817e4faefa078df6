/*
 * Turns GDK button, motion, crossing, scroll and key events into the engine's PointerEvent and
 * KeyEvent. The pointer translators share helpers for held buttons, device and modifiers. Times
 * come from the engine's clock, not from the GDK event. The only state kept between calls is the
 * caller's set of held keys, which translateKey updates, so presses and releases must reach it in
 * order.
 */
#include "input_translate.h"

#include "base/async/clock.h"

namespace ui {
namespace {

// Button n becomes bit n - 1: buttons 1 and 3 held give 0b101.
unsigned buttonsOf(guint state) {
  unsigned b = 0;
  const guint masks[] = {GDK_BUTTON1_MASK, GDK_BUTTON2_MASK, GDK_BUTTON3_MASK, GDK_BUTTON4_MASK, GDK_BUTTON5_MASK};
  for (unsigned i = 0; i < 5; ++i)
    if (state & masks[i]) b |= 1u << i;
  return b;
}

PointerDevice deviceOf(const GdkEvent* e) {
  // Asks for the source device, the hardware itself, as the master pointer would hide whether a
  // pen or a finger moved it.
  GdkDevice* d = gdk_event_get_source_device(e);
  if (!d) return PointerDevice::mouse;
  switch (gdk_device_get_source(d)) {
    case GDK_SOURCE_MOUSE:
      return PointerDevice::mouse;
    case GDK_SOURCE_TOUCHSCREEN:
      return PointerDevice::touch;
    case GDK_SOURCE_PEN:
    case GDK_SOURCE_ERASER:
      return PointerDevice::stylus;
    case GDK_SOURCE_TOUCHPAD:
      return PointerDevice::touchpad;
    default:
      return PointerDevice::unknown;
  }
}

}  // namespace

Modifiers modifiersOf(guint state) {
  return Modifiers{.shift = (state & GDK_SHIFT_MASK) != 0,
                   .control = (state & GDK_CONTROL_MASK) != 0,
                   .alt = (state & GDK_MOD1_MASK) != 0,
                   .meta = (state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0};
}

PointerEvent translateButton(const GdkEventButton* e) {
  PointerEvent p;
  // Anything but a release counts as down, the double and triple press types included.
  p.kind = e->type == GDK_BUTTON_RELEASE ? PointerEvent::Kind::up : PointerEvent::Kind::down;
  p.x = e->x;
  p.y = e->y;
  p.button = static_cast<int>(e->button);
  // The state is what was held before this event.
  p.buttons = buttonsOf(e->state);
  // Applies this event's own change. Pressing 3 with 1 held gives 0b001 | 0b100 = 0b101; releasing
  // 1 with 1 and 3 held gives 0b101 & ~0b001 = 0b100. Buttons above 5 have no mask bit, so they
  // show in button only.
  if (e->button >= 1 && e->button <= 5) {
    unsigned bit = 1u << (e->button - 1);
    p.buttons = p.kind == PointerEvent::Kind::down ? (p.buttons | bit) : (p.buttons & ~bit);
  }
  p.device = deviceOf(reinterpret_cast<const GdkEvent*>(e));
  p.modifiers = modifiersOf(e->state);
  p.timeMs = base::clock().nowMs();
  return p;
}

PointerEvent translateMotion(const GdkEventMotion* e) {
  PointerEvent p;
  p.kind = PointerEvent::Kind::move;
  p.x = e->x;
  p.y = e->y;
  p.buttons = buttonsOf(e->state);
  p.device = deviceOf(reinterpret_cast<const GdkEvent*>(e));
  p.modifiers = modifiersOf(e->state);
  p.timeMs = base::clock().nowMs();
  return p;
}

PointerEvent translateCrossing(const GdkEventCrossing* e) {
  PointerEvent p;
  p.kind = e->type == GDK_ENTER_NOTIFY ? PointerEvent::Kind::enter : PointerEvent::Kind::leave;
  p.x = e->x;
  p.y = e->y;
  p.buttons = buttonsOf(e->state);
  p.device = deviceOf(reinterpret_cast<const GdkEvent*>(e));
  p.modifiers = modifiersOf(e->state);
  p.timeMs = base::clock().nowMs();
  return p;
}

std::optional<PointerEvent> translateScroll(const GdkEventScroll* e) {
  const GdkEvent* ev = reinterpret_cast<const GdkEvent*>(e);
  if (gdk_event_get_pointer_emulated(const_cast<GdkEvent*>(ev))) return std::nullopt;
  PointerEvent p;
  p.kind = PointerEvent::Kind::scroll;
  p.x = e->x;
  p.y = e->y;
  switch (e->direction) {
    case GDK_SCROLL_UP:
      p.scrollY = -1;
      break;
    case GDK_SCROLL_DOWN:
      p.scrollY = 1;
      break;
    case GDK_SCROLL_LEFT:
      p.scrollX = -1;
      break;
    case GDK_SCROLL_RIGHT:
      p.scrollX = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      // Smooth deltas pass unchanged, fractions included; as with the steps, positive means right
      // and down.
      p.scrollX = e->delta_x;
      p.scrollY = e->delta_y;
      break;
  }
  if (p.scrollX == 0 && p.scrollY == 0) return std::nullopt;
  p.buttons = buttonsOf(e->state);
  p.device = deviceOf(ev);
  p.modifiers = modifiersOf(e->state);
  p.timeMs = base::clock().nowMs();
  return p;
}

KeyEvent translateKey(const GdkEventKey* e, std::set<unsigned>& keysDown) {
  KeyEvent k;
  k.down = e->type == GDK_KEY_PRESS;
  k.keyval = e->keyval;
  k.hardwareKeycode = e->hardware_keycode;
  k.physical = physicalKeyFromHardwareKeycode(e->hardware_keycode);
  // Held keys by their place on the keyboard: a key pressed as "a" is released as "A" when
  // Shift went down meanwhile. Synthetic events without a keycode go by key value.
  const unsigned held = e->hardware_keycode ? (1u << 31) | e->hardware_keycode : e->keyval;
  if (k.down) {
    // insert reports false when the key is already held, which makes this press a repeat. The top
    // bit in held keeps the two kinds of entry apart: keycode 38 is stored as 0x80000026, so it
    // cannot be taken for key value 38.
    k.repeat = !keysDown.insert(held).second;
  } else {
    keysDown.erase(held);
  }
  // A key value without a name leaves k.key at its default.
  if (const char* name = gdk_keyval_name(e->keyval)) k.key = name;
  gunichar c = gdk_keyval_to_unicode(e->keyval);
  // Control combinations type nothing; Ctrl+F is a shortcut, not an "f".
  if (c && g_unichar_isprint(c) && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    // g_unichar_to_utf8 writes at most 6 bytes and no terminator, so the text is taken by length.
    char buf[8];
    int n = g_unichar_to_utf8(c, buf);
    k.text.assign(buf, static_cast<std::size_t>(n));
  }
  k.modifiers = modifiersOf(e->state);
  k.timeMs = base::clock().nowMs();
  return k;
}

}  // namespace ui
