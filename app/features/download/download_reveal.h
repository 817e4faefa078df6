#pragma once
// Shows a download in the file manager: the folder that holds the finished
// file (or its part file while it downloads) opens through "xdg-open", started
// detached with the folder as its only argument, never through a shell.
//
//   co_await revealDownload(task.folder + "/" + *task.fileName);

#include <functional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

struct RevealTarget {
  std::string path;  // empty: nothing to show
  bool isFile = false;
};

RevealTarget revealTarget(const std::string& path);
// Whether the file manager was started: false when neither the file nor its folder is there, or
// the opener could not start.
base::Task<bool> revealDownload(std::string path);
std::string revealLabel();

struct DownloadReveal {
  using Opener = std::function<bool(std::vector<std::string> argv)>;
  // Starts a program detached from the app with this argument vector, answering whether it started;
  // tests put a recorder in its place (an empty one restores the real one).
  static void setOpenerForTest(Opener opener);
};

}  // namespace bl
