/*
 * Turns the service's JSON into a viewer and derives the texts that a profile shows. fromJson
 * settles the missing keys with fallbacks and defaults, so the derived methods need to handle just
 * the fields that stay optional. The derived methods change nothing, and copyWith returns a
 * changed copy, which suits viewers that are shared as const objects.
 */
#include "features/auth/auth_user.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/api/api_json.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

// Ids are compared as text, so a number is written out, 7 as "7"; a missing or null id gives an
// empty string.
std::string idText(const base::Json& j) {
  const base::Json* v = presentMember(j, "id");
  if (!v) return "";
  if (v->is_string()) return v->get<std::string>();
  return base::dumpJson(*v);
}

std::string trimLower(std::string s) {
  // Taking unsigned char matters: isspace and tolower are undefined for the negative values that
  // bytes of non-ASCII text can have.
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

AuthUser AuthUser::fromJson(const base::Json& j) {
  AuthUser u;
  u.id = idText(j);
  auto display = textAt(j, "displayUsername");
  auto username = textAt(j, "username");
  // The name prefers name, then displayUsername, then username, while the username below prefers
  // the plain one over the display form.
  u.name = textAt(j, "name").value_or(display.value_or(username.value_or("")));
  u.username = username ? username : display;
  u.email = textAt(j, "email");
  u.image = textAt(j, "image");
  u.gender = textAt(j, "gender");
  if (const base::Json* r = presentMember(j, "role"); r && r->is_string()) u.role = r->get<std::string>();
  u.isPremium = flagAt(j, "isPremium").value_or(false);
  // A missing key counts as verified.
  u.emailVerified = flagAt(j, "emailVerified").value_or(true);
  u.createdAt = textAt(j, "createdAt");
  u.trailerAutoplay = flagAt(j, "trailerAutoplay").value_or(true);
  u.privacyWatched = textAt(j, "privacyWatched").value_or("everyone");
  u.privacyReviews = textAt(j, "privacyReviews").value_or("everyone");
  u.privacyWatchlist = textAt(j, "privacyWatchlist").value_or("friends");
  u.privacyLikes = textAt(j, "privacyLikes").value_or("friends");
  return u;
}

bool AuthUser::isBetaTester() const {
  if (!role) return false;
  std::size_t start = 0;
  // Splits at commas: "viewer, Staff " gives "viewer" and "staff", and the second one matches.
  // After the last part start is size + 1, which ends the loop.
  while (start <= role->size()) {
    std::size_t end = role->find(',', start);
    if (end == std::string::npos) end = role->size();
    const std::string part = trimLower(role->substr(start, end - start));
    if (part == "admin" || part == "staff" || part == "tester") return true;
    start = end + 1;
  }
  return false;
}

std::string AuthUser::initial() const {
  if (name.empty()) return "?";
  const char* first = name.c_str();
  // Invalid UTF-8 cannot be stepped through by character, so its first byte alone is used.
  if (!g_utf8_validate(first, static_cast<gssize>(name.size()), nullptr)) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  }
  const char* next = g_utf8_next_char(first);
  // Uppercases the whole first character, not one byte: "émile" gives "É". The result can be
  // longer than one character, as "ß" becomes "SS".
  std::unique_ptr<gchar, decltype(&g_free)> up(g_utf8_strup(first, next - first), g_free);
  return up.get();
}

std::string AuthUser::handle() const { return username ? "@" + *username : name; }

std::optional<std::string> AuthUser::memberSinceLabel() const {
  if (!createdAt) return std::nullopt;
  // A text without a zone is read as written: UTC as the default keeps its fields.
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* parsed = g_date_time_new_from_iso8601(createdAt->c_str(), utc);
  g_time_zone_unref(utc);
  if (!parsed) return std::nullopt;
  // Converting first lets an offset move the month: 31 March 22:00-05:00 is labelled April.
  GDateTime* at = g_date_time_to_utc(parsed);
  g_date_time_unref(parsed);
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  const int month = g_date_time_get_month(at);
  const int year = g_date_time_get_year(at);
  g_date_time_unref(at);
  return tr(kMonths[month - 1]) + " " + std::to_string(year);
}

AuthUser AuthUser::copyWith(const PrivacyChange& change) const {
  AuthUser u = *this;
  if (change.privacyWatched) u.privacyWatched = *change.privacyWatched;
  if (change.privacyReviews) u.privacyReviews = *change.privacyReviews;
  if (change.privacyWatchlist) u.privacyWatchlist = *change.privacyWatchlist;
  if (change.privacyLikes) u.privacyLikes = *change.privacyLikes;
  return u;
}

}  // namespace bl
