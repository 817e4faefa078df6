// The host's window under a real X server with a window manager.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/async/run_until.h"
#include "host/my_application.h"
#include "host/startup_watchdogs.h"
#include "testing/x11/private_display.h"
#include "ui/channels/method_channel.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test drives the real application on a display of its own. SetUp points the configuration
// folder at an empty temporary one, writeIni may put a geometry file there, start() activates and
// shows the window, and closeWindow makes the host save. Tests then compare the window or the file
// with what they expect.
class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb or openbox did not start";
    // The process id keeps test processes that run side by side out of each other's folder.
    config = std::filesystem::temp_directory_path() / ("bl-host-" + std::to_string(getpid()));
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    // GLib reads this once per process; each test case runs in its own process.
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ini = (config / "brisalune" / "window.ini").string();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, or in a test that never reached
    // start(), and app is still null then.
    if (app) g_object_unref(app);
    std::filesystem::remove_all(config);
  }

  // Must come before start(): the host reads the file once, while it activates.
  void writeIni(const std::string& text) {
    std::filesystem::create_directories(config / "brisalune");
    std::ofstream(ini) << text;
  }

  // Activates the application and shows its window as the first frame would.
  GtkWindow* start() {
    app = my_application_new();
    // There is no g_application_run here, so registration is done by hand. It runs the startup
    // handler, which installs the SIGTERM and SIGHUP sources the exit tests depend on.
    EXPECT_TRUE(g_application_register(G_APPLICATION(app), nullptr, nullptr));
    g_application_activate(G_APPLICATION(app));
    GList* windows = gtk_application_get_windows(GTK_APPLICATION(app));
    EXPECT_NE(windows, nullptr);
    auto* window = GTK_WINDOW(windows->data);
    // The window owns this record and deletes it when it is destroyed, so the pointer must not be
    // used after the window closes.
    auto* startup = static_cast<host::Startup*>(g_object_get_data(G_OBJECT(window), "brisalune-startup"));
    host::onFirstFrame(startup);
    EXPECT_TRUE(base::runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }, 5000));
    settle();
    return window;
  }

  // Lets the window manager's first configure events arrive after mapping.
  void settle() {
    // The condition never holds, so the loop runs for the whole 200 ms.
    base::runUntil([] { return false; }, 200);
  }

  bool sizeIs(GtkWindow* w, int width, int height) {
    // A resize goes through the window manager and comes back as an event, so the size is polled
    // while the loop runs.
    return base::runUntil(
        [&] {
          int a = 0, b = 0;
          gtk_window_get_size(w, &a, &b);
          return a == width && b == height;
        },
        3000);
  }

  // Closes the window and waits until it is gone.
  void closeWindow(GtkWindow* w) {
    // This only queues a delete event. The handler that saves the geometry runs from the loop
    // before the window is destroyed, so the file can be read once the window list is empty.
    gtk_window_close(w);
    EXPECT_TRUE(base::runUntil([&] { return gtk_application_get_windows(GTK_APPLICATION(app)) == nullptr; }, 3000));
  }

  bool maximized(GtkWindow* w) { return gtk_window_is_maximized(w); }

  // Built before SetUp runs and destroyed after TearDown, so the display outlasts the application
  // that draws on it.
  testing_support::PrivateDisplay display{{.width = 1920, .height = 1080}};
  std::filesystem::path config;
  std::string ini;
  MyApplication* app = nullptr;
};

TEST_F(HostWindow, NoFileOpensAt1280x720) {
  GtkWindow* w = start();
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
}

// A FIFO with no writer in the file's place is taken as damaged, not waited on.
TEST_F(HostWindow, FifoInPlaceOfTheFileOpensAt1280x720) {
  std::filesystem::create_directories(config / "brisalune");
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  GtkWindow* w = start();
  EXPECT_TRUE(sizeIs(w, 1280, 720));
}

TEST_F(HostWindow, TooNarrowFileIgnoredWhole) {
  // The height and maximized=true are usable by themselves; the checks below show that the bad
  // width discards them too.
  writeIni("[window]\nwidth=639\nheight=700\nx=10\ny=10\nmaximized=true\n");
  GtkWindow* w = start();
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(maximized(w));
}

