/*
 * Keeps one process-wide viewer in step with the session cookie. Each session answer goes through
 * become, which swaps the viewer and wipes local data when the account changes; become does not
 * notify, so its callers do that once their other state is settled. A read that was out while a
 * sign-in, a sign-out or a cookie change happened is dropped, by comparing generation counters
 * taken before the request. A failed read without a viewer arms askAgain, whose triggers all end
 * in askNow and one new refresh.
 */
#include "features/auth/auth_service.h"

#include <utility>

#include "base/async/when_all.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/catalogue_cache.h"
#include "core/api/cookie_jar.h"
#include "core/api/reachability.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

// The pointer is static rather than the service, so resetForTest can destroy it and the next
// instance() builds a fresh one.
std::unique_ptr<AuthService>* slot() {
  static std::unique_ptr<AuthService> s;
  return &s;
}

// Gives member names without their values, so the log shows the shape of an answer but no viewer
// data: an object with session and user gives "[session, user]".
std::string keysOf(const std::optional<base::Json>& answer) {
  if (!answer) return "null";
  if (!answer->is_object()) return answer->type_name();
  std::string out = "[";
  for (const auto& [k, v] : answer->items()) {
    if (out.size() > 1) out += ", ";
    out += k;
  }
  return out + "]";
}

std::string describe(std::exception_ptr error) { return errorText(error); }

}  // namespace

AuthService& AuthService::instance() {
  auto* s = slot();
  if (!*s) s->reset(new AuthService());
  return **s;
}

void AuthService::resetForTest() { slot()->reset(); }

void AuthService::setUser(std::shared_ptr<const AuthUser> user) {
  // Compares pointers, not contents: an equal viewer in a new object still notifies.
  if (user == _user) return;
  _user = std::move(user);
  notify();
}

std::shared_ptr<const AuthUser> AuthService::userFrom(const std::optional<base::Json>& answer) {
  if (!answer || !answer->is_object()) return nullptr;
  const base::Json* taken = base::member(*answer, "user");
  // An answer that is itself the viewer is recognised by its "email" key, but just when "user" is
  // absent or null; {"user": 5} gives no viewer even with an email beside it.
  if ((!taken || taken->is_null()) && answer->contains("email")) taken = &*answer;
  if (!taken || !taken->is_object()) return nullptr;
  return std::make_shared<const AuthUser>(AuthUser::fromJson(*taken));
}

void AuthService::loadLastReader() {
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    auto stored = prefs->getString(kLastReaderKey);
    // An id already set in memory wins over the stored one.
    if (!_lastReader && stored) _lastReader = stored;
  } catch (...) {
  }
}

base::Task<void> AuthService::restore() {
  launchUpdateCheck();
  base::spawn(CatalogueCache::instance().load());
  auto cookies = CookieJar::instance().load();
  loadLastReader();
  co_await cookies;
  // Without a cookie there is nobody to ask about, so restoring ends here; otherwise it stays true
  // until the spawned refresh settles it.
  if (!CookieJar::instance().header()) {
    _restoring = false;
    notify();
    co_return;
  }
  base::spawn(refresh());
}

base::Task<void> AuthService::signIn(std::string email, std::string password) {
  base::Json body = {{"email", std::move(email)}, {"password", std::move(password)}};
  auto call = api().postJson("/api/auth/sign-in/email", std::move(body));
  Decoded answer = co_await call;
  // Raised before become, so a session read still out from before this sign-in cannot overwrite
  // the new viewer.
  ++_signInGeneration;
  become(userFrom(answer));
  // The sign-in answer may name no viewer although it set a cookie; the session read then decides.
  if (!_user) {
    auto again = refresh();
    co_await again;
  }
  if (!_user) throw ApiException(tr("Signed in, but no session came back"));
  _restoring = false;
  notify();
}

