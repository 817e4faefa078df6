/*
 * Registers a service that finds the window around the registrar's view at call time and presents
 * it.
 */
#include "platform/plugins/window_to_front/window_to_front.h"

#include <gtk/gtk.h>

namespace {

class GtkWindowToFront final : public platform::WindowToFront {
 public:
  explicit GtkWindowToFront(GtkWidget* view) : _view(view) {
    // Holds no reference: GObject sets _view to null when the widget goes away, and bringToFront
    // then answers false. GObject keeps the address of this member, so the object must stay where
    // it is.
    if (_view) g_object_add_weak_pointer(G_OBJECT(_view), reinterpret_cast<gpointer*>(&_view));
  }
  ~GtkWindowToFront() override {
    // Otherwise GObject would later write null into freed memory.
    if (_view) g_object_remove_weak_pointer(G_OBJECT(_view), reinterpret_cast<gpointer*>(&_view));
  }

  bool bringToFront() override {
    GtkWidget* top = _view ? gtk_widget_get_toplevel(_view) : nullptr;
    // For a widget outside a window, GTK answers the topmost ancestor, which need not be a window.
    if (!top || !GTK_IS_WINDOW(top)) return false;
    gtk_window_present_with_time(GTK_WINDOW(top), gtk_get_current_event_time());
    return true;
  }

 private:
  GtkWidget* _view;
};

}  // namespace

BL_PLUGIN_EXPORT void bl_window_to_front_plugin_register_with_registrar(BlPluginRegistrar* registrar) {
  auto& r = ui::registrarOf(registrar);
  r.registerService<platform::WindowToFront>(std::make_shared<GtkWindowToFront>(r.view()));
}
