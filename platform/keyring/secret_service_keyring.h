#pragma once
// The keyring over libsecret: entries of the schema "app.brisalune.Secret" with
// one attribute, "key", in the default collection (the login keyring),
// labelled "Brisalune: " + key.

#include "base/async/chain.h"
#include "platform/keyring/keyring.h"

namespace platform {

class SecretServiceKeyring final : public Keyring {
 public:
  base::Task<std::optional<std::string>> read(std::string key) override;
  base::Task<void> write(std::string key, std::string value) override;
  base::Task<void> remove(std::string key) override;

  // Connects to the Secret Service on a worker thread and makes one lookup that finds nothing:
  // the shared connection, its encrypted session and the daemon's first search are then ready
  // when the first real read comes (that first search costs far more than the ones after it).
  // Call it on the main thread once the session bus is connected (after the application has
  // registered): the D-Bus and keyring classes are set up there, before the worker starts.
  static void warmUp();

 private:
  static base::Task<std::optional<std::string>> _lookup(std::string key);
  static base::Task<void> _store(std::string key, std::string value);
  static base::Task<void> _clear(std::string key);
  base::Chain _chain;  // keeps calls in order
};

}  // namespace platform
