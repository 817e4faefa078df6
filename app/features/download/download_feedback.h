#pragma once
// One small toast at the bottom of the window about downloads: started (or
// waiting for Wi-Fi), finished, already downloading, already here. Events
// within 3.5 s of each other are counted into one toast ("3 downloads
// started"); a click on it opens the Downloads screen. It lives in the root
// overlay above every screen, and stays silent while a Downloads screen is in
// front, which shows the same news. None of the calls waits or fails.

#include <string>

#include "base/observe/slot.h"
#include "ui/navigation/navigator.h"

namespace bl {

class DownloadFeedback {
 public:
  static constexpr std::int64_t kResetMs = 3'500;
  static constexpr std::int64_t kShownMs = 3'000;
  static constexpr std::int64_t kInMs = 220;
  static constexpr std::int64_t kOutMs = 160;

  static void started(const std::string& fileName, bool waitingForWifi);
  static void finished(const std::string& detail);
  static void alreadyDownloading(const std::string& fileName);
  static void alreadyHere(const std::string& fileName);

  // The app's root navigator, whose overlay holds the toast; none before it exists.
  static inline base::Slot<ui::NavigatorState*()> rootOverlay{"DownloadFeedback.rootOverlay"};
  // How many Downloads screens are in front (0 while that screen does not exist).
  static inline base::Slot<int()> downloadsInFront{"DownloadFeedback.downloadsInFront"};

  static void resetForTest();
};

}  // namespace bl
