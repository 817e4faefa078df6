#pragma once
// The embedding's C API: the GObjects the host program calls to show the
// logic in its GTK window.
//
//   BlProject* project = bl_project_new();
//   bl_project_set_entrypoint_arguments(project, argv_after_program_name);
//   BlView* view = bl_view_new(project);
//   g_signal_connect(view, "first-frame", G_CALLBACK(on_first_frame), data);
//   gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
//   g_autoptr(BlPluginRegistrar) keyring = bl_view_get_registrar_for_plugin(view, "keyring");
//   bl_keyring_plugin_register_with_registrar(keyring);
//   ui::MethodChannel window(ui::messengerOf(bl_view_get_messenger(view)), "brisalune/window");
//
// BlProject: the entry-point arguments and where the logic library is (by
// default "lib/libapplogic.so" beside the program).
// BlView: a GtkWidget that loads the logic library when it is realized, starts
// the logic on the next main-loop turn (after the host registered its
// plug-ins), runs frames on its frame clock, paints them and turns GTK input
// into engine events. It emits "first-frame" once, when the first frame is on
// screen. A logic library that cannot be loaded is reported on standard error
// and the view stays empty.
// BlMessenger: the host end of the view's messenger (see ui/channels/).
// BlPluginRegistrar: what a plug-in's registration function takes.

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define BL_TYPE_PROJECT (bl_project_get_type())
G_DECLARE_FINAL_TYPE(BlProject, bl_project, BL, PROJECT, GObject)

#define BL_TYPE_VIEW (bl_view_get_type())
G_DECLARE_FINAL_TYPE(BlView, bl_view, BL, VIEW, GtkWidget)

#define BL_TYPE_MESSENGER (bl_messenger_get_type())
G_DECLARE_FINAL_TYPE(BlMessenger, bl_messenger, BL, MESSENGER, GObject)

#define BL_TYPE_PLUGIN_REGISTRAR (bl_plugin_registrar_get_type())
G_DECLARE_FINAL_TYPE(BlPluginRegistrar, bl_plugin_registrar, BL, PLUGIN_REGISTRAR, GObject)

BlProject* bl_project_new(void);
// A NULL-terminated vector; copied. NULL clears.
void bl_project_set_entrypoint_arguments(BlProject* project, char** arguments);
// A NULL-terminated vector owned by the project.
char** bl_project_get_entrypoint_arguments(BlProject* project);
// The logic library's path; a relative one is taken from the program's folder.
void bl_project_set_logic_library_path(BlProject* project, const gchar* path);
// The absolute path the view will load (newly allocated).
gchar* bl_project_get_logic_library_path(BlProject* project);
// Starts opening, on a worker thread, the shared libraries the logic library
// links against (not the logic itself), so that loading it later is quicker.
void bl_project_preload_logic_dependencies(BlProject* project);

BlView* bl_view_new(BlProject* project);
BlProject* bl_view_get_project(BlView* view);
void bl_view_set_background_color(BlView* view, const GdkRGBA* color);
// Owned by the view.
BlMessenger* bl_view_get_messenger(BlView* view);
// Transfer full.
BlPluginRegistrar* bl_view_get_registrar_for_plugin(BlView* view, const gchar* plugin_name);
// Whether the logic library was loaded and its entry ran.
gboolean bl_view_is_logic_running(BlView* view);
// Whether "first-frame" has been emitted.
gboolean bl_view_has_first_frame(BlView* view);

// A registrar on the process's registry and messenger without a view
// (plug-in tests, headless use). Transfer full.
BlPluginRegistrar* bl_plugin_registrar_new(const gchar* plugin_name);
const gchar* bl_plugin_registrar_get_name(BlPluginRegistrar* registrar);
// Owned by the registrar.
BlMessenger* bl_plugin_registrar_get_messenger(BlPluginRegistrar* registrar);
// NULL without a view.
GtkWidget* bl_plugin_registrar_get_view(BlPluginRegistrar* registrar);

G_END_DECLS
