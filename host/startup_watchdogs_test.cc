// The start-up watchdogs: their exact texts and when they fire, on a clock the
// tests move (the stall thread) or with shortened timeouts (the first frame).
#include "host/startup_watchdogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/async/run_until.h"
#include "host/generated_plugin_registrant.h"
#include "testing/x11/private_display.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_warnings;

GLogWriterOutput capture(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
  if (level & G_LOG_LEVEL_WARNING) {
    for (gsize i = 0; i < n; ++i) {
      if (g_strcmp0(fields[i].key, "MESSAGE") == 0) {
        std::lock_guard lock(g_mutex);
        g_warnings.emplace_back(static_cast<const char*>(fields[i].value));
      }
    }
  }
  return G_LOG_WRITER_HANDLED;
}

std::vector<std::string> warnings() {
  std::lock_guard lock(g_mutex);
  return g_warnings;
}

// Time for the stall thread and the blocking plug-in, moved by the test;
// sleepers() tells the test when both wait on it.
class ManualClock final : public host::StallClock {
 public:
  void sleepMs(unsigned ms) override {
    std::unique_lock lock(_mutex);
    auto waiting = _wakeAt.insert(_now + ms);
    _changed.wait(lock, [&] { return _now >= *waiting; });
    _wakeAt.erase(waiting);
  }
  void advance(unsigned ms) {
    std::lock_guard lock(_mutex);
    _now += ms;
    _changed.notify_all();
  }
  // Threads asleep and not yet due (a woken one counts again once it sleeps again).
  int sleepers() {
    std::lock_guard lock(_mutex);
    return int(std::distance(_wakeAt.upper_bound(_now), _wakeAt.end()));
  }
  std::uint64_t now() {
    std::lock_guard lock(_mutex);
    return _now;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::uint64_t _now = 0;
  std::multiset<std::uint64_t> _wakeAt;
};

// The stall thread is detached, so its clock lives as long as the process.
ManualClock& manualClock() {
  static ManualClock* clock = new ManualClock();
  return *clock;
}

std::atomic<std::uint64_t> g_warnedAt{0};

// A plug-in whose registration blocks the main thread for 13 s.
void registerBlockingPlugin(BlPluginRegistrar*) { manualClock().sleepMs(13'000); }

TEST(StartupWatchdogs, APluginBlockingRegistration13sGivesTheStallWarningNamingThePhase) {
  testing_support::PrivateDisplay display({.windowManager = false});
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  g_log_set_writer_func(
      [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
        if (level & G_LOG_LEVEL_WARNING) g_warnedAt = manualClock().now();
        return capture(level, fields, n, data);
      },
      nullptr, nullptr);
  BlProject* project = bl_project_new();
  BlView* view = bl_view_new(project);
  g_object_ref_sink(view);

  // What activation does: the phase, the stall thread, then the plug-ins on this thread.
  host::setStartupPhase("registering plugins");
  host::startStallThread(manualClock());
  std::atomic<bool> registered{false};
  std::thread time([&] {
    // Time moves only while both the stall thread and the plug-in sleep (the
    // plug-in alone once the stall thread has spoken), so each sees every step.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!registered && std::chrono::steady_clock::now() < giveUp) {
      if (manualClock().sleepers() >= (warnings().empty() ? 2 : 1)) {
        manualClock().advance(250);
      } else {
        std::this_thread::yield();
      }
    }
    if (!registered) manualClock().advance(60'000);  // a stuck test ends instead of hanging
  });
  registerPlugins(view, {{"blocking_test", registerBlockingPlugin}});
  registered = true;
  time.join();

  EXPECT_EQ(manualClock().now(), 13'000u);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(g_warnedAt.load(), 12'000u);
  EXPECT_EQ(warnings()[0],
            "startup has been stuck in \"registering plugins\" for 12000 ms and the main loop has never run.\n"
            "  No window will appear and the frame watchdog cannot fire — it is a main-loop timeout, and the main "
            "loop is what is blocked.\n"
            "  This is a plugin blocking during registration, not a rendering fault, so BL_SOFTWARE_RENDER=1 will "
            "NOT help.\n"
            "  Please report this line. See docs/BUILD-LINUX.md §0.6.");
  g_object_unref(view);
  g_object_unref(project);
}

TEST(StartupWatchdogs, FirstFrameTimeoutShowsTheWindowWithTheStalledTitleThenALateFrameRestoresIt) {
  testing_support::PrivateDisplay display({.windowManager = false});
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  g_log_set_writer_func(capture, nullptr, nullptr);
  host::Startup s{GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)), nullptr, 0, false};
  host::addMainLoopReachedIdle();
  host::armFirstFrameTimeout(&s, 30);
  ASSERT_TRUE(base::runUntil([&] { return s.shown; }, 5000));
  EXPECT_TRUE(host::mainLoopReached());
  EXPECT_STREQ(gtk_window_get_title(s.window), "brisaluneapp — no picture: relaunch with BL_SOFTWARE_RENDER=1");
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0],
            "no uiengine frame after 4000 ms. The window is being shown empty rather than not at all.\n"
            "  This is what a GL context the embedder could not create looks like — the renderer logs one warning "
            "above this and then never draws.\n"
            "  Try a software rasteriser:  BL_SOFTWARE_RENDER=1 brisaluneapp\n"
            "  On a Wayland session, also try:  GDK_BACKEND=x11 brisaluneapp\n"
            "  See docs/BUILD-LINUX.md §0.5.");
  host::onFirstFrame(&s);
  EXPECT_STREQ(gtk_window_get_title(s.window), "brisaluneapp");
  EXPECT_EQ(s.firstFrameTimeout, 0u);
  gtk_widget_destroy(GTK_WIDGET(s.window));
}

TEST(StartupWatchdogs, AnEarlyFirstFrameCancelsTheTimeout) {
  testing_support::PrivateDisplay display({.windowManager = false});
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  g_log_set_writer_func(capture, nullptr, nullptr);
  host::Startup s{GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)), nullptr, 0, false};
  host::armFirstFrameTimeout(&s, 4000);
  host::onFirstFrame(&s);
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.firstFrameTimeout, 0u);
  base::drainLoop();
  EXPECT_TRUE(warnings().empty());
  gtk_widget_destroy(GTK_WIDGET(s.window));
}

}  // namespace
