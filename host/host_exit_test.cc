// The program closed in its first moments: the window goes while the start-up's work (the text
// warm-up, the first replies and pictures) still runs, and the process must end cleanly, without
// a worker meeting the libraries' exit handlers. Under the sanitizers a finding fails the exit.
// Before Xlib, whose None macro would rename one of its types.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/x11/private_display.h"

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The viewable window whose _NET_WM_PID is pid, below w.
Window windowOf(Display* d, Window w, pid_t pid) {
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data) {
    const bool ours = n == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    XFree(data);
    XWindowAttributes a;
    if (ours && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == None; ++i) found = windowOf(d, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

// What the window manager sends when the viewer closes the window.
void askToClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Start {
  bool shown = false;
  bool ended = false;
  int status = 0;
  std::string log;
};

// Starts the program in a home of its own, closes its window closeAfterMs after it shows, and
// waits for the process to end.
Start startAndClose(Display* d, const std::filesystem::path& home, int closeAfterMs) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::filesystem::path log = home / "log.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    // The service calls stay on this machine (nothing answers there).
    setenv("BL_SERVICE_ORIGIN", "http://127.0.0.1:9", 1);
    setenv("BL_CDN_ORIGIN", "http://127.0.0.1:9", 1);
    if (FILE* out = freopen(log.c_str(), "w", stderr)) dup2(fileno(out), STDOUT_FILENO);
    execl(BL_APP_BIN, BL_APP_BIN, nullptr);
    _exit(127);
  }
  Start run;
  const gint64 start = g_get_monotonic_time();
  Window w = None;
  while (w == None && g_get_monotonic_time() - start < 60'000'000) {
    XSync(d, False);
    w = windowOf(d, DefaultRootWindow(d), pid);
    if (w == None) g_usleep(5000);
    if (waitpid(pid, &run.status, WNOHANG) == pid) {
      run.ended = true;
      break;
    }
  }
  run.shown = w != None;
  if (run.shown) {
    g_usleep(static_cast<gulong>(closeAfterMs) * 1000);
    askToClose(d, w);
  }
  const gint64 closed = g_get_monotonic_time();
  while (!run.ended && g_get_monotonic_time() - closed < 60'000'000) {
    if (waitpid(pid, &run.status, WNOHANG) == pid) {
      run.ended = true;
    } else {
      g_usleep(5000);
    }
  }
  if (!run.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  run.log = readFile(log);
  return run;
}

TEST(HostExit, ClosingTheWindowDuringTheWarmUpEndsTheProcessCleanly) {
  testing_support::PrivateDisplay display{{.width = 1920, .height = 1080}};
  ASSERT_TRUE(display.ok()) << "Xvfb or openbox did not start";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XSetErrorHandler(ignoreXErrors);
  const auto home = std::filesystem::temp_directory_path() / ("bl-host-exit-" + std::to_string(getpid()));
  for (int i = 0; i < 50; ++i) {
    // From the first frame to well inside the warm-up.
    const int closeAfterMs = (i % 5) * 60;
    const Start run = startAndClose(d, home, closeAfterMs);
    ASSERT_TRUE(run.shown) << "start " << i << " showed no window:\n" << run.log;
    ASSERT_TRUE(run.ended) << "start " << i << " did not end after its window closed:\n" << run.log;
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << "start " << i << " (closed after " << closeAfterMs << " ms) ended with "
        << (WIFSIGNALED(run.status) ? "signal " + std::to_string(WTERMSIG(run.status))
                                    : "status " + std::to_string(WEXITSTATUS(run.status)))
        << ":\n"
        << run.log;
    EXPECT_EQ(run.log.find("Sanitizer"), std::string::npos) << run.log;
  }
  std::filesystem::remove_all(home);
  XCloseDisplay(d);
}

}  // namespace
