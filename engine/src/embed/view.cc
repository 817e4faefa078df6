// BlView: the GTK widget that shows the logic. It loads the logic library,
// runs its entry once the host has registered its plug-ins, drives frames on
// the widget's frame clock and turns GTK input into engine events.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "embed_internal.h"
#include "embed_scene.h"
#include "input_translate.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/logic_context.h"
#include "ui/input/input_hub.h"
#include "ui/input/text_input.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace {

// Everything the view keeps in C++ types, held behind a pointer because GObject allocates the
// instance struct as zeroed memory and runs no C++ constructors or destructors on it. bl_view_init
// creates it and bl_view_finalize deletes it.
struct ViewState {
  // Declared first so that it is destroyed last: members go in reverse order, and the context
  // below holds this scene's stage and a callback with a raw pointer to the scene.
  std::unique_ptr<ui::EmbedScene> scene;
  std::unique_ptr<ui::LogicContext> context;
  void* logicLibrary = nullptr;
  // Set only after the entry returned 0. A failed load leaves logicStarted true and this false.
  bool logicRunning = false;
  bool logicStarted = false;  // tried, whatever came of it
  bool firstFrameEmitted = false;
  bool firstFramePending = false;  // content was painted; emit after this paint
  // Ids of the queued idle callbacks, 0 when none is queued. Each callback zeroes its own id
  // first, so dispose never removes a source that has already ended.
  guint hiddenFrameSource = 0;
  guint startSource = 0;
  // Holds a reference between realize and unrealize, and is null otherwise.
  GdkFrameClock* frameClock = nullptr;
  gulong updateHandler = 0;
  gulong afterPaintHandler = 0;
  // Handed to translateKey with each key event, which makes it the state that lasts from one key
  // event to the next. It is emptied when the view loses the focus.
  std::set<unsigned> keysDown;
  GtkIMContext* im = nullptr;
  // Listens to the stage's cursor while the view is realized, as the cursor can only be set on an
  // existing window.
  base::Subscription cursorWatch;
  // The window around the view and the desktop's settings, watched for the tree.
  GtkWidget* toplevel = nullptr;
  gulong activeHandler = 0;
  gulong windowStateHandler = 0;
  GtkSettings* settings = nullptr;
  gulong animationsHandler = 0;
  gulong dpiHandler = 0;
};

}  // namespace

struct _BlView {
  GtkWidget parent_instance;
  BlProject* project;
  GdkRGBA background;
  BlMessenger* messenger;
  ViewState* state;
};

// Generates bl_view_get_type and bl_view_parent_class, and expects bl_view_init and
// bl_view_class_init under exactly these names.
G_DEFINE_TYPE(BlView, bl_view, GTK_TYPE_WIDGET)

enum { SIGNAL_FIRST_FRAME, N_SIGNALS };
static guint view_signals[N_SIGNALS];

static void showCursor(BlView* self);

