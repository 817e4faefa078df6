#include "host/my_application.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <csignal>
#include <cstring>

#include "host/gtk_start_environment.h"
#include "host/startup_watchdogs.h"
#include "host/window_geometry.h"
#include "platform/plugins/keyring/keyring_plugin.h"
#include "ui/embed/bl_embed.h"
#include "ui/text.h"

struct _MyApplication {
  GtkApplication parent_instance;
  char** args;
  guint exitSources[2];
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace host {
void applyOpaqueStyle(GtkWidget* widget) {
  GtkCssProvider* css = gtk_css_provider_new();
  GError* err = nullptr;
  if (gtk_css_provider_load_from_data(css, "* { background-color: #0E0E0D; }", -1, &err)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  } else {
    g_warning("could not load the opaque background stylesheet: %s", err->message);
    g_error_free(err);
  }
  g_object_unref(css);
}
}  // namespace host

namespace {

constexpr const char* kAppId = "app.brisalune.desktop";

// The window manager's own title bar stays on X11 unless it is GNOME Shell.
bool useWindowManagerTitleBar(GtkWindow* window) {
  GdkScreen* screen = gtk_window_get_screen(window);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(screen)) {
    const char* wm = gdk_x11_screen_get_window_manager_name(screen);
    return g_strcmp0(wm, "GNOME Shell") != 0;
  }
#endif
  (void)screen;
  return false;
}

std::vector<host::Rect> workAreas(GdkDisplay* display, int* primaryIndex) {
  std::vector<host::Rect> out;
  *primaryIndex = -1;
  if (!display) return out;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle r{};
    if (m) gdk_monitor_get_workarea(m, &r);
    out.push_back({r.x, r.y, r.width, r.height});
    if (m && m == primary) *primaryIndex = i;
  }
  return out;
}

void restoreGeometry(GtkWindow* window) {
  auto saved = host::loadGeometry(host::windowIniPath());
  if (!saved) return;
  int primary = -1;
  auto areas = workAreas(gtk_widget_get_display(GTK_WIDGET(window)), &primary);
  auto plan = host::planRestore(*saved, areas, primary);
  if (!plan) return;
  gtk_window_set_default_size(window, plan->width, plan->height);
  if (plan->maximized) {
    gtk_window_maximize(window);
  } else if (plan->x) {
    gtk_window_move(window, *plan->x, *plan->y);
  }
}

gboolean saveGeometryOnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  bool maximized = false;
  if (gdk) {
    GdkWindowState state = gdk_window_get_state(gdk);
    if (state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
    maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
  }
  host::Rect r;
  gtk_window_get_size(window, &r.width, &r.height);
  gtk_window_get_position(window, &r.x, &r.y);
  host::saveGeometry(host::windowIniPath(), r, maximized);
  return FALSE;
}

}  // namespace

namespace host {
// Starts the engine with the logic inside the window; defined beside the engine glue.
void startEngine(GtkWindow* window, Startup* startup, char** args);
}  // namespace host

static void my_application_activate(GApplication* application) {
  // Loaded while the theme is parsed again below; the view's own project names the same library.
  {
    BlProject* project = bl_project_new();
    bl_project_preload_logic_dependencies(project);
    g_object_unref(project);
  }
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));

  auto* startup = new host::Startup{window, nullptr, 0, false};
  g_object_set_data_full(G_OBJECT(window), "brisalune-startup", startup, [](gpointer data) {
    auto* s = static_cast<host::Startup*>(data);
    if (s->firstFrameTimeout) g_source_remove(s->firstFrameTimeout);
    delete s;
  });

  // Setting it, even to what it is, makes GTK load its theme again: the bundled settings
  // usually asked for it before GTK loaded the theme the first time.
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (!dark) g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);

  if (useWindowManagerTitleBar(window)) {
    gtk_window_set_title(window, "brisaluneapp");
  } else {
    GtkHeaderBar* bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(bar));
    gtk_header_bar_set_title(bar, "brisaluneapp");
    gtk_header_bar_set_show_close_button(bar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(bar));
    startup->headerBar = bar;
  }

  host::applyOpaqueStyle(GTK_WIDGET(window));
  gtk_window_set_default_size(window, 1280, 720);
  restoreGeometry(window);
  g_signal_connect(window, "delete-event", G_CALLBACK(saveGeometryOnDelete), nullptr);

  host::startEngine(window, startup, self->args);
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments, int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  g_strfreev(self->args);
  self->args = g_strdupv(*arguments + ((*arguments)[0] ? 1 : 0));

  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    g_error_free(error);
    *exit_status = 1;
    return TRUE;
  }
  // GTK has read what it reads as it starts: what we start from here sees the user's own.
  // The font worker ends first, so no thread reads the environment while it changes.
  ui::ensureFonts();
  host::restoreStartEnvironment();
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

// An exit request (SIGTERM or SIGHUP, as the session's end sends them) closes the windows as
// their close buttons do, so what runs at close (the logic's will-close listeners and close
// tasks, the silent update among them) runs then too; the close itself is bounded.
static gboolean my_application_exit_requested(gpointer data) {
  auto* app = GTK_APPLICATION(data);
  GList* windows = gtk_application_get_windows(app);
  if (!windows) g_application_quit(G_APPLICATION(app));
  for (GList* w = windows; w; w = w->next) gtk_window_close(GTK_WINDOW(w->data));
  return G_SOURCE_CONTINUE;
}

// Registration has made the session bus connection and GTK has started, both on this thread:
// the keyring's worker can no longer race them to set up the same GIO types.
static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  bl_keyring_plugin_warm_up();
  MyApplication* self = MY_APPLICATION(application);
  self->exitSources[0] = g_unix_signal_add(SIGTERM, my_application_exit_requested, application);
  self->exitSources[1] = g_unix_signal_add(SIGHUP, my_application_exit_requested, application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->args, g_strfreev);
  for (guint& source : self->exitSources) g_clear_handle_id(&source, g_source_remove);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  // Ready for the first text drawn, loaded while GTK starts up. It sets up the Pango classes
  // it needs here, on the main thread, before its worker starts; the keyring's warm-up waits for
  // the start-up handler (after registration) for the same reason.
  // The environment is changed before any worker starts: setenv beside a getenv on another
  // thread (fontconfig reads its variables as it loads) can crash.
  host::prepareGtkStartEnvironment(host::bundledGtkConfigDir());
  host::applySoftwareRenderSwitch();
  ui::preloadFontConfig();
  g_set_prgname(kAppId);
  return MY_APPLICATION(
      g_object_new(my_application_get_type(), "application-id", kAppId, "flags", G_APPLICATION_NON_UNIQUE, nullptr));
}

char** my_application_get_args(MyApplication* self) { return self->args; }
