#pragma once
// The secure key store: secrets by key in the desktop keyring, asynchronous on
// the GLib loop. The keyring plug-in (platform/plugins/keyring) registers the
// Secret Service implementation; the logic finds it by interface:
//
//   if (auto ring = platform::findKeyring()) {
//     auto text = co_await ring->read("session_cookies_v2");  // nullopt: no entry
//     co_await ring->write("session_cookies_v2", json);
//   }
//
// Failures (no keyring service, a locked keyring the user would not unlock,
// D-Bus errors) throw KeyringError; an absent entry is not a failure.
// Calls run one after another in the order they were made.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ui/embed/plugin_registry.h"

namespace platform {

// Default visibility: thrown inside the plug-in library, caught in the logic.
class __attribute__((visibility("default"))) KeyringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class __attribute__((visibility("default"))) Keyring {
 public:
  static constexpr std::string_view kPluginInterface = "bl.keyring";

  virtual ~Keyring() = default;
  virtual base::Task<std::optional<std::string>> read(std::string key) = 0;
  // Creates or replaces the entry.
  virtual base::Task<void> write(std::string key, std::string value) = 0;
  // Deleting an entry that does not exist succeeds.
  virtual base::Task<void> remove(std::string key) = 0;
};

// The registered keyring; nullptr when the plug-in is absent.
inline std::shared_ptr<Keyring> findKeyring() { return ui::PluginRegistry::instance().find<Keyring>(); }

}  // namespace platform