// Asks the frame clock for an update phase, which ends in onUpdate. Without a clock, before
// realize or after unrealize, the request is dropped; startLogic and size_allocate ask again.
static void requestFrame(BlView* self) {
  if (self->state->frameClock) gdk_frame_clock_request_phase(self->state->frameClock, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

// Reached from onAfterPaint for a view on screen and from prepareHiddenFrame for a hidden one. The
// flag is set before the signal goes out, so a handler that causes another paint or asks
// bl_view_has_first_frame finds it done, and the signal is not repeated.
static void emitFirstFrame(BlView* self) {
  ViewState* st = self->state;
  if (st->firstFrameEmitted) return;
  st->firstFramePending = false;
  st->firstFrameEmitted = true;
  g_signal_emit(self, view_signals[SIGNAL_FIRST_FRAME], 0);
}

// The host keeps its window hidden until the first frame, and a hidden widget
// is never drawn: the first frame is made off screen at the window's size, and
// shown by the first draw once the window is mapped.
static gboolean prepareHiddenFrame(gpointer data) {
  BlView* self = BL_VIEW(data);
  ViewState* st = self->state;
  st->hiddenFrameSource = 0;
  GtkWidget* widget = GTK_WIDGET(self);
  // Things may have changed since the idle was queued: once the view is mapped the normal draw
  // path reports the first frame, and without running logic there is nothing to show.
  if (st->firstFrameEmitted || gtk_widget_get_mapped(widget) || !st->logicRunning) return G_SOURCE_REMOVE;
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int width = a.width, height = a.height;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // A widget that was never allocated reports 1 x 1, so the size comes from the window instead.
  // For a window of 1280 x 720 the scene is then laid out at 1280 x 720; if the window gives no
  // usable size either, no frame is made.
  if ((width <= 1 || height <= 1) && GTK_IS_WINDOW(top)) gtk_window_get_size(GTK_WINDOW(top), &width, &height);
  if (width <= 1 || height <= 1) return G_SOURCE_REMOVE;
  st->scene->resize(width, height, gtk_widget_get_scale_factor(widget));
  st->scene->frame(base::clock().nowMs());
  // With no content yet the signal waits. The next time the scene wants a frame,
  // scheduleHiddenFrame queues another try.
  if (st->scene->hasContent()) emitFirstFrame(self);
  return G_SOURCE_REMOVE;
}

// Many requests before the idle runs lead to one frame, because a non-zero source id stops further
// queueing. The idle holds no reference to the view, so dispose has to remove it.
static void scheduleHiddenFrame(BlView* self) {
  ViewState* st = self->state;
  if (st->firstFrameEmitted || st->hiddenFrameSource || gtk_widget_get_mapped(GTK_WIDGET(self))) return;
  st->hiddenFrameSource = g_idle_add_full(G_PRIORITY_DEFAULT, prepareHiddenFrame, self, nullptr);
}

// Runs in the clock's update phase, before the paint phase of the same tick, so the areas queued
// here are drawn in that tick.
static void onUpdate(GdkFrameClock*, BlView* self) {
  ViewState* st = self->state;
  if (!st->scene->needsFrame()) return;
  st->scene->frame(base::clock().nowMs());
  // The region belongs to this function and is destroyed below. A null region means the damage is
  // not known, and the whole view is redrawn.
  if (cairo_region_t* damage = st->scene->damageLogical()) {
    // A frame that changed nothing still counts as painted for the first frame.
    if (cairo_region_is_empty(damage) && !st->firstFrameEmitted) {
      // Queueing an empty region would cause no draw, and without a draw bl_view_draw could not
      // set firstFramePending.
      gtk_widget_queue_draw(GTK_WIDGET(self));
    } else {
      gtk_widget_queue_draw_region(GTK_WIDGET(self), damage);
    }
    cairo_region_destroy(damage);
  } else {
    gtk_widget_queue_draw(GTK_WIDGET(self));
  }
}

// The signal waits for this phase so that the host hears of the first frame after it was painted,
// not in the middle of the draw.
static void onAfterPaint(GdkFrameClock*, BlView* self) {
  ViewState* st = self->state;
  if (st->firstFramePending && !st->firstFrameEmitted) emitFirstFrame(self);
}

static void reportLoadFailure(const std::string& what) {
  g_printerr("[embed] %s; the window stays empty\n", what.c_str());
}

// Loads the library, finds its entry, builds the context and calls the entry, once per view. Every
// failure prints one line and leaves logicRunning false while the widget goes on working and shows
// its background.
static gboolean startLogic(gpointer data) {
  BlView* self = BL_VIEW(data);
  ViewState* st = self->state;
  st->startSource = 0;
  if (st->logicStarted) return G_SOURCE_REMOVE;
  // Set before the first step that can fail, so realizing the view again does not retry a failed
  // load.
  st->logicStarted = true;

  g_autofree gchar* path = bl_project_get_logic_library_path(self->project);
  // Never closed: the logic's tasks and statics live until the process ends.
  st->logicLibrary = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!st->logicLibrary) {
    // Read right away, since dlerror reports the latest failure and a further dl call would
    // replace it.
    const char* why = dlerror();
    reportLoadFailure(std::string("could not load the logic library ") + path + ": " + (why ? why : "unknown error"));
    return G_SOURCE_REMOVE;
  }
  auto entry = reinterpret_cast<BlLogicEntry>(dlsym(st->logicLibrary, BL_LOGIC_ENTRY_SYMBOL));
  if (!entry) {
    reportLoadFailure(std::string("the logic library ") + path + " has no " BL_LOGIC_ENTRY_SYMBOL);
    return G_SOURCE_REMOVE;
  }

  std::vector<std::string> args;
  for (char** a = bl_project_get_entrypoint_arguments(self->project); a && *a; ++a) args.emplace_back(*a);
  // Has to exist before the entry runs, as the entry receives it. The logic gets the logic end of
  // the messenger, while the view and its plug-ins use the host end.
  st->context = std::make_unique<ui::LogicContext>(
      std::move(args), ui::Messenger::instance().logic(), ui::PluginRegistry::instance(), st->scene->stage(),
      [scene = st->scene.get()](ui::Ref v) { scene->showRoot(std::move(v)); });
  int status = 0;
  // The entry is the program's own code, and an exception must not unwind through the GLib main
  // loop that called this function.
  try {
    status = entry(st->context.get());
  } catch (const std::exception& e) {
    reportLoadFailure(std::string("the logic's entry failed: ") + e.what());
    return G_SOURCE_REMOVE;
  } catch (...) {
    reportLoadFailure("the logic's entry failed");
    return G_SOURCE_REMOVE;
  }
  // Any answer but 0 is a refusal. An entry that returns 3 gives "the logic's entry answered 3;
  // the window stays empty".
  if (status != 0) {
    reportLoadFailure("the logic's entry answered " + std::to_string(status));
    return G_SOURCE_REMOVE;
  }
  // A hidden frame queued while the entry was running fires only after this function has returned,
  // so it finds this flag set.
  st->logicRunning = true;
  requestFrame(self);
  return G_SOURCE_REMOVE;
}

// ---- the window's state and the desktop's settings

static void updateLifecycle(BlView* self) {
  ViewState* st = self->state;
  GtkWidget* widget = GTK_WIDGET(self);
  bool iconified = false, active = false;
  if (st->toplevel) {
    active = gtk_window_is_active(GTK_WINDOW(st->toplevel));
    if (GdkWindow* w = gtk_widget_get_window(st->toplevel))
      iconified = (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  st->scene->setLifecycle(ui::lifecycleFromWindow(gtk_widget_get_mapped(widget), iconified, active));
}

static void onToplevelActive(GObject*, GParamSpec*, BlView* self) { updateLifecycle(self); }

// FALSE lets the window's other handlers see the event too.
static gboolean onWindowState(GtkWidget*, GdkEventWindowState*, BlView* self) {
  updateLifecycle(self);
  return FALSE;
}

// When the window is finalized first, the weak pointer has already set toplevel to null and the
// handlers went with the window, so the early return is right. Otherwise the weak pointer must be
// removed, or GObject would later write into a ViewState that may be gone.
static void unwatchToplevel(BlView* self) {
  ViewState* st = self->state;
  if (!st->toplevel) return;
  g_signal_handler_disconnect(st->toplevel, st->activeHandler);
  g_signal_handler_disconnect(st->toplevel, st->windowStateHandler);
  g_object_remove_weak_pointer(G_OBJECT(st->toplevel), reinterpret_cast<gpointer*>(&st->toplevel));
  st->toplevel = nullptr;
}

// Called on realize and whenever the view's ancestors change. The handlers move only if the window
// is a different one, so repeated calls do not connect them twice; the lifecycle is refreshed
// either way.
static void watchToplevel(BlView* self) {
  ViewState* st = self->state;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self));
  // For a view that is not in a window, gtk_widget_get_toplevel returns the topmost ancestor,
  // which may be the view itself.
  if (!GTK_IS_WINDOW(top)) top = nullptr;
  if (top != st->toplevel) {
    unwatchToplevel(self);
    if (top) {
      st->toplevel = top;
      g_object_add_weak_pointer(G_OBJECT(top), reinterpret_cast<gpointer*>(&st->toplevel));
      st->activeHandler = g_signal_connect(top, "notify::is-active", G_CALLBACK(onToplevelActive), self);
      st->windowStateHandler = g_signal_connect(top, "window-state-event", G_CALLBACK(onWindowState), self);
    }
  }
  updateLifecycle(self);
}

static void readSettings(BlView* self) {
  ViewState* st = self->state;
  if (!st->settings) return;
  // gtk-xft-dpi is in 1024ths of a dot per inch, so 96 dpi reads as 98304, and -1 stands for the
  // default.
  gboolean animations = TRUE;
  gint dpi = -1;
  g_object_get(st->settings, "gtk-enable-animations", &animations, "gtk-xft-dpi", &dpi, nullptr);
  st->scene->setDesktopSettings({.enableAnimations = animations != FALSE, .xftDpi = dpi});
}

static void onSetting(GObject*, GParamSpec*, BlView* self) { readSettings(self); }

static void unwatchSettings(BlView* self) {
  ViewState* st = self->state;
  if (!st->settings) return;
  g_signal_handler_disconnect(st->settings, st->animationsHandler);
  g_signal_handler_disconnect(st->settings, st->dpiHandler);
  g_object_remove_weak_pointer(G_OBJECT(st->settings), reinterpret_cast<gpointer*>(&st->settings));
  st->settings = nullptr;
}

// Follows the pattern of watchToplevel: a view moved to another screen gets that screen's
// settings, and the values are read again even if the object is the same.
static void watchSettings(BlView* self) {
  ViewState* st = self->state;
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(self));
  if (settings != st->settings) {
    unwatchSettings(self);
    if (settings) {
      // Not held: the settings belong to the screen and go with it.
      st->settings = settings;
      g_object_add_weak_pointer(G_OBJECT(settings), reinterpret_cast<gpointer*>(&st->settings));
      st->animationsHandler = g_signal_connect(settings, "notify::gtk-enable-animations", G_CALLBACK(onSetting), self);
      st->dpiHandler = g_signal_connect(settings, "notify::gtk-xft-dpi", G_CALLBACK(onSetting), self);
    }
  }
  readSettings(self);
}

