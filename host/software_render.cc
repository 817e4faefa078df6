/*
 * Turns the program's own switch into Mesa's environment variable, which must happen before GL is
 * loaded and before other threads read the environment.
 */
#include <glib.h>

#include <cstdlib>
#include <cstring>

#include "host/my_application.h"

namespace host {

void applySoftwareRenderSwitch() {
  const char* v = g_getenv("BL_SOFTWARE_RENDER");
  if (!v || !*v || std::strcmp(v, "0") == 0) return;
  // Any value counts as the user's choice, even "0" or an empty one.
  if (g_getenv("LIBGL_ALWAYS_SOFTWARE")) {
    g_message("BL_SOFTWARE_RENDER is set and so is LIBGL_ALWAYS_SOFTWARE — leaving yours alone.");
    return;
  }
  if (g_setenv("LIBGL_ALWAYS_SOFTWARE", "1", TRUE)) {
    g_message(
        "BL_SOFTWARE_RENDER: asking Mesa for a software GL context (LIBGL_ALWAYS_SOFTWARE=1). Slower, and it does "
        "not need the driver.");
  } else {
    g_warning("BL_SOFTWARE_RENDER: could not set LIBGL_ALWAYS_SOFTWARE.");
  }
}

}  // namespace host
