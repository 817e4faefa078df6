/*
 * Calls the account endpoints through api() and turns their JSON into sign-in methods, sessions
 * and Telegram states, plus the texts shown for a session. Parsing is tolerant of single fields,
 * which mostly become none, empty or false when their type is wrong, but a list answer that is no
 * list throws. For sessions, the current token and the listing are read, entries are parsed and
 * compared with that token, then filtered and sorted. Calls that change something let a failure
 * reach the caller. Calendar days are computed with GLib objects that are released by hand.
 */
#include "features/me/data/settings_api.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/api/api_client.h"
#include "base/async/clock.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"

namespace bl {

using base::Json;

namespace {

// A string comes out without quotes and other values as their JSON text, so an id sent as the
// number 7 becomes "7".
std::string asText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The "data" member of an object answer when present, else the answer; missing is empty.
std::vector<Json> listAnswer(const Decoded& answer) {
  // No answer at all counts as an empty list, while an answer of the wrong shape throws further
  // down. {"data": null} is such a case: the null member is not taken, so the object itself is
  // tested and is not an array.
  if (!answer) return {};
  const Json* list = &*answer;
  if (answer->is_object())
    if (const Json* data = presentMember(*answer, "data")) list = data;
  if (list->is_null()) return {};
  if (!list->is_array()) throw base::JsonTypeError("the answer is not a list");
  std::vector<Json> out;
  // Elements that are not objects are dropped without an error, so one odd entry does not cost the
  // caller the rest.
  for (const Json& e : *list)
    if (e.is_object()) out.push_back(e);
  return out;
}

// The caller owns the returned reference and must unref it. An identifier GLib does not know falls
// back to the local zone, so the result can be used without a null check.
GTimeZone* zoneOf(const DayZone& zone) {
  if (zone.id.empty()) return g_time_zone_new_local();
  GTimeZone* z = g_time_zone_new_identifier(zone.id.c_str());
  return z ? z : g_time_zone_new_local();
}

// Milliseconds since 1970, or none when the member is missing, not a string or not ISO 8601. The
// zone matters just for a text that carries no offset of its own.
std::optional<std::int64_t> instantOf(const Json& j, const char* key, const DayZone& zone) {
  const Json* v = presentMember(j, key);
  if (!v || !v->is_string()) return std::nullopt;
  GTimeZone* z = zoneOf(zone);
  GDateTime* at = g_date_time_new_from_iso8601(v->get_ref<const std::string&>().c_str(), z);
  // The date holds its own reference to the zone, so ours can go before the null check and neither
  // exit leaks it.
  g_time_zone_unref(z);
  if (!at) return std::nullopt;
  const std::int64_t ms = g_date_time_to_unix(at) * 1000 + g_date_time_get_microsecond(at) / 1000;
  g_date_time_unref(at);
  return ms;
}

// Searches anywhere in the text; a pattern has to bring its own anchors.
bool matches(const char* pattern, const std::string& text, GRegexCompileFlags flags = GRegexCompileFlags(0)) {
  return g_regex_match_simple(pattern, text.c_str(), flags, GRegexMatchFlags(0));
}

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The last update stands for the last activity; a session that was never updated counts from its
// creation.
std::optional<std::int64_t> lastActive(const AuthSession& s) { return s.updatedAt ? s.updatedAt : s.createdAt; }

// Local midnight of an instant's calendar date, in seconds.
std::int64_t midnightOf(std::int64_t ms, GTimeZone* zone) {
  // Division truncates toward zero, so negative instants with a remainder need one second less.
  // For -1 ms this gives second -1, still 31 December 1969, where plain division would give 0 and
  // the next day.
  GDateTime* utc = g_date_time_new_from_unix_utc(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  GDateTime* local = g_date_time_to_timezone(utc, zone);
  // Built in the zone itself, so the seconds include the offset valid at that midnight. Two
  // midnights around a clock change are therefore not a multiple of 24 hours apart, which
  // daysApart evens out.
  GDateTime* midnight = g_date_time_new(zone, g_date_time_get_year(local), g_date_time_get_month(local),
                                        g_date_time_get_day_of_month(local), 0, 0, 0);
  const std::int64_t s = g_date_time_to_unix(midnight);
  g_date_time_unref(midnight);
  g_date_time_unref(local);
  g_date_time_unref(utc);
  return s;
}

std::string monthDay(std::int64_t ms, const DayZone& zone) {
  static const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  GTimeZone* z = zoneOf(zone);
  GDateTime* utc = g_date_time_new_from_unix_utc(ms / 1000);
  GDateTime* local = g_date_time_to_timezone(utc, z);
  // GLib counts months from 1 and the table from 0. The month name goes through tr, the day is a
  // plain number, and no year is shown.
  std::string out = tr(kMonths[g_date_time_get_month(local) - 1]) + " " +
                    std::to_string(g_date_time_get_day_of_month(local));
  g_date_time_unref(local);
  g_date_time_unref(utc);
  g_time_zone_unref(z);
  return out;
}

}  // namespace

LinkedAccount LinkedAccount::fromJson(const Json& j) {
  LinkedAccount a;
  // Either key may name the provider; "providerId" wins when both are present.
  if (const Json* p = presentMember(j, "providerId")) a.provider = asText(*p);
  else if (const Json* p2 = presentMember(j, "provider")) a.provider = asText(*p2);
  if (const Json* id = presentMember(j, "accountId")) a.accountId = asText(*id);
  return a;
}

bool SignInMethods::hasPassword() const {
  // Password sign-in appears among the accounts as the provider "credential".
  return std::any_of(accounts.begin(), accounts.end(), [](const LinkedAccount& a) { return a.provider == "credential"; });
}

bool SignInMethods::hasGoogle() const {
  return std::any_of(accounts.begin(), accounts.end(), [](const LinkedAccount& a) { return a.provider == "google"; });
}

AuthSession AuthSession::fromJson(const Json& j, const std::optional<std::string>& currentToken, const DayZone& zone) {
  AuthSession s;
  if (const Json* t = presentMember(j, "token"); t && t->is_string()) s.token = t->get<std::string>();
  if (const Json* v = presentMember(j, "ipAddress"); v && v->is_string()) s.ipAddress = v->get<std::string>();
  if (const Json* v = presentMember(j, "userAgent"); v && v->is_string()) s.userAgent = v->get<std::string>();
  s.createdAt = instantOf(j, "createdAt", zone);
  s.updatedAt = instantOf(j, "updatedAt", zone);
  s.expiresAt = instantOf(j, "expiresAt", zone);
  // An empty token is never this device's, even if the current token were empty too. Without a
  // known current token the flag stays false.
  s.isCurrent = !s.token.empty() && currentToken && s.token == *currentToken;
  return s;
}

// A session without an expiry counts as live; one that expires exactly at nowMs does not.
bool AuthSession::isLive(std::int64_t nowMs) const { return !expiresAt || *expiresAt > nowMs; }

bool AuthSession::isApp() const {
  // The app is told from a browser by a Chrome version of just two numbers followed directly by
  // Safari or Mobile Safari. "Chrome/120.0 Safari/" matches, while "Chrome/120.0.6099.109 Safari/"
  // fails because a dot stands where the space is needed.
  return userAgent && matches("Chrome/\\d+\\.\\d+ (Mobile )?Safari/", *userAgent);
}

std::string AuthSession::browser() const {
  const std::string ua = userAgent.value_or("");
  if (ua.empty()) return tr("Unknown");
  // The order of these checks matters, since agents contain each other's names: the app's also
  // says Chrome, Edge's says Chrome and Safari, and Chrome's says Safari. The narrower name has to
  // be tested first.
  if (isApp()) return tr("Brisalune app");
  if (contains(ua, "Edg")) return tr("Edge");
  if (contains(ua, "Chrome")) return "Chrome";
  if (contains(ua, "Firefox")) return "Firefox";
  if (contains(ua, "Safari")) return "Safari";
  return tr("Unknown");
}

std::string AuthSession::device() const {
  const std::string ua = userAgent.value_or("");
  if (ua.empty()) return tr("Unknown");
  // A browser is told apart just as Mobile or Desktop; the system is named for the app alone.
  if (!isApp()) return matches("Mobile|Android|iPhone|iPad", ua, G_REGEX_CASELESS) ? "Mobile" : tr("Desktop");
  if (contains(ua, "Windows")) return "Windows";
  if (contains(ua, "Macintosh")) return tr("Mac");
  // Looks for X11 and not Linux because Android agents say Linux as well. An app agent that
  // matches none of the three is taken for Android.
  if (contains(ua, "X11")) return tr("Linux");
  return "Android";
}

std::string AuthSession::label() const { return browser() + " on " + device(); }

int daysApart(std::int64_t fromMs, std::int64_t toMs, const DayZone& zone) {
  GTimeZone* z = zoneOf(zone);
  // Negative when fromMs falls on a later day than toMs.
  const std::int64_t hours = (midnightOf(toMs, z) - midnightOf(fromMs, z)) / 3600;
  g_time_zone_unref(z);
  // Rounding absorbs the hour a clock change adds or takes: 47 hours between two midnights give
  // 1.96 and so 2 days, where whole division would give 1.
  return static_cast<int>(std::lround(static_cast<double>(hours) / 24.0));
}

std::string AuthSession::lastActiveLabel(std::int64_t nowMs, const DayZone& zone) const {
  // Comes before the times are looked at, so this device reads as active even when its session has
  // none.
  if (isCurrent) return tr("Active now");
  const std::optional<std::int64_t> at = lastActive(*this);
  if (!at) return {};
  const int days = daysApart(*at, nowMs, zone);
  // Less than one also covers negative counts, so a time ahead of this clock reads as today and
  // not as a date to come.
  if (days < 1) return tr("Active today");
  if (days == 1) return tr("Active yesterday");
  return trf("Active on {0}", {monthDay(*at, zone)});
}

std::vector<AuthSession> arrangeSessions(std::vector<AuthSession> sessions, std::int64_t nowMs) {
  std::erase_if(sessions, [nowMs](const AuthSession& s) { return s.token.empty() || !s.isLive(nowMs); });
  // The sort is stable, so sessions with equal times, or with none, keep the order in which the
  // service listed them.
  std::stable_sort(sessions.begin(), sessions.end(), [](const AuthSession& a, const AuthSession& b) {
    if (a.isCurrent != b.isCurrent) return a.isCurrent;
    const auto x = lastActive(a), y = lastActive(b);
    if (x && y) return *x > *y;
    // Reached when at least one time is missing. The one that has a time goes first; if both lack
    // it, neither precedes the other, as a sort's comparison requires.
    return x.has_value() && !y.has_value();
  });
  return sessions;
}

base::Task<SignInMethods> fetchSignInMethods() {
  auto listing = api().getJson("/api/auth/list-accounts", {.fresh = true});
  const Decoded answer = co_await listing;
  SignInMethods out;
  for (const Json& e : listAnswer(answer)) out.accounts.push_back(LinkedAccount::fromJson(e));
  const auto google = std::find_if(out.accounts.begin(), out.accounts.end(),
                                   [](const LinkedAccount& a) { return a.provider == "google"; });
  // The address is asked for by account id, so without a linked Google account or its id the
  // methods return as they are. A failed listing above is not caught and reaches the caller.
  if (google == out.accounts.end() || !google->accountId) co_return out;
  try {
    Json body = {{"accountId", *google->accountId}};
    auto asking = api().postJson("/api/auth/account-info", std::move(body));
    const Decoded info = co_await asking;
    if (info && info->is_object()) {
      const Json* data = presentMember(*info, "data");
      // The user may sit inside "data" or directly in the answer; both forms are read.
      const Json& holder = data && data->is_object() ? *data : *info;
      const Json* user = presentMember(holder, "user");
      const Json* email = user && user->is_object() ? presentMember(*user, "email") : nullptr;
      // A text without "@" is not taken for an address, which leaves the email empty.
      if (email && email->is_string() && contains(email->get<std::string>(), "@")) out.email = email->get<std::string>();
    }
  } catch (const std::exception&) {
    // The address is a nicety; the methods stand without it.
  }
  co_return out;
}

base::Task<void> requestPasswordSetup(std::string email) {
  Json body = {{"email", email}};
  auto sent = api().postJson("/api/auth/email-otp/request-password-reset", std::move(body));
  co_await sent;
}

base::Task<void> setInitialPassword(std::string password) {
  Json body = {{"newPassword", password}};
  auto sent = api().postJson("/api/auth-helper/set-password", std::move(body));
  co_await sent;
}

namespace {

std::optional<std::string> textAt(const Json& j, const char* key) {
  // The presence check has to come first: j is const, so looking up a missing key could not add
  // it.
  if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return std::nullopt;
}

// Only a JSON true counts; 1 or "true" reads as false.
bool truthAt(const Json& j, const char* key) { return j.contains(key) && j[key].is_boolean() && j[key].get<bool>(); }

}  // namespace

TelegramStatus TelegramStatus::fromJson(const Json& j) {
  if (!j.is_object()) return {};
  return {.available = truthAt(j, "available"),
          .linked = truthAt(j, "linked"),
          .pending = truthAt(j, "pending"),
          .telegramUsername = textAt(j, "telegramUsername"),
          .claimedUsername = textAt(j, "claimedUsername"),
          .deepLink = textAt(j, "deepLink")};
}

base::Task<TelegramStatus> Telegram::status() {
  auto reading = api().getJson("/api/me/telegram");
  const Decoded answer = co_await reading;
  // An empty answer becomes a JSON null, which fromJson turns into the default status.
  co_return TelegramStatus::fromJson(answer.value_or(Json()));
}

base::Task<TelegramStatus> Telegram::claim() {
  auto sent = api().postJson("/api/me/telegram/claim");
  Json answer = (co_await sent).value_or(Json());
  // The status may be wrapped, as in {"status": {"linked": true}}, or be the answer itself. A null
  // "status" leaves the outer object in place, while a text such as "ok" replaces it, fails the
  // object test below and leads to the fresh read.
  if (answer.is_object() && answer.contains("status") && !answer["status"].is_null()) answer = answer["status"];
  if (answer.is_object()) co_return TelegramStatus::fromJson(answer);
  auto reading = status();
  co_return co_await reading;
}

base::Task<void> Telegram::bind(std::string handle) {
  auto sent = api().postJson("/api/me/telegram/bind", Json{{"handle", std::move(handle)}});
  co_await sent;
}

base::Task<void> Telegram::unlink() {
  auto sent = api().del("/api/me/telegram");
  co_await sent;
}

base::Task<void> EmailChange::start() {
  auto sent = api().postJson("/api/account/email-change/start");
  co_await sent;
}

base::Task<void> EmailChange::verifyCurrent(std::string code) {
  auto sent = api().postJson("/api/account/email-change/verify-current", Json{{"otp", std::move(code)}});
  co_await sent;
}

base::Task<void> EmailChange::requestNew(std::string email) {
  auto sent = api().postJson("/api/account/email-change/request-new", Json{{"email", std::move(email)}});
  co_await sent;
}

base::Task<std::optional<std::string>> EmailChange::confirm(std::string code) {
  auto sent = api().postJson("/api/account/email-change/confirm", Json{{"otp", std::move(code)}});
  const Json answer = (co_await sent).value_or(Json());
  // None does not mean failure: the change went through, but the answer named no address. A
  // refused code arrives as an exception.
  co_return answer.is_object() ? textAt(answer, "email") : std::nullopt;
}

base::Task<void> AccountDeletion::start() {
  auto sent = api().postJson("/api/account/delete/start");
  co_await sent;
}

base::Task<void> AccountDeletion::confirm(std::string code) {
  auto sent = api().postJson("/api/account/delete/confirm", Json{{"otp", std::move(code)}}, false);
  co_await sent;
}

base::Task<void> unlinkAccount() {
  Json body = {{"providerId", "google"}};
  auto sent = api().postJson("/api/auth/unlink-account", std::move(body));
  co_await sent;
}

base::Task<void> updateUser(Json fields) {
  auto sent = api().postJson("/api/auth/update-user", std::move(fields));
  co_await sent;
}

base::Task<std::optional<std::string>> fetchCurrentSessionToken() {
  try {
    auto reading = api().getJson("/api/auth/get-session", {.fresh = true});
    const Decoded answer = co_await reading;
    if (!answer || !answer->is_object()) co_return std::nullopt;
    const Json* session = presentMember(*answer, "session");
    if (!session || !session->is_object()) co_return std::nullopt;
    const Json* token = presentMember(*session, "token");
    if (!token || !token->is_string()) co_return std::nullopt;
    co_return token->get<std::string>();
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Task<std::vector<AuthSession>> fetchSessions() {
  auto current = fetchCurrentSessionToken();
  auto listing = api().getJson("/api/auth/list-sessions", {.fresh = true});
  std::optional<Decoded> answer;
  // The listing's failure is kept and thrown again later, so that the token read is awaited on
  // this path too. It cannot be awaited in the handler, where co_await is not allowed.
  std::exception_ptr failed;
  try {
    answer = co_await listing;
  } catch (...) {
    failed = std::current_exception();
  }
  const std::optional<std::string> token = co_await current;
  // Must come before answer is read, because a failed listing leaves it unset.
  if (failed) std::rethrow_exception(failed);
  std::vector<AuthSession> sessions;
  // Without a token the sessions are still listed, just with none marked as this device's.
  for (const Json& e : listAnswer(*answer)) sessions.push_back(AuthSession::fromJson(e, token));
  co_return arrangeSessions(std::move(sessions), base::clock().wallMs());
}

base::Task<void> revokeSession(std::string token) {
  Json body = {{"token", token}};
  auto sent = api().postJson("/api/auth/revoke-session", std::move(body));
  co_await sent;
}

base::Task<void> revokeOtherSessions() {
  auto sent = api().postJson("/api/auth/revoke-other-sessions");
  co_await sent;
}

}  // namespace bl
