#include "testing/x11/private_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

namespace {
// Waits (bounded) until a client can connect and, with a window manager, until
// it has taken the root window's substructure redirect.
// GTK keeps the display it opened for the whole process. Closed while its server still runs, a
// later case of the same process opens the display of its own server instead of meeting a dead
// connection (which GDK ends the process for).
void closeGdkDisplaysOn(const std::string& name) {
  GSList* displays = gdk_display_manager_list_displays(gdk_display_manager_get());
  for (GSList* l = displays; l; l = l->next) {
    auto* display = GDK_DISPLAY(l->data);
    const std::string shown = gdk_display_get_name(display);
    if (shown == name || shown.starts_with(name + ".")) gdk_display_close(display);
  }
  g_slist_free(displays);
}

bool waitForServer(const std::string& name, bool wantWm) {
  for (int i = 0; i < 200; ++i) {
    Display* d = XOpenDisplay(name.c_str());
    if (d) {
      bool ready = true;
      if (wantWm) {
        Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
        ready = check != None;
        if (ready) {
          Atom type;
          int format;
          unsigned long n = 0, after;
          unsigned char* data = nullptr;
          ready = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n,
                                     &after, &data) == Success &&
                  n > 0;
          if (data) XFree(data);
        }
      }
      XCloseDisplay(d);
      if (ready) return true;
    }
    usleep(25'000);  // polling a child process start-up, not test time
  }
  return false;
}
}  // namespace

PrivateDisplay::PrivateDisplay(Options o) {
  // Servers started at the same moment by parallel tests can race for a display
  // number; a failed start is tried again.
  for (int attempt = 0; attempt < 4 && !ok(); ++attempt) start(o);
}

void PrivateDisplay::start(const Options& o) {
  // Parallel test processes pick display numbers one at a time: servers that
  // start at the same moment can otherwise end up on one number.
  int lock = open("/tmp/bl-private-display.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (lock >= 0) flock(lock, LOCK_EX);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) flock(fd, LOCK_UN), close(fd);
    }
  } unlock{lock};
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the server gets the write end
  const std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  _xvfb = fork();
  if (_xvfb == 0) {
    close(fds[0]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  // Kept open while the server runs: Xvfb may write to it again, and a closed pipe is fatal to it.
  _displayFd = fds[0];
  if (n <= 0) {
    stopAll();
    return;
  }
  _name = ":" + std::string(buf, buf + n - (buf[n - 1] == '\n' ? 1 : 0));
  if (const char* prev = getenv("DISPLAY"); prev && !_hadPrevious) {
    _previous = prev;
    _hadPrevious = true;
  }
  setenv("DISPLAY", _name.c_str(), 1);
  if (!waitForServer(_name, false) || (o.windowManager && !startWindowManager())) stopAll();
}

bool PrivateDisplay::startWindowManager() {
  _wm = fork();
  if (_wm == 0) {
    execlp("openbox", "openbox", "--sm-disable", nullptr);
    _exit(127);
  }
  return waitForServer(_name, true);
}

void PrivateDisplay::stopAll() {
  if (_wm > 0) kill(_wm, SIGTERM), waitpid(_wm, nullptr, 0);
  if (_xvfb > 0) kill(_xvfb, SIGTERM), waitpid(_xvfb, nullptr, 0);
  if (_displayFd >= 0) close(_displayFd);
  _wm = _xvfb = _displayFd = -1;
}

PrivateDisplay::~PrivateDisplay() {
  if (ok()) closeGdkDisplaysOn(_name);
  stopAll();
  if (_hadPrevious) {
    setenv("DISPLAY", _previous.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace testing_support
