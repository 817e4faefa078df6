#pragma once
// The download engine's notices to the viewer. Stand-in until the download
// feedback lands: each notice goes to the debug log.

#include <string>

#include "base/log/log.h"

namespace bl {

class DownloadFeedback {
 public:
  static void alreadyHere(const std::string& fileName) { base::debugLog("download", "already here: " + fileName); }
  static void alreadyDownloading(const std::string& fileName) {
    base::debugLog("download", "already downloading: " + fileName);
  }
  static void started(const std::string& fileName, bool waitingForWifi) {
    base::debugLog("download", "started: " + fileName + (waitingForWifi ? " (waits for Wi-Fi)" : ""));
  }
  static void finished(const std::string& fileName) { base::debugLog("download", "finished: " + fileName); }
};

}  // namespace bl