static void bl_view_hierarchy_changed(GtkWidget* widget, GtkWidget*) { watchToplevel(BL_VIEW(widget)); }

static void bl_view_screen_changed(GtkWidget* widget, GdkScreen*) { watchSettings(BL_VIEW(widget)); }

// The parent's handler goes first because it sets the mapped flag that updateLifecycle reads. The
// same order holds for unmap.
static void bl_view_map(GtkWidget* widget) {
  GTK_WIDGET_CLASS(bl_view_parent_class)->map(widget);
  updateLifecycle(BL_VIEW(widget));
}

static void bl_view_unmap(GtkWidget* widget) {
  GTK_WIDGET_CLASS(bl_view_parent_class)->unmap(widget);
  updateLifecycle(BL_VIEW(widget));
}

// The view has a window of its own, so it must create that window here rather than leave it to
// GtkWidget. What needs the window or the frame clock is connected afterwards and taken down again
// in unrealize.
static void bl_view_realize(GtkWidget* widget) {
  BlView* self = BL_VIEW(widget);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  gtk_widget_set_realized(widget, TRUE);

  GdkWindowAttr attrs = {};
  attrs.window_type = GDK_WINDOW_CHILD;
  attrs.x = a.x;
  attrs.y = a.y;
  attrs.width = a.width;
  attrs.height = a.height;
  attrs.wclass = GDK_INPUT_OUTPUT;
  attrs.visual = gtk_widget_get_visual(widget);
  // GDK delivers only the event kinds named in the mask, so a new input handler in class_init may
  // need its bit here.
  attrs.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                     GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_SCROLL_MASK |
                     GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                     GDK_FOCUS_CHANGE_MASK;
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attrs, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  // Ties the window to the widget, so GTK routes the window's events and draws to this view.
  gtk_widget_register_window(widget, window);
  gtk_widget_set_window(widget, window);

  ViewState* st = self->state;
  if (st->im) gtk_im_context_set_client_window(st->im, window);
  if (ui::Stage* stage = st->scene->stage()) {
    st->cursorWatch = stage->input().cursor().listen([self] { showCursor(self); });
  }
  watchToplevel(self);
  watchSettings(self);
  st->frameClock = gtk_widget_get_frame_clock(widget);
  if (st->frameClock) {
    // The reference keeps the clock alive until unrealize has disconnected both handlers.
    g_object_ref(st->frameClock);
    st->updateHandler = g_signal_connect(st->frameClock, "update", G_CALLBACK(onUpdate), self);
    st->afterPaintHandler = g_signal_connect(st->frameClock, "after-paint", G_CALLBACK(onAfterPaint), self);
  }
  // Started on the next main-loop turn, so that the host's plug-ins, which
  // it registers after realizing the view, are there when the logic starts.
  if (!st->logicStarted && !st->startSource)
    st->startSource = g_idle_add_full(G_PRIORITY_HIGH, startLogic, self, nullptr);
}

