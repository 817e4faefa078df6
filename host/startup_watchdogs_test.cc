// The start-up watchdogs: their exact texts and when they fire. The waits are
// shortened through the functions' parameters; the texts keep their constants.
#include "host/startup_watchdogs.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/async/run_until.h"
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

TEST(StartupWatchdogs, StallWarningNamesThePhaseWhenTheLoopNeverRan) {
  g_log_set_writer_func(capture, nullptr, nullptr);
  host::setStartupPhase("registering plugins");
  host::startStallThread(5, 4);
  // The main loop is not run here: the thread must speak by itself.
  for (int i = 0; i < 400 && warnings().empty(); ++i) g_usleep(5000);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0],
            "startup has been stuck in \"registering plugins\" for 12000 ms and the main loop has never run.\n"
            "  No window will appear and the frame watchdog cannot fire — it is a main-loop timeout, and the main "
            "loop is what is blocked.\n"
            "  This is a plugin blocking during registration, not a rendering fault, so BL_SOFTWARE_RENDER=1 will "
            "NOT help.\n"
            "  Please report this line. See docs/BUILD-LINUX.md §0.6.");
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
