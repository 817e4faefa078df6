#pragma once
// The process-wide sign-in state. The session is a cookie the service client
// sends; this only asks the service whom it belongs to. It remembers the
// account that last used this device ("bl:auth:last-reader") and wipes that
// account's local data when another one signs in.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"
#include "base/observe/signal.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"
#include "features/auth/auth_user.h"

namespace bl {

class AuthService : public base::Notifier {
 public:
  static AuthService& instance();
  static void resetForTest();

  const std::shared_ptr<const AuthUser>& user() const { return _user; }
  // Notifies only when the new viewer is another object.
  void setUser(std::shared_ptr<const AuthUser> user);
  bool restoring() const { return _restoring; }
  const std::optional<std::string>& lastReader() const { return _lastReader; }

  // Completes once the stored cookies and the last reader are loaded.
  base::Task<void> restore();
  // Throws ApiException.
  base::Task<void> signIn(std::string email, std::string password);
  // Never throws.
  base::Task<void> refresh(bool fresh = false);
  // Never throws.
  base::Task<void> signOut();

  // The device changed hands to another account.
  base::Slot<void()> onForgetReader{"AuthService.onForgetReader"};
  // The device changed hands, and a sign-out: the local data of the viewer who left goes.
  base::Signal<> readerForgotten;
  base::Signal<> signedOut;
  // The launch update check, started first by restore when set.
  static inline base::Slot<void()> launchUpdateCheck{"AuthService.launchUpdateCheck"};

  static constexpr std::int64_t kRetryDelayMs = 20'000;
  static constexpr const char* kLastReaderKey = "bl:auth:last-reader";

  // The viewer an answer names, or none (throws base::JsonTypeError for a bad viewer).
  static std::shared_ptr<const AuthUser> userFrom(const std::optional<base::Json>& answer);

 private:
  AuthService() = default;

  void become(std::shared_ptr<const AuthUser> next);
  void forgetLastReader();
  void rememberReader(std::optional<std::string> id);
  void loadLastReader();
  void askAgain();
  void askNow();

  std::shared_ptr<const AuthUser> _user;
  bool _restoring = true;
  std::int64_t _signInGeneration = 0;
  base::AliveFlag _alive;  // tests replace the service while its reads are out
  bool _retryPending = false;
  bool _timedRetryUsed = false;
  base::Timer _retryTimer;
  std::optional<base::Subscription> _lifecycle;
  std::optional<base::Subscription> _reachability;
  std::optional<std::string> _lastReader;
};

}  // namespace bl