// Undoes realize before the parent destroys the window. The watches on the toplevel and the
// settings stay until dispose, and the logic keeps running, so the view can be realized again.
static void bl_view_unrealize(GtkWidget* widget) {
  ViewState* st = BL_VIEW(widget)->state;
  st->cursorWatch.reset();
  if (st->im) gtk_im_context_set_client_window(st->im, nullptr);
  if (st->frameClock) {
    g_signal_handler_disconnect(st->frameClock, st->updateHandler);
    g_signal_handler_disconnect(st->frameClock, st->afterPaintHandler);
    g_clear_object(&st->frameClock);
  }
  GTK_WIDGET_CLASS(bl_view_parent_class)->unrealize(widget);
}

static void bl_view_size_allocate(GtkWidget* widget, GtkAllocation* a) {
  // Before realize there is no window to move; realize takes its position and size from the
  // allocation stored here.
  gtk_widget_set_allocation(widget, a);
  if (gtk_widget_get_realized(widget))
    gdk_window_move_resize(gtk_widget_get_window(widget), a->x, a->y, a->width, a->height);
  BlView* self = BL_VIEW(widget);
  self->state->scene->resize(a->width, a->height, gtk_widget_get_scale_factor(widget));
  requestFrame(self);
}

static gboolean bl_view_draw(GtkWidget* widget, cairo_t* cr) {
  BlView* self = BL_VIEW(widget);
  // The background goes under the scene, so it fills the view while there is no content and shows
  // through wherever the scene is transparent.
  gdk_cairo_set_source_rgba(cr, &self->background);
  cairo_paint(cr);
  if (self->state->scene->composite(cr) && !self->state->firstFrameEmitted) self->state->firstFramePending = true;
  return FALSE;
}

