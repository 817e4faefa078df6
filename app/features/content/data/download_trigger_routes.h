#pragma once
// Which routes a file row's download button offers, and what its failures say.
// The button hands these to the download choice, which runs a single route at
// once or lets the viewer pick.

#include <exception>
#include <optional>
#include <string>

#include "features/content/data/download_file.h"

namespace bl {

struct FileRoutes {
  enum class InApp { none, start, premiumOffer };
  InApp inApp = InApp::none;  // needs the file's Telegram post
  bool copyLink = false;      // claims the address for an outside download manager
  std::optional<std::string> telegramLink;
  bool locked = false;  // a post the viewer may not take in the app yet
};

// entitled: the viewer may download at full speed (never under the Telegram way).
FileRoutes fileRoutes(const DownloadFile& file, bool entitled);

// The detail under "Could not prepare that link".
std::string copyLinkFailureDetail(std::exception_ptr failure);
// The detail under "Could not download".
std::string startFailureDetail(const std::optional<std::string>& message);

}  // namespace bl
