// Starts the engine inside the window: the view, plug-ins, channels, watchdogs.
#include <gtk/gtk.h>

#include "host/startup_watchdogs.h"

namespace host {

void startEngine(GtkWindow* window, Startup* startup, char** args) {
  (void)args;
  // The engine's view widget joins here once the embedding exists; until then the
  // window is shown by the first-frame timeout.
  setStartupPhase("registering plugins");
  startStallThread();
  setStartupPhase("attaching the window channel");
  setStartupPhase("waiting for the first frame");
  armFirstFrameTimeout(startup);
  addMainLoopReachedIdle();
}

}  // namespace host