TEST_F(HostWindow, RectangleOnNoMonitorIsClampedNotMoved) {
  // The only monitor is 1920 x 1080: the width is too large for it, the height fits and must
  // survive, and the position lies outside it.
  writeIni("[window]\nwidth=2500\nheight=900\nx=6000\ny=6000\nmaximized=false\n");
  GtkWindow* w = start();
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(w, &width, &height);
  gtk_window_get_position(w, &x, &y);
  EXPECT_LE(width, 1920);
  EXPECT_EQ(height, 900);
  EXPECT_LT(x, 1920);  // left where the window manager put it, on screen
  EXPECT_LT(y, 1080);
}

TEST_F(HostWindow, MaximizedIsRestored) {
  writeIni("[window]\nwidth=1000\nheight=700\nx=50\ny=60\nmaximized=true\n");
  GtkWindow* w = start();
  EXPECT_TRUE(base::runUntil([&] { return maximized(w); }, 3000));
}

TEST_F(HostWindow, ClosingWritesTheFileInAPrivateFolder) {
  GtkWindow* w = start();
  gtk_window_resize(w, 1100, 650);
  // Closing saves the size GTK reports at that moment, so the resize has to have arrived first.
  ASSERT_TRUE(sizeIs(w, 1100, 650));
  closeWindow(w);
  ASSERT_TRUE(std::filesystem::exists(ini));
  GStatBuf st;
  ASSERT_EQ(g_stat((config / "brisalune").c_str(), &st), 0);
  // SetUp leaves this folder out and the test never calls writeIni, so the mode is the one the
  // host gave it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string text = readFile(ini);
  EXPECT_NE(text.find("width=1100"), std::string::npos) << text;
  EXPECT_NE(text.find("height=650"), std::string::npos) << text;
  EXPECT_NE(text.find("maximized=false"), std::string::npos) << text;
}

// The session's end sends SIGTERM or SIGHUP: the window closes as its close button does, so
// what runs at close runs then too (the geometry written here; the logic's close tasks).
class HostExitRequest : public HostWindow, public ::testing::WithParamInterface<int> {};

TEST_P(HostExitRequest, ClosesTheWindowAsItsCloseButtonDoes) {
  GtkWindow* w = start();
  gtk_window_resize(w, 1100, 650);
  ASSERT_TRUE(sizeIs(w, 1100, 650));
  // The signal sources from start() have replaced the default action, which would end the test
  // process. The handler itself runs later, from the loop below.
  raise(GetParam());
  EXPECT_TRUE(base::runUntil([&] { return gtk_application_get_windows(GTK_APPLICATION(app)) == nullptr; }, 3000));
  EXPECT_NE(readFile(ini).find("width=1100"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, HostExitRequest, ::testing::Values(SIGTERM, SIGHUP));

TEST_F(HostWindow, ClosingWhileFullscreenLeavesTheFileAsItWas) {
  const std::string before = "[window]\nwidth=1000\nheight=700\nx=50\ny=60\nmaximized=false\n";
  writeIni(before);
  GtkWindow* w = start();
  gtk_window_fullscreen(w);
  // The save is skipped by looking at the window's state, which changes only when the window
  // manager answers. Closing sooner would look like an ordinary close and overwrite the file.
  ASSERT_TRUE(base::runUntil(
      [&] { return gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(w))) & GDK_WINDOW_STATE_FULLSCREEN; }, 3000));
  closeWindow(w);
  EXPECT_EQ(readFile(ini), before);
}

TEST_F(HostWindow, ClosingAtPictureInPictureSizeLeavesTheFileAsItWas) {
  const std::string before = "[window]\nwidth=1000\nheight=700\nx=50\ny=60\nmaximized=false\n";
  writeIni(before);
  GtkWindow* w = start();
  ui::MethodChannel logicWindow(ui::Messenger::instance().logic(), "brisalune/window");
  auto entered = logicWindow.invokeMethod("enterPip");
  base::runUntil(entered);
  // pipPlacement gives this size for any work area of at least 528 x 318: 528 - 48 = 480 and 318 -
  // 48 = 270.
  ASSERT_TRUE(sizeIs(w, 480, 270));
  closeWindow(w);
  EXPECT_EQ(readFile(ini), before);
}

}  // namespace
