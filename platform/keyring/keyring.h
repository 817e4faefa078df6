#pragma once
// The secure key store: secrets by key in the desktop keyring (the Secret
// Service, through libsecret), asynchronous on the GLib loop.
//
//   auto text = co_await platform::keyring().read("session_cookies_v2");  // nullopt: no entry
//   co_await platform::keyring().write("session_cookies_v2", json);
//
// Failures (no keyring service, a locked keyring the user would not unlock,
// D-Bus errors) throw KeyringError; an absent entry is not a failure.

#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/chain.h"
#include "base/async/task.h"

namespace platform {

class KeyringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Keyring {
 public:
  virtual ~Keyring() = default;
  virtual base::Task<std::optional<std::string>> read(std::string key) = 0;
  // Creates or replaces the entry.
  virtual base::Task<void> write(std::string key, std::string value) = 0;
  // Deleting an entry that does not exist succeeds.
  virtual base::Task<void> remove(std::string key) = 0;

  // The installed store (the Secret Service one unless a test installed another).
  static Keyring& instance();
  // Installs a store; nullptr restores the Secret Service one. The caller keeps ownership.
  static void install(Keyring* keyring);
};

inline Keyring& keyring() { return Keyring::instance(); }

// Entries of the schema "app.brisalune.Secret" with one attribute, "key", in
// the default collection (the login keyring), labelled "Brisalune: " + key.
// Calls run one after another in the order they were made, so the last write
// wins even when nobody awaited the one before.
class SecretServiceKeyring final : public Keyring {
 public:
  base::Task<std::optional<std::string>> read(std::string key) override;
  base::Task<void> write(std::string key, std::string value) override;
  base::Task<void> remove(std::string key) override;

 private:
  static base::Task<std::optional<std::string>> _lookup(std::string key);
  static base::Task<void> _store(std::string key, std::string value);
  static base::Task<void> _clear(std::string key);
  base::Chain _chain;
};

}  // namespace platform
