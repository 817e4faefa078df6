#pragma once
// The account's sign-in methods and sessions as the service keeps them, the
// changes the client makes to them, and the labels the sessions card shows.
// Times are instants; calendar days are counted in a zone (the local one
// unless a test names another).
//
//   SignInMethods m = co_await fetchSignInMethods();
//   for (const AuthSession& s : co_await fetchSessions()) row(s.label(), s.lastActiveLabel(now, zone));

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct LinkedAccount {
  std::string provider;
  std::optional<std::string> accountId;
  static LinkedAccount fromJson(const base::Json& j);
};

struct SignInMethods {
  std::vector<LinkedAccount> accounts;
  // The linked Google account's address, when the service tells it.
  std::optional<std::string> email;
  bool hasPassword() const;
  bool hasGoogle() const;
};

// Where calendar days are counted: a zone identifier ("Europe/Berlin"); empty is the local zone.
struct DayZone {
  std::string id;
};

struct AuthSession {
  std::string token;
  std::optional<std::string> ipAddress, userAgent;
  // Milliseconds since 1970.
  std::optional<std::int64_t> createdAt, updatedAt, expiresAt;
  bool isCurrent = false;

  // A text without a zone is read in `zone`.
  static AuthSession fromJson(const base::Json& j, const std::optional<std::string>& currentToken,
                              const DayZone& zone = {});
  bool isLive(std::int64_t nowMs) const;
  bool isApp() const;
  std::string browser() const;
  std::string device() const;
  // "Firefox on Desktop".
  std::string label() const;
  // "Active now", "Active today", "Active yesterday", "Active on March 5", or empty without times.
  std::string lastActiveLabel(std::int64_t nowMs, const DayZone& zone = {}) const;
};

// Live sessions with a token: this device's first, then the latest active first, those without times last.
std::vector<AuthSession> arrangeSessions(std::vector<AuthSession> sessions, std::int64_t nowMs);

// Whole local days between two instants, unshifted by daylight saving.
int daysApart(std::int64_t fromMs, std::int64_t toMs, const DayZone& zone = {});

base::Task<SignInMethods> fetchSignInMethods();
base::Task<void> requestPasswordSetup(std::string email);
// 409: a password exists already; 404: it cannot be set this way.
base::Task<void> setInitialPassword(std::string password);
base::Task<void> unlinkAccount();
base::Task<void> updateUser(base::Json fields);
base::Task<std::vector<AuthSession>> fetchSessions();
// Never throws: none on any failure.
base::Task<std::optional<std::string>> fetchCurrentSessionToken();
base::Task<void> revokeSession(std::string token);
base::Task<void> revokeOtherSessions();

// The viewer's link to the service's Telegram bot.
struct TelegramStatus {
  bool available = false, linked = false, pending = false;
  std::optional<std::string> telegramUsername, claimedUsername, deepLink;
  // All false for anything but an object.
  static TelegramStatus fromJson(const base::Json& j);
};

class Telegram {
 public:
  static base::Task<TelegramStatus> status();
  // The claimed status; a fresh read when the answer holds none.
  static base::Task<TelegramStatus> claim();
  static base::Task<void> bind(std::string handle);
  static base::Task<void> unlink();
};

// Changing the account's address: a code to the current one, then the new
// address and a code sent there.
class EmailChange {
 public:
  static base::Task<void> start();
  static base::Task<void> verifyCurrent(std::string code);
  static base::Task<void> requestNew(std::string email);
  // The address the service now holds, when its answer says.
  static base::Task<std::optional<std::string>> confirm(std::string code);
};

// Deleting the account: the service e-mails a six-digit code, and the code
// deletes it. A confirm is tried once: a second try could act on a new code.
class AccountDeletion {
 public:
  static base::Task<void> start();
  static base::Task<void> confirm(std::string code);
};

}  // namespace bl
