// Starts the engine inside the window: the view, plug-ins, channels, watchdogs.
#include <gtk/gtk.h>

#include "host/generated_plugin_registrant.h"
#include "host/startup_watchdogs.h"
#include "host/window_channel.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registrar.h"

namespace host {

namespace {
// Adapts the signal's arguments to onFirstFrame; data is the Startup given to g_signal_connect,
// which must still live when the signal comes.
void onFirstFrameSignal(BlView*, gpointer data) { onFirstFrame(static_cast<Startup*>(data)); }
}  // namespace

void applyOpaqueStyle(GtkWidget* widget);

void startEngine(GtkWindow* window, Startup* startup, char** args) {
  BlProject* project = bl_project_new();
  // The arguments go into the project before the view is made from it.
  bl_project_set_entrypoint_arguments(project, args);
  BlView* view = bl_view_new(project);
  GdkRGBA background;
  gdk_rgba_parse(&background, "#0E0E0D");
  bl_view_set_background_color(view, &background);
  applyOpaqueStyle(GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Connected before the view is realized, so the handler is in place for whatever realizing sets
  // off.
  g_signal_connect(view, "first-frame", G_CALLBACK(onFirstFrameSignal), startup);
  gtk_widget_realize(GTK_WIDGET(view));

  // Each phase is named before its work begins, so during a stall the current name tells which
  // step is running. The stall thread starts before the plug-ins register and so runs alongside
  // that step too.
  setStartupPhase("registering plugins");
  startStallThread();
  registerPlugins(view);

  setStartupPhase("attaching the window channel");
  attachWindowChannels(window, ui::messengerOf(bl_view_get_messenger(view)),
                       startup->headerBar ? GTK_WIDGET(startup->headerBar) : nullptr);

  setStartupPhase("waiting for the first frame");
  armFirstFrameTimeout(startup);
  addMainLoopReachedIdle();

  gtk_widget_grab_focus(GTK_WIDGET(view));
  // Gives up the reference from bl_project_new; project is not used here afterwards.
  g_object_unref(project);
}

}  // namespace host

// Entry point with C linkage, exported from the binary, that attaches the channels to an existing
// window and view. A wrong type logs a critical message and returns with nothing attached.
extern "C" __attribute__((visibility("default"))) void brisalune_window_channel_attach(GtkWindow* window,
                                                                                       GtkWidget* view) {
  g_return_if_fail(GTK_IS_WINDOW(window));
  g_return_if_fail(BL_IS_VIEW(view));
  GtkWidget* bar = gtk_window_get_titlebar(window);
  host::attachWindowChannels(window, ui::messengerOf(bl_view_get_messenger(BL_VIEW(view))),
                             bar && GTK_IS_HEADER_BAR(bar) ? bar : nullptr);
}
