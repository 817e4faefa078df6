#pragma once
// Two watchdogs that make a failed start visible: a thread that reports when the
// main loop never ran 12 s after plug-in registration began, and a 4000 ms
// first-frame timeout that shows the hidden window empty with a telling title.

#include <gtk/gtk.h>

namespace host {

// The start-up phase, read by the stall thread.
void setStartupPhase(const char* phase);
const char* startupPhase();

// Marks the main loop as reached from its first idle iteration.
void addMainLoopReachedIdle();
bool mainLoopReached();

// Starts the detached stall thread "bl-startup-stall". sleepMs is 250 except in tests.
void startStallThread(unsigned sleepMs = 250, unsigned sleeps = 48);

// What the window of the start-up record needs of the watchdogs.
struct Startup {
  GtkWindow* window = nullptr;
  GtkHeaderBar* headerBar = nullptr;  // none when the window manager draws the title
  guint firstFrameTimeout = 0;
  bool shown = false;
};

void setStartupTitle(Startup* s, const char* title);
// The engine painted its first frame.
void onFirstFrame(Startup* s);
// Arms the first-frame timeout (4000 ms) and keeps its id in the record.
void armFirstFrameTimeout(Startup* s, guint ms = 4000);

}  // namespace host
