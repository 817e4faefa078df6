#pragma once
// Opening outside addresses with fallbacks that end in copying the address,
// and where support is reached.

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace bl {

enum class LinkOutcome { opened, copied, failed };

enum class LaunchMode { externalApplication, inAppBrowserView };

// The platform's link opener and clipboard, installed by whoever owns them.
class LinkPlatform {
 public:
  virtual ~LinkPlatform() = default;
  // True when an app or the browser took the address; may throw.
  virtual base::Task<bool> launch(std::string url, LaunchMode mode) = 0;
  virtual bool supportsMode(LaunchMode mode) = 0;
  // True when the text is on the clipboard; may throw.
  virtual base::Task<bool> copy(std::string text) = 0;

  static void install(LinkPlatform* platform);  // not owned; nullptr: none
  static LinkPlatform* installed();
};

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
