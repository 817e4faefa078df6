#pragma once
// The service's session cookies for the process: the "cookie" header of every
// request, the cookies answers set, kept across restarts in the keyring entry
// "session_cookies_v2". Keyring writes run one after another.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/chain.h"
#include "base/async/task.h"

namespace bl {

struct PendingSave;

struct Cookie {
  std::string name;
  std::string value;
  std::optional<std::int64_t> expiresMs;  // ms since the epoch; none: lives for the session
};

class CookieJar {
 public:
  static CookieJar& instance();
  static void resetForTest();

  base::Task<void> load();
  // The Set-Cookie header values of one answer.
  void store(const std::vector<std::string>& setCookieHeaders);
  std::optional<std::string> header();
  std::optional<std::string> sessionToken();
  base::Task<bool> adopt(std::string name, std::string value);
  base::Task<void> clear();

  std::int64_t sessionGeneration() const { return _generation; }
  // A task that ends when every queued keyring write has run (tests).
  base::Task<void> idle() { return _queue.idle(); }

  static constexpr const char* kEntry = "session_cookies_v2";
  static constexpr const char* kLegacyPreference = "session_cookies";

 private:
  struct Entry {
    std::string value;
    std::optional<std::int64_t> expiresMs;
  };

  void dropExpired();
  void put(std::string name, Entry e);
  bool readInto(std::string_view text);
  std::string record() const;
  base::Task<bool> save();
  base::Task<bool> persist();
  base::Task<void> erase();
  base::Task<void> migrateFromPreferences();

  std::vector<std::pair<std::string, Entry>> _cookies;  // insertion order
  std::int64_t _generation = 0;
  std::int64_t _eraseEpoch = 0;
  base::Chain _queue;
  // A save queued behind another write and not started yet: later changes join it.
  std::shared_ptr<PendingSave> _pendingSave;
};

}  // namespace bl
