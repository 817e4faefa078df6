#pragma once
// The host's GTK application: one window per process (NON_UNIQUE).

#include <gtk/gtk.h>

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// Applies the software-rendering switch, then creates the application.
MyApplication* my_application_new(void);

// The arguments after the program name, as the logic's entry-point arguments.
char** my_application_get_args(MyApplication* self);
G_END_DECLS

namespace host {
// BL_SOFTWARE_RENDER set, not empty and not "0": ask Mesa for software GL.
void applySoftwareRenderSwitch();
}  // namespace host
