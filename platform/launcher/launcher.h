#pragma once
// Opening outside things: an address in the app the desktop has for its
// scheme (the system browser for "https"), a file or folder with "xdg-open".
// Always an argument vector, never a shell. Answers whether it launched.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace platform {

enum class LaunchMode { externalApplication, inAppBrowserView };

class __attribute__((visibility("default"))) Launcher {
 public:
  // The URL launcher plug-in registers the desktop launcher under this id.
  static constexpr std::string_view kPluginInterface = "bl.launcher";

  virtual ~Launcher() = default;

  // The desktop has no in-app browser view.
  virtual bool supportsMode(LaunchMode mode) const = 0;
  // False for text that is not an absolute address with a scheme, for a mode
  // that is not supported, and when no app took the address.
  virtual base::Task<bool> openUrl(std::string url, LaunchMode mode = LaunchMode::externalApplication) = 0;
  // False for a path that does not exist and when the opener failed.
  virtual base::Task<bool> openPath(std::filesystem::path path) = 0;

  // The installed launcher: a test's, else the plug-in's, else the desktop one.
  static Launcher& instance();
  // Installs a launcher; nullptr restores the desktop one. The caller keeps ownership.
  static void install(Launcher* launcher);
};

inline Launcher& launcher() { return Launcher::instance(); }

// Addresses go to GIO's default handler of their scheme. Paths go to the opener
// program (xdg-open): launched means it exited with status 0, or was still
// running after openerWaitMs (some openers stay in front of the app they start).
class DesktopLauncher final : public Launcher {
 public:
  explicit DesktopLauncher(std::string opener = "xdg-open", std::int64_t openerWaitMs = 10'000)
      : _opener(std::move(opener)), _openerWaitMs(openerWaitMs) {}

  bool supportsMode(LaunchMode mode) const override { return mode == LaunchMode::externalApplication; }
  base::Task<bool> openUrl(std::string url, LaunchMode mode = LaunchMode::externalApplication) override;
  base::Task<bool> openPath(std::filesystem::path path) override;

 private:
  std::string _opener;
  std::int64_t _openerWaitMs;
};

}  // namespace platform