static void bl_view_get_preferred_width(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = 640;
}

static void bl_view_get_preferred_height(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = 480;
}

// Null until startLogic has built the context. Input that comes earlier reaches the scene only.
static ui::LogicContext* contextOf(BlView* self) { return self->state->context.get(); }

// The logic's listeners may fail like any handler; GTK must never see an exception.
static void deliverPointer(BlView* self, const ui::PointerEvent& e) {
  if (auto* cx = contextOf(self)) ui::runContained("handling a pointer event", [&] { cx->pointerEvents.emit(e); });
  self->state->scene->pointer(e);
}

// Null when there is no stage or no text field is taking input; callers use it to tell whether the
// input method applies.
static ui::TextInputClient* textClient(BlView* self) {
  ui::Stage* stage = self->state->scene->stage();
  return stage ? stage->input().textInputClient() : nullptr;
}

static void onImCommit(GtkIMContext*, const gchar* text, BlView* self) {
  if (ui::Stage* stage = self->state->scene->stage()) stage->input().imCommit(text ? text : "");
}

// Serves both preedit-changed and preedit-end.
static void onImPreedit(GtkIMContext* im, BlView* self) {
  ui::Stage* stage = self->state->scene->stage();
  if (!stage || !textClient(self)) return;
  g_autofree gchar* text = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
  // GTK counts the cursor in characters; the client wants bytes.
  const gchar* at = g_utf8_offset_to_pointer(text, cursor);
  // With "né" and the cursor after both characters, GTK says 2 and this passes 3, as the é takes
  // two bytes in UTF-8.
  stage->input().imPreedit(text ? text : "", static_cast<int>(at - text));
}

