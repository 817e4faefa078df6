// Pointer and key events from a real GTK window reach the engine's gestures, focus, shortcuts
// and text fields: a small host of the test's own (a drawing area that forwards to a stage).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <set>

#include "../embed/input_translate.h"
#include "base/async/clock.h"
#include "ui/editing/gtk_input_method.h"
#include "ui/editing/text_field.h"
#include "ui/focus/shortcuts.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace {

// Forwards GTK events to a stage and makes up events to send through GTK. The signal handlers keep
// a pointer to the host, so it must stay where it was built.
struct Host {
  ui::Stage stage;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  std::unique_ptr<ui::GtkInputMethod> im;
  std::set<unsigned> keysDown;

  Host() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
    area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(area, TRUE);
    // A drawing area gets no button, motion, scroll or key events until it asks for them.
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                    GDK_KEY_RELEASE_MASK);
    gtk_container_add(GTK_CONTAINER(window), area);
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; the host
    // arrives as the last argument.
    g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, Host* h) {
                       // On a double click GDK adds a GDK_2BUTTON_PRESS to the ordinary presses;
                       // passing it on would count one press twice.
                       if (e->type == GDK_BUTTON_PRESS) h->stage.dispatchPointer(ui::translateButton(e));
                       return TRUE;
                     }),
                     this);
    g_signal_connect(area, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, Host* h) {
                       h->stage.dispatchPointer(ui::translateButton(e));
                       return TRUE;
                     }),
                     this);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, Host* h) {
                       h->stage.dispatchPointer(ui::translateMotion(e));
                       return TRUE;
                     }),
                     this);
    g_signal_connect(area, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* e, Host* h) {
                       // Some scroll events translate to nothing and are dropped.
                       if (auto p = ui::translateScroll(e)) h->stage.dispatchPointer(*p);
                       return TRUE;
                     }),
                     this);
    // The input method sees each press and release first, and a key it takes never reaches the
    // stage. The null check covers events that arrive while the constructor is still pumping the
    // main loop, before the input method exists.
    auto key = +[](GtkWidget*, GdkEventKey* e, Host* h) {
      if (e->type == GDK_KEY_PRESS && h->im && h->im->filterKey(e)) return TRUE;
      if (e->type == GDK_KEY_RELEASE && h->im && h->im->filterKey(e)) return TRUE;
      h->stage.dispatchKey(ui::translateKey(e, h->keysDown));
      return TRUE;
    };
    g_signal_connect(area, "key-press-event", G_CALLBACK(key), this);
    g_signal_connect(area, "key-release-event", G_CALLBACK(key), this);
    gtk_widget_show_all(window);
    // Key events sent to the window go to its focused widget, which has to be the area.
    gtk_widget_grab_focus(area);
    // Events reach a widget once its window is on the screen.
    for (int i = 0; i < 2000 && !gtk_widget_get_mapped(area); ++i) g_main_context_iteration(nullptr, FALSE);
    // Handles what showing the window queued, so that none of it mixes with the test's own events.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Has to follow the showing of the window: a widget has no GdkWindow until it is realized.
    im = std::make_unique<ui::GtkInputMethod>(stage, gtk_im_context_simple_new(), gtk_widget_get_window(area));
    stage.setWindow({300, 300});
  }
  ~Host() {
    // The input method was given the area's GdkWindow, so it goes before the widget that owns that
    // window.
    im.reset();
    gtk_widget_destroy(window);
  }

  // Takes its time from the base clock, which the test replaces with a fake one.
  void frame() { stage.frame(base::clock().nowMs()); }

  // Takes ownership of the event and frees it. GTK runs the handlers before gtk_main_do_event
  // returns, so the frame that follows already shows their effect.
  void send(GdkEvent* e) {
    // An event made by gdk_event_new carries no device, so the seat's keyboard or pointer is
    // filled in by event type.
    gdk_event_set_device(e, e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE ? keyboard() : pointer());
    gtk_main_do_event(e);
    gdk_event_free(e);
    frame();
  }
  static GdkDevice* pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
  static GdkDevice* keyboard() {
    return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
  }

  void button(GdkEventType type, double x, double y, guint b = 1) {
    GdkEvent* e = gdk_event_new(type);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    e->button.x = x;
    e->button.y = y;
    e->button.button = b;
    e->button.time = GDK_CURRENT_TIME;
    // GDK reports the buttons held just before the event: none at a press, button 1 at its
    // release.
    e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    send(e);
  }
  void click(double x, double y) {
    button(GDK_BUTTON_PRESS, x, y);
    button(GDK_BUTTON_RELEASE, x, y);
  }
  void key(GdkEventType type, guint keyval, guint state = 0) {
    GdkEvent* e = gdk_event_new(type);
    // Aimed at the toplevel, as real key events are; GTK passes them on to the focused widget.
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    e->key.keyval = keyval;
    e->key.state = state;
    e->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    // Looks up a physical key that types this keyval and takes the first one found. With no match
    // the keycode stays 0.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
        n > 0) {
      e->key.hardware_keycode = guint16(keys[0].keycode);
    }
    // The caller frees the array; g_free accepts null when nothing was found.
    g_free(keys);
    send(e);
  }
  void press(guint keyval, guint state = 0) {
    key(GDK_KEY_PRESS, keyval, state);
    key(GDK_KEY_RELEASE, keyval, state);
  }
  void scroll(double x, double y, GdkScrollDirection dir) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    e->scroll.x = x;
    e->scroll.y = y;
    e->scroll.direction = dir;
    e->scroll.time = GDK_CURRENT_TIME;
    send(e);
  }
};

