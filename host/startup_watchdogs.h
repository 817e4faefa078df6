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

// What the stall thread sleeps on. It must outlive the thread (the real one
// lives as long as the process); tests give one whose time they move.
class StallClock {
 public:
  virtual ~StallClock() = default;
  // Blocks the calling thread for ms milliseconds of this clock's time.
  virtual void sleepMs(unsigned ms) = 0;
  static StallClock& real();
};

constexpr unsigned kStallSleepMs = 250;
constexpr unsigned kStallSleeps = 48;

// Starts the detached stall thread "bl-startup-stall": 48 sleeps of 250 ms.
void startStallThread(StallClock& clock = StallClock::real());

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
