/*
 * Builds GDK events by hand, with no window or display device behind them, and checks what the
 * translators make of them. Pointer cases cover the held-button mask and scroll directions; key
 * cases cover names, typed text, physical places and repeats. Repeat results depend on the set
 * passed to translateKey, so the order of calls within those tests matters.
 */
#include "input_translate.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Owns one GdkEvent for the length of a scope. gdk_event_new zeroes the fields a test does not
// set, so a key event has keycode 0 unless given one. Not to be copied: both copies would free the
// same event.
struct Event {
  explicit Event(GdkEventType type) : e(gdk_event_new(type)) {}
  ~Event() { gdk_event_free(e); }
  GdkEvent* e;
};

TEST(InputTranslate, ButtonsKeepTrackOfWhatIsHeld) {
  Event press(GDK_BUTTON_PRESS);
  press.e->button.button = 3;
  press.e->button.x = 10.5;
  press.e->button.y = 20;
  press.e->button.state = GDK_BUTTON1_MASK | GDK_CONTROL_MASK;
  PointerEvent p = translateButton(&press.e->button);
  EXPECT_EQ(p.kind, PointerEvent::Kind::down);
  EXPECT_EQ(p.button, 3);
  // Button 1 from the state is bit 0, and the pressed button 3 adds bit 2.
  EXPECT_EQ(p.buttons, 0b101u);
  EXPECT_DOUBLE_EQ(p.x, 10.5);
  EXPECT_EQ(p.modifiers, (Modifiers{.control = true}));

  Event release(GDK_BUTTON_RELEASE);
  release.e->button.button = 1;
  release.e->button.state = GDK_BUTTON1_MASK | GDK_BUTTON3_MASK;
  PointerEvent r = translateButton(&release.e->button);
  EXPECT_EQ(r.kind, PointerEvent::Kind::up);
  // The state still lists button 1, as it was held until this event; the release clears bit 0 and
  // leaves button 3.
  EXPECT_EQ(r.buttons, 0b100u);

  Event back(GDK_BUTTON_PRESS);
  back.e->button.button = 8;  // the mouse's back button, beyond the held mask
  EXPECT_EQ(translateButton(&back.e->button).button, 8);
  EXPECT_EQ(translateButton(&back.e->button).buttons, 0u);
}

TEST(InputTranslate, ScrollStepsAndSmoothDeltas) {
  struct Case {
    GdkScrollDirection direction;
    double dx, dy;
    // The expected (scrollX, scrollY), or nullopt when no event should come out.
    std::optional<std::pair<double, double>> want;
  };
  const Case cases[] = {
      {GDK_SCROLL_DOWN, 0, 0, {{0, 1}}},
      {GDK_SCROLL_UP, 0, 0, {{0, -1}}},
      {GDK_SCROLL_LEFT, 0, 0, {{-1, 0}}},
      {GDK_SCROLL_RIGHT, 0, 0, {{1, 0}}},
      {GDK_SCROLL_SMOOTH, 0.25, -2.5, {{0.25, -2.5}}},
      {GDK_SCROLL_SMOOTH, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Event s(GDK_SCROLL);
    s.e->scroll.direction = c.direction;
    s.e->scroll.delta_x = c.dx;
    s.e->scroll.delta_y = c.dy;
    std::optional<PointerEvent> p = translateScroll(&s.e->scroll);
    ASSERT_EQ(p.has_value(), c.want.has_value()) << c.direction;
    // The ASSERT has shown that both sides are empty here, so there is nothing more to compare.
    if (!p) continue;
    EXPECT_EQ(p->kind, PointerEvent::Kind::scroll);
    EXPECT_DOUBLE_EQ(p->scrollX, c.want->first);
    EXPECT_DOUBLE_EQ(p->scrollY, c.want->second);
  }
}

TEST(InputTranslate, KeysNameTheKeyTypeTheirTextAndTellRepeats) {
  struct Case {
    guint keyval;
    guint state;
    const char* key;
    const char* text;
  };
  // The last row uses the key value form for Unicode characters, 0x1000000 plus the code point, so
  // 0x1001200 gives U+1200.
  const Case cases[] = {
      {GDK_KEY_Escape, 0, "Escape", ""},
      {GDK_KEY_a, 0, "a", "a"},
      {GDK_KEY_A, GDK_SHIFT_MASK, "A", "A"},
      {GDK_KEY_f, GDK_CONTROL_MASK, "f", ""},  // a shortcut types nothing
      {GDK_KEY_F5, 0, "F5", ""},
      {GDK_KEY_Return, 0, "Return", ""},
      {0x1001200, 0, "U+1200", "ሀ"},  // an Ethiopic letter from an input layout
  };
  // Shared by all rows and never emptied: the key values differ, so no row counts as a repeat, and
  // "a" is still held for the checks after the loop.
  std::set<unsigned> down;
  for (const Case& c : cases) {
    Event k(GDK_KEY_PRESS);
    k.e->key.keyval = c.keyval;
    k.e->key.state = c.state;
    KeyEvent e = translateKey(&k.e->key, down);
    EXPECT_TRUE(e.down);
    EXPECT_FALSE(e.repeat) << c.key;
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.text, c.text) << c.key;
    EXPECT_EQ(e.modifiers.shift, (c.state & GDK_SHIFT_MASK) != 0);
  }
  Event again(GDK_KEY_PRESS);
  again.e->key.keyval = GDK_KEY_a;
  // With keycode 0 the key is tracked by its value, and the table has left "a" down.
  EXPECT_TRUE(translateKey(&again.e->key, down).repeat);
  Event up(GDK_KEY_RELEASE);
  up.e->key.keyval = GDK_KEY_a;
  EXPECT_FALSE(translateKey(&up.e->key, down).down);
  // The release took "a" out of the set, so the same press event is a fresh press again.
  EXPECT_FALSE(translateKey(&again.e->key, down).repeat);
}