// Carries no data: its type alone links the F5 shortcut to the action that counts refreshes.
struct Refresh : ui::Intent {};

TEST(GtkWindow, PointerAndKeyEventsReachTheTree) {
  // Unlike gtk_init, this returns false without a display, so the test fails with a message and
  // the process goes on.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
  // Set up before the host, hence destroyed after it: no frame of the host reads the real clock.
  base::ScopedFakeClock clock;
  // The controllers outlive the host whose tree holds them.
  ui::TextEditingController text;
  ui::ScrollController list;
  Host h;
  int taps = 0, refreshes = 0;
  h.stage.setRoot(ui::Shortcuts(
      {{ui::Activator::of("F5"), ui::intent<Refresh>()}},
      ui::Actions(
          {ui::action<Refresh>([&](const Refresh&) { ++refreshes; })},
          ui::Column({
              ui::GestureDetector({.onTap = [&] { ++taps; }},
                                  ui::Sized({.width = 100, .height = 50}, ui::ColoredBox(ui::Color(0xff0000ff)))),
              ui::Sized({.width = 200, .height = 40}, ui::TextField({.controller = &text})),
              ui::Sized({.width = 300, .height = 100},
                        ui::LazyList({.controller = &list,
                                      .itemCount = 100,
                                      .itemExtent = 20,
                                      .builder = [](ui::Context&, int i) { return ui::Text(std::to_string(i)); }})),
          }))));
  // Lays the tree out, so that the first click has boxes to hit.
  h.frame();

  h.click(150, 25);  // the column centres its children
  // The 100-wide button is centred in 300, so it spans x 100 to 200 and holds 150; the next click,
  // at 250, misses it.
  EXPECT_EQ(taps, 1);
  h.click(250, 25);  // beside the button
  EXPECT_EQ(taps, 1);

  // Typing goes through GTK's input method into the focused field.
  h.click(150, 70);
  // The field lies below the 50-high button, from y 50 to 90, so the click at 70 landed in it.
  EXPECT_TRUE(h.stage.input().focus().textFieldHasFocus());
  h.press(GDK_KEY_h);
  h.press(GDK_KEY_i);
  EXPECT_EQ(text.text(), "hi");
  h.press(GDK_KEY_BackSpace);
  EXPECT_EQ(text.text(), "h");
  // Keys that type nothing reach the shortcuts.
  h.press(GDK_KEY_F5);
  EXPECT_EQ(refreshes, 1);

  // The list spans y 90 to 190, so 150 is inside. Its 100 rows of 20 make 2000 pixels in a
  // 100-pixel view, which leaves room to scroll.
  h.scroll(100, 150, GDK_SCROLL_DOWN);
  EXPECT_GT(list.offset(), 0);
}

}  // namespace
