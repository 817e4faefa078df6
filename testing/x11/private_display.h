#pragma once
// A private X display for tests that need a window manager of their own:
// starts Xvfb on a free display number and, when asked, openbox on it, and
// points DISPLAY at it. Everything is stopped when the object goes, and a display GTK opened on
// it is closed first, so the next case of the process can open its own.

#include <string>

namespace testing_support {

class PrivateDisplay {
 public:
  struct Options {
    int width = 1920;
    int height = 1080;
    bool windowManager = true;
  };
  PrivateDisplay() : PrivateDisplay(Options{}) {}
  explicit PrivateDisplay(Options options);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ok() const { return _xvfb > 0; }
  const std::string& name() const { return _name; }  // ":N"

 private:
  void start(const Options& o);
  bool startWindowManager();
  void stopAll();
  int _xvfb = -1;
  int _wm = -1;
  int _displayFd = -1;  // the read end of the server's -displayfd pipe
  std::string _name;
  std::string _previous;
  bool _hadPrevious = false;
};

}  // namespace testing_support