// Tells the input method where the caret is, so its candidate window opens beside the text. A
// caret thinner than one pixel would be cut to width 0, hence the minimum of 1.
static void placeImWindow(BlView* self) {
  auto* c = textClient(self);
  if (!c || !self->state->im) return;
  if (auto r = c->caretRect()) {
    GdkRectangle g{static_cast<int>(r->x), static_cast<int>(r->y), std::max(1, static_cast<int>(r->width)),
                   std::max(1, static_cast<int>(r->height))};
    gtk_im_context_set_cursor_location(self->state->im, &g);
  }
}

// Maps the engine's cursors to the CSS names that GDK looks up in the cursor theme. The final
// return covers values outside the enum.
static const char* cursorName(ui::MouseCursor c) {
  using C = ui::MouseCursor;
  switch (c) {
    case C::defer:
    case C::basic:
      return "default";
    case C::click:
      return "pointer";
    case C::text:
      return "text";
    case C::none:
      return "none";
    case C::move:
      return "move";
    case C::grab:
      return "grab";
    case C::grabbing:
      return "grabbing";
    case C::resizeLeft:
      return "w-resize";
    case C::resizeRight:
      return "e-resize";
    case C::resizeUp:
      return "n-resize";
    case C::resizeDown:
      return "s-resize";
    case C::resizeLeftRight:
      return "ew-resize";
    case C::resizeUpDown:
      return "ns-resize";
    case C::resizeUpLeft:
      return "nw-resize";
    case C::resizeUpRight:
      return "ne-resize";
    case C::resizeDownLeft:
      return "sw-resize";
    case C::resizeDownRight:
      return "se-resize";
    case C::forbidden:
      return "not-allowed";
  }
  return "default";
}

static void showCursor(BlView* self) {
  ui::Stage* stage = self->state->scene->stage();
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(self));
  if (!stage || !w) return;
  // A theme without that name yields null, which makes the window use its parent's cursor. The
  // window keeps its own reference, so this one can be dropped here.
  g_autoptr(GdkCursor) cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(w), cursorName(stage->input().cursor().get()));
  gdk_window_set_cursor(w, cursor);
}

static gboolean bl_view_button_press(GtkWidget* widget, GdkEventButton* e) {
  BlView* self = BL_VIEW(widget);
  // Key events go to the focused widget, so a press takes the focus before the scene handles it.
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  // GTK follows the second and third press of a quick series with a
  // double- and triple-press event; taps are counted by the engine itself.
  if (e->type != GDK_BUTTON_PRESS) return TRUE;
  deliverPointer(self, ui::translateButton(e));
  return TRUE;
}

static gboolean bl_view_button_release(GtkWidget* widget, GdkEventButton* e) {
  BlView* self = BL_VIEW(widget);
  deliverPointer(self, ui::translateButton(e));
  return TRUE;
}

static gboolean bl_view_motion(GtkWidget* widget, GdkEventMotion* e) {
  BlView* self = BL_VIEW(widget);
  deliverPointer(self, ui::translateMotion(e));
  return TRUE;
}

static gboolean bl_view_scroll(GtkWidget* widget, GdkEventScroll* e) {
  BlView* self = BL_VIEW(widget);
  std::optional<ui::PointerEvent> pe = ui::translateScroll(e);
  // Some scroll events translate to nothing. They still count as handled and do not reach a
  // scrolling container around the view.
  if (pe) deliverPointer(self, *pe);
  return TRUE;
}

