#pragma once
// Opening outside addresses with fallbacks that end in copying the address,
// and where support is reached. Addresses go to the platform's launcher, the
// copy to its clipboard.

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "platform/launcher/launcher.h"

namespace bl {

enum class LinkOutcome { opened, copied, failed };

using LaunchMode = platform::LaunchMode;

// Where outcomes are told: a snack-bar messenger that may have gone away.
class LinkMessenger {
 public:
  virtual ~LinkMessenger() = default;
  virtual bool shown() = 0;
  virtual void showError(const std::string& title, const std::string& detail) = 0;
};

// "https" or "tg" addresses only.
bool isLaunchableUrl(std::optional<std::string_view> url);
// Telegram's link hosts, with or without "www.".
bool isTelegramUrl(std::string_view url);

struct OpenLinkOptions {
  LaunchMode mode = LaunchMode::externalApplication;
  bool allowCopy = true;
};
base::Task<LinkOutcome> openLink(std::string url, OpenLinkOptions options = {});

struct SayOptions {
  bool telegram = false;
};
void sayCouldNotOpen(LinkOutcome outcome, LinkMessenger* messenger, const std::string& label, SayOptions options = {});

// openLink, then tells the viewer when the address could not be opened.
base::Task<LinkOutcome> openLinkOrSay(LinkMessenger* messenger, std::string url, std::string label,
                                      OpenLinkOptions options = {});

class SupportChannel {
 public:
  // The site's support page for this app.
  static std::string url();
  // Support is offered everywhere but on the TV surface, so always here.
  static bool offeredHere() { return true; }
  // Checks an address and keeps nothing.
  static void remember(std::string_view url);
};

}  // namespace bl
