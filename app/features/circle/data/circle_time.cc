/*
 * Turns Unix times and ISO-8601 texts into local calendar days, clock readings and short ages. The
 * absolute labels go through localTimeAt(), which borrows a cached GLib zone from zoneNow(), while
 * agoText() works on the bare millisecond difference and needs no zone. Day headings compare day
 * numbers and not elapsed hours, so a message from 23:59 is already yesterday's at midnight.
 */
#include "features/circle/data/circle_time.h"

#include <glib.h>

#include "base/async/clock.h"
#include "core/api/iso_time.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

// Empty means that the local zone applies.
std::optional<std::string>& zoneOverride() {
  static std::optional<std::string> zone;
  return zone;
}

// The zone is read once and again only when what names it changes: GLib reads the zone's file
// again at each g_time_zone_new_local() while TZ is unset, and a chat asks for it on every row.
GTimeZone* zoneNow() {
  static GTimeZone* kept = nullptr;
  static std::optional<std::string> keptFor;
  const char* tz = g_getenv("TZ");
  std::optional<std::string> name = zoneOverride();
  // With TZ set to UTC this gives "local:UTC", which differs from an override "UTC", so putting in
  // an override or taking it out reloads the zone.
  if (!name) name = std::string("local:") + (tz ? tz : "");
  if (!kept || keptFor != name) {
    if (kept) g_time_zone_unref(kept);
    // An unknown identifier gives null here. localTimeAt() then returns none, and the next call
    // tries again because nothing was kept.
    kept = zoneOverride() ? g_time_zone_new_identifier(zoneOverride()->c_str()) : g_time_zone_new_local();
    keptFor = std::move(name);
  }
  // The caller gets a reference of its own and must release it; the static keeps the other.
  return kept ? g_time_zone_ref(kept) : nullptr;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t dayNumber(const CalendarDay& d) {
  // Years are counted from March, which puts the leap day last. For 1 January 1970, y is 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

}  // namespace

void setCircleZoneForTest(std::optional<std::string> zone) { zoneOverride() = std::move(zone); }

std::optional<LocalTime> localTimeAt(std::int64_t unixMs) {
  GTimeZone* zone = zoneNow();
  if (!zone) return std::nullopt;
  // Division truncates towards zero, so times before 1970 need a step down: -1 ms belongs to
  // second -1, while -1000 ms is exactly -1.
  const std::int64_t seconds = unixMs / 1000 - (unixMs % 1000 < 0 ? 1 : 0);
  GDateTime* utc = g_date_time_new_from_unix_utc(seconds);
  GDateTime* local = utc ? g_date_time_to_timezone(utc, zone) : nullptr;
  std::optional<LocalTime> out;
  if (local) {
    out = LocalTime{.day = {g_date_time_get_year(local), g_date_time_get_month(local),
                            g_date_time_get_day_of_month(local)},
                    .hour = g_date_time_get_hour(local),
                    .minute = g_date_time_get_minute(local)};
    g_date_time_unref(local);
  }
  if (utc) g_date_time_unref(utc);
  g_time_zone_unref(zone);
  return out;
}

std::optional<LocalTime> localTimeOf(std::string_view iso) {
  const std::optional<std::int64_t> ms = parseIsoMs(iso);
  return ms ? localTimeAt(*ms) : std::nullopt;
}

CalendarDay localToday() {
  const auto now = localTimeAt(base::clock().wallMs());
  return now ? now->day : CalendarDay{1970, 1, 1};
}

std::string dayLabel(const CalendarDay& day) {
  static const char* const kWeekdays[] = {"Thursday", "Friday",   "Saturday", "Sunday",
                                          "Monday",   "Tuesday",  "Wednesday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  const CalendarDay today = localToday();
  // A day in the future gives a negative number and falls through to the plain date.
  const std::int64_t back = dayNumber(today) - dayNumber(day);
  if (back == 0) return tr("Today");
  if (back == 1) return tr("Yesterday");
  if (back >= 2 && back <= 6) {
    // Day 0 was a Thursday, so the table starts there. 5 March 2024 is day 19787, which leaves 5:
    // Tuesday. Days before 1970 leave a negative remainder and are moved up by 7.
    const std::int64_t n = dayNumber(day) % 7;
    return kWeekdays[n < 0 ? n + 7 : n];
  }
  std::string label = std::to_string(day.day) + " " + kMonths[(day.month - 1) % 12];
  if (day.year != today.year) label += " " + std::to_string(day.year);
  return label;
}

std::string agoText(std::string_view iso) {
  const std::optional<std::int64_t> at = parseIsoMs(iso);
  if (!at) return {};
  const std::int64_t minutes = (base::clock().wallMs() - *at) / 60000;
  // Also catches times ahead of the clock, whose difference is negative.
  if (minutes < 1) return "now";
  if (minutes < 60) return std::to_string(minutes) + "m";
  if (minutes < 24 * 60) return std::to_string(minutes / 60) + "h";
  const std::int64_t days = minutes / (24 * 60);
  // Weeks are rounded down: 6 days give "6d", and both 7 and 13 give "1w".
  return days > 6 ? std::to_string(days / 7) + "w" : std::to_string(days) + "d";
}

std::string clockLabel(std::string_view iso) {
  const auto t = localTimeOf(iso);
  if (!t) return {};
  // Hours 0 and 12 both read as 12, so 00:05 becomes "12:05 AM" and 12:05 becomes "12:05 PM".
  const int hour = t->hour % 12 == 0 ? 12 : t->hour % 12;
  const char* minutes[] = {"0", ""};
  return std::to_string(hour) + ":" + (t->minute < 10 ? minutes[0] : minutes[1]) + std::to_string(t->minute) +
         (t->hour < 12 ? " AM" : " PM");
}

}  // namespace bl