static gboolean bl_view_crossing(GtkWidget* widget, GdkEventCrossing* e) {
  BlView* self = BL_VIEW(widget);
  // Crossings into and out of child windows are no crossing of the view.
  if (e->detail != GDK_NOTIFY_INFERIOR) deliverPointer(self, ui::translateCrossing(e));
  return TRUE;
}

static gboolean bl_view_key(GtkWidget* widget, GdkEventKey* e) {
  BlView* self = BL_VIEW(widget);
  ViewState* st = self->state;
  // While a text field has the focus, typing goes through the input method
  // (compositions, dead keys); otherwise keys reach shortcuts as they are.
  if (st->im && textClient(self)) {
    placeImWindow(self);
    // A key the input method takes ends here: neither the logic's key listeners nor the scene see
    // it, and keysDown stays as it was. Its text arrives through onImCommit or onImPreedit.
    if (gtk_im_context_filter_keypress(st->im, e)) return TRUE;
  }
  ui::KeyEvent k = ui::translateKey(e, st->keysDown);
  // The logic's listeners only watch. Whether the key was taken is decided by the scene alone.
  if (auto* cx = contextOf(self)) ui::runContained("handling a key", [&] { cx->keyEvents.emit(k); });
  // Keys nobody took go on to the window (its own accelerators).
  return st->scene->key(k) ? TRUE : FALSE;
}

static gboolean bl_view_focus_in(GtkWidget* widget, GdkEventFocus*) {
  if (auto* im = BL_VIEW(widget)->state->im) gtk_im_context_focus_in(im);
  return FALSE;
}

static gboolean bl_view_focus_out(GtkWidget* widget, GdkEventFocus*) {
  BlView* self = BL_VIEW(widget);
  if (auto* im = self->state->im) gtk_im_context_focus_out(im);
  // Keys held at this moment are released in another widget or window, so their release events
  // never come here and they would stay marked as down.
  self->state->keysDown.clear();
  return FALSE;
}

// GObject may run dispose more than once, so each step checks its field and clears it. The state
// itself must outlive this function, since the parent's dispose can still unmap and unrealize the
// view, and both handlers use it.
static void bl_view_dispose(GObject* object) {
  BlView* self = BL_VIEW(object);
  bl_view_accessible_detach(GTK_WIDGET(self));
  if (self->state && self->state->startSource) {
    // The idle callbacks carry a bare pointer to the view and would run on freed memory if they
    // stayed queued.
    g_source_remove(self->state->startSource);
    self->state->startSource = 0;
  }
  if (self->state && self->state->hiddenFrameSource) {
    g_source_remove(self->state->hiddenFrameSource);
    self->state->hiddenFrameSource = 0;
  }
  if (self->state && self->state->im) {
    // Clearing the field drops only this view's reference, so the handlers that point to the view
    // are removed first.
    g_signal_handlers_disconnect_by_data(self->state->im, self);
    g_clear_object(&self->state->im);
  }
  if (self->state) {
    unwatchToplevel(self);
    unwatchSettings(self);
  }
  g_clear_object(&self->messenger);
  g_clear_object(&self->project);
  G_OBJECT_CLASS(bl_view_parent_class)->dispose(object);
}

static void bl_view_finalize(GObject* object) {
  BlView* self = BL_VIEW(object);
  delete self->state;
  G_OBJECT_CLASS(bl_view_parent_class)->finalize(object);
}

