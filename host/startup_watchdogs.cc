/*
 * Reports a start that hangs in one of two ways. If the main loop never runs, only a separate
 * thread can say so; it polls a flag that the loop's first idle callback sets and names the
 * current phase. If the loop runs but no frame comes, a timeout on the loop shows the window with
 * a telling title. A late frame still restores the normal title.
 */
#include "host/startup_watchdogs.h"

#include <atomic>

namespace host {

namespace {
// Only the pointer is stored and the stall thread may read it at any time, so phases must be
// string literals or live as long as the process.
std::atomic<const char*> g_phase{"starting up"};
std::atomic<int> g_mainLoopReached{0};

constexpr const char* kTitle = "brisaluneapp";
constexpr const char* kStalledTitle = "brisaluneapp — no picture: relaunch with BL_SOFTWARE_RENDER=1";

class RealStallClock final : public StallClock {
 public:
  void sleepMs(unsigned ms) override { g_usleep(gulong(ms) * 1000); }
};

gpointer stallThread(gpointer data) {
  StallClock& clock = *static_cast<StallClock*>(data);
  if (mainLoopReached()) return nullptr;
  // Sleeping in short steps lets the thread end soon after the loop starts; the warning comes only
  // after all 48 x 250 = 12000 ms.
  for (unsigned i = 0; i < kStallSleeps; ++i) {
    clock.sleepMs(kStallSleepMs);
    if (mainLoopReached()) return nullptr;
  }
  g_warning(
      "startup has been stuck in \"%s\" for %u ms and the main loop has never run.\n"
      "  No window will appear and the frame watchdog cannot fire — it is a main-loop timeout, and the main loop "
      "is what is blocked.\n"
      "  This is a plugin blocking during registration, not a rendering fault, so BL_SOFTWARE_RENDER=1 will NOT "
      "help.\n"
      "  Please report this line. See docs/BUILD-LINUX.md §0.6.",
      startupPhase(), kStallSleeps * kStallSleepMs);
  return nullptr;
}

// The first frame and the timeout both end here, in either order, and the window is shown once.
void showOnce(Startup* s) {
  if (s->shown) return;
  s->shown = true;
  gtk_widget_show(GTK_WIDGET(s->window));
}
}  // namespace

void setStartupPhase(const char* phase) { g_phase.exchange(phase); }
const char* startupPhase() { return g_phase.load(); }

void addMainLoopReachedIdle() {
  g_idle_add(
      [](gpointer) -> gboolean {
        g_mainLoopReached.store(1);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}
bool mainLoopReached() { return g_mainLoopReached.load() != 0; }

StallClock& StallClock::real() {
  // Never deleted, because the detached thread may still be sleeping on it while the process
  // exits.
  static RealStallClock* clock = new RealStallClock();
  return *clock;
}

void startStallThread(StallClock& clock) {
  GError* err = nullptr;
  GThread* t = g_thread_try_new("bl-startup-stall", stallThread, &clock, &err);
  if (t) {
    // Drops only the handle; the thread runs on and frees itself when it ends.
    g_thread_unref(t);
  } else {
    g_clear_error(&err);  // start-up goes on without it
  }
}

void setStartupTitle(Startup* s, const char* title) {
  if (s->headerBar) {
    gtk_header_bar_set_title(s->headerBar, title);
  } else {
    gtk_window_set_title(s->window, title);
  }
}

void onFirstFrame(Startup* s) {
  setStartupTitle(s, kTitle);
  if (s->firstFrameTimeout) {
    g_source_remove(s->firstFrameTimeout);
    // The window's cleanup removes any id still in the record, so a removed one must not stay
    // there.
    s->firstFrameTimeout = 0;
  }
  showOnce(s);
}

void armFirstFrameTimeout(Startup* s, guint ms) {
  s->firstFrameTimeout = g_timeout_add(
      ms,
      [](gpointer data) -> gboolean {
        auto* st = static_cast<Startup*>(data);
        // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; a late
        // onFirstFrame would otherwise remove a source that is gone.
        st->firstFrameTimeout = 0;
        g_warning(
            "no uiengine frame after %u ms. The window is being shown empty rather than not at all.\n"
            "  This is what a GL context the embedder could not create looks like — the renderer logs one warning "
            "above this and then never draws.\n"
            "  Try a software rasteriser:  BL_SOFTWARE_RENDER=1 brisaluneapp\n"
            "  On a Wayland session, also try:  GDK_BACKEND=x11 brisaluneapp\n"
            "  See docs/BUILD-LINUX.md §0.5.",
            4000u);
        setStartupTitle(st, kStalledTitle);
        showOnce(st);
        return G_SOURCE_REMOVE;
      },
      s);
}

}  // namespace host