TEST(InputTranslate, KeysKnowWhereTheySitAndAreHeldByThatPlace) {
  // X11 keycodes: the Linux input code + 8.
  struct Case {
    guint16 keycode;
    guint keyval;
    PhysicalKey physical;
  };
  const Case cases[] = {
      {38, GDK_KEY_a, PhysicalKey::keyA},        // QWERTY
      {38, GDK_KEY_q, PhysicalKey::keyA},        // the same key on AZERTY types "q"
      {24, GDK_KEY_a, PhysicalKey::keyQ},        // and AZERTY's "a" sits where QWERTY's "q" does
      {36, GDK_KEY_Return, PhysicalKey::enter},  //
      {113, GDK_KEY_Left, PhysicalKey::arrowLeft}, {9, GDK_KEY_Escape, PhysicalKey::escape},
      {0, GDK_KEY_a, PhysicalKey::unknown},  // synthetic, without a keycode
  };
  for (const Case& c : cases) {
    // A new set for each row, since two rows share keycode 38 and the second would otherwise be a
    // repeat.
    std::set<unsigned> down;
    Event k(GDK_KEY_PRESS);
    k.e->key.keyval = c.keyval;
    k.e->key.hardware_keycode = c.keycode;
    KeyEvent e = translateKey(&k.e->key, down);
    EXPECT_EQ(e.physical, c.physical) << c.keycode << " " << physicalKeyName(e.physical);
    EXPECT_EQ(e.hardwareKeycode, c.keycode);
  }

  // "a" goes down, Shift joins, the key comes up as "A": the next "a" is a new press.
  std::set<unsigned> down;
  Event press(GDK_KEY_PRESS), release(GDK_KEY_RELEASE);
  press.e->key.keyval = GDK_KEY_a;
  press.e->key.hardware_keycode = 38;
  release.e->key.keyval = GDK_KEY_A;
  release.e->key.hardware_keycode = 38;
  // The release differs from the press in key value and state; only keycode 38 ties them together.
  release.e->key.state = GDK_SHIFT_MASK;
  EXPECT_FALSE(translateKey(&press.e->key, down).repeat);
  // Called for its effect on the set: it must remove the entry the press made.
  translateKey(&release.e->key, down);
  EXPECT_FALSE(translateKey(&press.e->key, down).repeat);
  // No release came between this press and the one before, so it is a repeat.
  EXPECT_TRUE(translateKey(&press.e->key, down).repeat);

  EXPECT_EQ(physicalKeyForKeyval(GDK_KEY_Z), PhysicalKey::keyZ);
  // The question mark is found through the key that types it with Shift on a US layout.
  EXPECT_EQ(physicalKeyForKeyval(GDK_KEY_question), PhysicalKey::slash);
}

}  // namespace
}  // namespace ui