static void bl_view_class_init(BlViewClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = bl_view_dispose;
  object->finalize = bl_view_finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->realize = bl_view_realize;
  widget->unrealize = bl_view_unrealize;
  widget->size_allocate = bl_view_size_allocate;
  widget->map = bl_view_map;
  widget->unmap = bl_view_unmap;
  widget->hierarchy_changed = bl_view_hierarchy_changed;
  widget->screen_changed = bl_view_screen_changed;
  widget->draw = bl_view_draw;
  widget->get_preferred_width = bl_view_get_preferred_width;
  widget->get_preferred_height = bl_view_get_preferred_height;
  widget->button_press_event = bl_view_button_press;
  widget->button_release_event = bl_view_button_release;
  widget->motion_notify_event = bl_view_motion;
  widget->scroll_event = bl_view_scroll;
  widget->enter_notify_event = bl_view_crossing;
  widget->leave_notify_event = bl_view_crossing;
  // Presses and releases share one handler, as do enter and leave above; the translators get the
  // whole event and can tell them apart.
  widget->key_press_event = bl_view_key;
  widget->key_release_event = bl_view_key;
  widget->focus_in_event = bl_view_focus_in;
  widget->focus_out_event = bl_view_focus_out;
  gtk_widget_class_set_accessible_type(widget, bl_view_accessible_type());

  // Emitted once, after the first frame with the logic's content was painted.
  view_signals[SIGNAL_FIRST_FRAME] = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                  nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void bl_view_init(BlView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
  // Filled in by bl_view_new right after construction. A view made with a plain g_object_new has
  // no project for startLogic to read.
  self->project = nullptr;
  self->background = GdkRGBA{0, 0, 0, 1};
  self->messenger = bl_messenger_new_for(ui::Messenger::instance().host());
  self->state = new ViewState;
  self->state->scene = ui::makeScene();
  // Both ways are tried: the frame clock serves a realized view, and the idle serves one that is
  // not mapped. Each does nothing where it does not apply.
  self->state->scene->onFrameWanted = [self] {
    requestFrame(self);
    scheduleHiddenFrame(self);
  };
  self->state->im = gtk_im_multicontext_new();
  g_signal_connect(self->state->im, "commit", G_CALLBACK(onImCommit), self);
  g_signal_connect(self->state->im, "preedit-changed", G_CALLBACK(onImPreedit), self);
  g_signal_connect(self->state->im, "preedit-end", G_CALLBACK(onImPreedit), self);
  if (ui::Stage* stage = self->state->scene->stage()) stage->input().inputMethodAttached = true;
}

// Accepts any widget and answers null for one that is not a view, so callers need not check the
// type.
ui::Stage* bl_view_stage(GtkWidget* widget) {
  if (!BL_IS_VIEW(widget)) return nullptr;
  BlView* self = BL_VIEW(widget);
  return self->state && self->state->scene ? self->state->scene->stage() : nullptr;
}

BlView* bl_view_new(BlProject* project) {
  g_return_val_if_fail(BL_IS_PROJECT(project), nullptr);
  BlView* self = BL_VIEW(g_object_new(BL_TYPE_VIEW, nullptr));
  self->project = BL_PROJECT(g_object_ref(project));
  return self;
}

// The view keeps its reference; a caller that stores the project must take its own. The same goes
// for bl_view_get_messenger.
BlProject* bl_view_get_project(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return view->project;
}

void bl_view_set_background_color(BlView* view, const GdkRGBA* color) {
  g_return_if_fail(BL_IS_VIEW(view) && color);
  view->background = *color;
  // Clamps a channel to 0..1 and rounds it to a byte. Red 1, green 0.5, blue 0 and alpha 1 become
  // 0xFFFF8000, since 0.5 * 255 = 127.5 rounds to 128. The unsigned type keeps the shift by 24
  // from overflowing.
  auto channel = [](double c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  view->state->scene->setBackground(channel(color->alpha) << 24 | channel(color->red) << 16 |
                                    channel(color->green) << 8 | channel(color->blue));
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

BlMessenger* bl_view_get_messenger(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return view->messenger;
}

// The registrar gets the same host end of the messenger as the view's own messenger, so plug-ins
// and host code share one set of channels.
BlPluginRegistrar* bl_view_get_registrar_for_plugin(BlView* view, const gchar* plugin_name) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return bl_plugin_registrar_new_for(plugin_name, ui::Messenger::instance().host(), GTK_WIDGET(view));
}

gboolean bl_view_is_logic_running(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), FALSE);
  return view->state->logicRunning;
}

// Also true after a first frame that was made off screen, before the window was ever shown.
gboolean bl_view_has_first_frame(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), FALSE);
  return view->state->firstFrameEmitted;
}
