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

namespace {

struct ViewState {
  std::unique_ptr<ui::EmbedScene> scene;
  std::unique_ptr<ui::LogicContext> context;
  void* logicLibrary = nullptr;
  bool logicRunning = false;
  bool logicStarted = false;  // tried, whatever came of it
  bool firstFrameEmitted = false;
  bool firstFramePending = false;  // content was painted; emit after this paint
  guint startSource = 0;
  GdkFrameClock* frameClock = nullptr;
  gulong updateHandler = 0;
  gulong afterPaintHandler = 0;
  std::set<unsigned> keysDown;
};

}  // namespace

struct _BlView {
  GtkWidget parent_instance;
  BlProject* project;
  GdkRGBA background;
  BlMessenger* messenger;
  ViewState* state;
};

G_DEFINE_TYPE(BlView, bl_view, GTK_TYPE_WIDGET)

enum { SIGNAL_FIRST_FRAME, N_SIGNALS };
static guint view_signals[N_SIGNALS];

static void requestFrame(BlView* self) {
  if (self->state->frameClock) gdk_frame_clock_request_phase(self->state->frameClock, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

static void onUpdate(GdkFrameClock*, BlView* self) {
  ViewState* st = self->state;
  if (!st->scene->needsFrame()) return;
  st->scene->frame(base::clock().nowMs());
  if (cairo_region_t* damage = st->scene->damageLogical()) {
    // A frame that changed nothing still counts as painted for the first frame.
    if (cairo_region_is_empty(damage) && !st->firstFrameEmitted) {
      gtk_widget_queue_draw(GTK_WIDGET(self));
    } else {
      gtk_widget_queue_draw_region(GTK_WIDGET(self), damage);
    }
    cairo_region_destroy(damage);
  } else {
    gtk_widget_queue_draw(GTK_WIDGET(self));
  }
}

static void onAfterPaint(GdkFrameClock*, BlView* self) {
  ViewState* st = self->state;
  if (st->firstFramePending && !st->firstFrameEmitted) {
    st->firstFramePending = false;
    st->firstFrameEmitted = true;
    g_signal_emit(self, view_signals[SIGNAL_FIRST_FRAME], 0);
  }
}

static void reportLoadFailure(const std::string& what) {
  g_printerr("[embed] %s; the window stays empty\n", what.c_str());
}

static gboolean startLogic(gpointer data) {
  BlView* self = BL_VIEW(data);
  ViewState* st = self->state;
  st->startSource = 0;
  if (st->logicStarted) return G_SOURCE_REMOVE;
  st->logicStarted = true;

  g_autofree gchar* path = bl_project_get_logic_library_path(self->project);
  // Never closed: the logic's tasks and statics live until the process ends.
  st->logicLibrary = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!st->logicLibrary) {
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
  st->context = std::make_unique<ui::LogicContext>(
      std::move(args), ui::Messenger::instance().logic(), ui::PluginRegistry::instance(), st->scene->stage(),
      [scene = st->scene.get()](ui::Ref v) { scene->showRoot(std::move(v)); });
  int status = 0;
  try {
    status = entry(st->context.get());
  } catch (const std::exception& e) {
    reportLoadFailure(std::string("the logic's entry failed: ") + e.what());
    return G_SOURCE_REMOVE;
  } catch (...) {
    reportLoadFailure("the logic's entry failed");
    return G_SOURCE_REMOVE;
  }
  if (status != 0) {
    reportLoadFailure("the logic's entry answered " + std::to_string(status));
    return G_SOURCE_REMOVE;
  }
  st->logicRunning = true;
  requestFrame(self);
  return G_SOURCE_REMOVE;
}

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
  attrs.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                     GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_SCROLL_MASK |
                     GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                     GDK_FOCUS_CHANGE_MASK;
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attrs, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_register_window(widget, window);
  gtk_widget_set_window(widget, window);

  ViewState* st = self->state;
  st->frameClock = gtk_widget_get_frame_clock(widget);
  if (st->frameClock) {
    g_object_ref(st->frameClock);
    st->updateHandler = g_signal_connect(st->frameClock, "update", G_CALLBACK(onUpdate), self);
    st->afterPaintHandler = g_signal_connect(st->frameClock, "after-paint", G_CALLBACK(onAfterPaint), self);
  }
  // Started on the next main-loop turn, so that the host's plug-ins, which
  // it registers after realizing the view, are there when the logic starts.
  if (!st->logicStarted && !st->startSource)
    st->startSource = g_idle_add_full(G_PRIORITY_HIGH, startLogic, self, nullptr);
}

static void bl_view_unrealize(GtkWidget* widget) {
  ViewState* st = BL_VIEW(widget)->state;
  if (st->frameClock) {
    g_signal_handler_disconnect(st->frameClock, st->updateHandler);
    g_signal_handler_disconnect(st->frameClock, st->afterPaintHandler);
    g_clear_object(&st->frameClock);
  }
  GTK_WIDGET_CLASS(bl_view_parent_class)->unrealize(widget);
}

static void bl_view_size_allocate(GtkWidget* widget, GtkAllocation* a) {
  gtk_widget_set_allocation(widget, a);
  if (gtk_widget_get_realized(widget))
    gdk_window_move_resize(gtk_widget_get_window(widget), a->x, a->y, a->width, a->height);
  BlView* self = BL_VIEW(widget);
  self->state->scene->resize(a->width, a->height, gtk_widget_get_scale_factor(widget));
  requestFrame(self);
}

static gboolean bl_view_draw(GtkWidget* widget, cairo_t* cr) {
  BlView* self = BL_VIEW(widget);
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

static ui::LogicContext* contextOf(BlView* self) { return self->state->context.get(); }

static gboolean bl_view_button_press(GtkWidget* widget, GdkEventButton* e) {
  BlView* self = BL_VIEW(widget);
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  // GTK follows the second and third press of a quick series with a
  // double- and triple-press event; taps are counted by the engine itself.
  if (e->type != GDK_BUTTON_PRESS) return TRUE;
  ui::PointerEvent pe = ui::translateButton(e);
  if (auto* cx = contextOf(self)) cx->pointerEvents.emit(pe);
  return TRUE;
}

static gboolean bl_view_button_release(GtkWidget* widget, GdkEventButton* e) {
  BlView* self = BL_VIEW(widget);
  ui::PointerEvent pe = ui::translateButton(e);
  if (auto* cx = contextOf(self)) cx->pointerEvents.emit(pe);
  return TRUE;
}

static gboolean bl_view_motion(GtkWidget* widget, GdkEventMotion* e) {
  BlView* self = BL_VIEW(widget);
  if (auto* cx = contextOf(self)) cx->pointerEvents.emit(ui::translateMotion(e));
  return TRUE;
}

static gboolean bl_view_scroll(GtkWidget* widget, GdkEventScroll* e) {
  BlView* self = BL_VIEW(widget);
  std::optional<ui::PointerEvent> pe = ui::translateScroll(e);
  if (pe)
    if (auto* cx = contextOf(self)) cx->pointerEvents.emit(*pe);
  return TRUE;
}

static gboolean bl_view_crossing(GtkWidget* widget, GdkEventCrossing* e) {
  BlView* self = BL_VIEW(widget);
  if (auto* cx = contextOf(self)) cx->pointerEvents.emit(ui::translateCrossing(e));
  return TRUE;
}

static gboolean bl_view_key(GtkWidget* widget, GdkEventKey* e) {
  BlView* self = BL_VIEW(widget);
  if (auto* cx = contextOf(self)) cx->keyEvents.emit(ui::translateKey(e, self->state->keysDown));
  return TRUE;
}

static void bl_view_dispose(GObject* object) {
  BlView* self = BL_VIEW(object);
  if (self->state && self->state->startSource) {
    g_source_remove(self->state->startSource);
    self->state->startSource = 0;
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
  widget->draw = bl_view_draw;
  widget->get_preferred_width = bl_view_get_preferred_width;
  widget->get_preferred_height = bl_view_get_preferred_height;
  widget->button_press_event = bl_view_button_press;
  widget->button_release_event = bl_view_button_release;
  widget->motion_notify_event = bl_view_motion;
  widget->scroll_event = bl_view_scroll;
  widget->enter_notify_event = bl_view_crossing;
  widget->leave_notify_event = bl_view_crossing;
  widget->key_press_event = bl_view_key;
  widget->key_release_event = bl_view_key;

  // Emitted once, after the first frame with the logic's content was painted.
  view_signals[SIGNAL_FIRST_FRAME] = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                  nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void bl_view_init(BlView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
  self->project = nullptr;
  self->background = GdkRGBA{0, 0, 0, 1};
  self->messenger = bl_messenger_new_for(ui::Messenger::instance().host());
  self->state = new ViewState;
  self->state->scene = ui::makeScene();
  self->state->scene->onFrameWanted = [self] { requestFrame(self); };
}

BlView* bl_view_new(BlProject* project) {
  g_return_val_if_fail(BL_IS_PROJECT(project), nullptr);
  BlView* self = BL_VIEW(g_object_new(BL_TYPE_VIEW, nullptr));
  self->project = BL_PROJECT(g_object_ref(project));
  return self;
}

BlProject* bl_view_get_project(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return view->project;
}

void bl_view_set_background_color(BlView* view, const GdkRGBA* color) {
  g_return_if_fail(BL_IS_VIEW(view) && color);
  view->background = *color;
  auto channel = [](double c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  view->state->scene->setBackground(channel(color->alpha) << 24 | channel(color->red) << 16 |
                                    channel(color->green) << 8 | channel(color->blue));
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

BlMessenger* bl_view_get_messenger(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return view->messenger;
}

BlPluginRegistrar* bl_view_get_registrar_for_plugin(BlView* view, const gchar* plugin_name) {
  g_return_val_if_fail(BL_IS_VIEW(view), nullptr);
  return bl_plugin_registrar_new_for(plugin_name, ui::Messenger::instance().host(), GTK_WIDGET(view));
}

gboolean bl_view_is_logic_running(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), FALSE);
  return view->state->logicRunning;
}

gboolean bl_view_has_first_frame(BlView* view) {
  g_return_val_if_fail(BL_IS_VIEW(view), FALSE);
  return view->state->firstFrameEmitted;
}