base::Task<void> AuthService::refresh(bool fresh) {
  api().followSession();
  const std::int64_t signIns = _signInGeneration;
  const std::int64_t jar = CookieJar::instance().sessionGeneration();
  auto alive = _alive.guard();
  // The alive check comes first because the members may be read just while the service still
  // exists.
  auto moved = [this, alive, signIns, jar] {
    return !alive || _signInGeneration != signIns || CookieJar::instance().sessionGeneration() != jar;
  };
  try {
    GetOptions options;
    if (fresh) options.query = QueryMap{{"disableCookieCache", "true"}};
    auto call = api().getJson("/api/auth/get-session", std::move(options));
    Decoded answer = co_await call;
    if (moved()) co_return;
    auto next = userFrom(answer);
    if (!next) base::debugLog("auth", "get-session had no user; keys: " + keysOf(answer));
    // An answer without a user signs the viewer out, whereas a failed read below keeps the current
    // one.
    become(std::move(next));
  } catch (...) {
    base::debugLog("auth", "get-session failed: " + describe(std::current_exception()));
    if (moved()) co_return;
    if (!_user) askAgain();
  }
  // Finding a viewer earns the next outage a new timed retry.
  if (_user) _timedRetryUsed = false;
  _restoring = false;
  notify();
}

void AuthService::become(std::shared_ptr<const AuthUser> next) {
  auto previous = std::move(_user);
  _user = next;
  // Compares ids, so a fresh object for the same account wipes nothing.
  if (previous && (!next || previous->id != next->id)) {
    api().forgetSession();
    base::spawn(CatalogueCache::instance().clear());
  }
  if (!next) return;
  // Catches a change of account that previous cannot show, such as A stored before a restart and B
  // signing in after it. With no last reader the id is just stored.
  if (next->id != _lastReader) {
    if (_lastReader) forgetLastReader();
    rememberReader(next->id);
  }
}

void AuthService::forgetLastReader() {
  api().forgetSession();
  base::spawn(CatalogueCache::instance().clear());
  readerForgotten.emit();
  onForgetReader();
}

void AuthService::rememberReader(std::optional<std::string> id) {
  _lastReader = id;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    if (id) {
      prefs->setString(kLastReaderKey, *id);
    } else {
      prefs->remove(kLastReaderKey);
    }
  } catch (...) {
  }
}

void AuthService::askAgain() {
  if (_retryPending) return;
  _retryPending = true;
  _reachability = Reachability::instance().listen([this] {
    if (!Reachability::instance().isUnreachable()) askNow();
  });
  if (!_lifecycle) _lifecycle = AppLifecycle::onResume([this] { askNow(); });
  // The timer is used once until a viewer is found again; after that, reachability and resume are
  // the triggers left.
  if (!Reachability::instance().isUnreachable() && !_timedRetryUsed) {
    _timedRetryUsed = true;
    _retryTimer = base::Timer::once(kRetryDelayMs, [this] { askNow(); });
  }
}

void AuthService::askNow() {
  if (!_retryPending) return;
  // Cleared first, so of several triggers firing together one sends the request.
  _retryPending = false;
  _retryTimer.cancel();
  _reachability.reset();
  _lifecycle.reset();
  base::spawn(refresh());
}

base::Task<void> AuthService::signOut() {
  try {
    auto call = api().postJson("/api/auth/sign-out");
    co_await call;
  } catch (...) {
    // Signing out here does not depend on the service.
  }
  auto erase = CookieJar::instance().clear();
  api().forgetSession();
  // Makes a session read still in flight drop its answer instead of bringing the viewer back.
  ++_signInGeneration;
  co_await erase;
  // Emitted before _user is cleared, so listeners can still see who is leaving.
  signedOut.emit();
  auto catalogue = CatalogueCache::instance().clear();
  co_await catalogue;
  _user = nullptr;
  // With no last reader stored, the next account counts as the first on this device and triggers
  // no second wipe.
  rememberReader(std::nullopt);
  _restoring = false;
  notify();
}

}  // namespace bl
