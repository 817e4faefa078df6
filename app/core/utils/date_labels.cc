/*
 * Turns the service's ISO-8601 texts into calendar dates and short labels. Both label functions go
 * through calendarDateOf and give none when it does, so parsing and the choice of zone are decided
 * in one place.
 */
#include "core/utils/date_labels.h"

#include <glib.h>

#include "core/i18n/tr.h"

namespace bl {

std::optional<CalendarDate> calendarDateOf(std::string_view iso) {
  std::string text(iso);
  // GLib wants a time; a date alone is midnight as written.
  if (text.size() == 10 && text.find('T') == std::string::npos) text += "T00:00:00";
  GTimeZone* utc = g_time_zone_new_utc();
  // The zone passed here applies to a text that names none. An offset in the text wins, and the
  // conversion below then moves the date: 2024-03-05T01:00:00+03:00 is 22:00 on March 4 in UTC.
  GDateTime* at = g_date_time_new_from_iso8601(text.c_str(), utc);
  g_time_zone_unref(utc);
  if (!at) return std::nullopt;
  GDateTime* inUtc = g_date_time_to_utc(at);
  g_date_time_unref(at);
  if (!inUtc) return std::nullopt;
  CalendarDate d{g_date_time_get_year(inUtc), g_date_time_get_month(inUtc), g_date_time_get_day_of_month(inUtc)};
  g_date_time_unref(inUtc);
  return d;
}

std::string monthAbbreviation(int month) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return {};
  return tr(kMonths[month - 1]);
}

std::optional<std::string> shortDateLabel(std::string_view iso) {
  auto d = calendarDateOf(iso);
  if (!d) return std::nullopt;
  return monthAbbreviation(d->month) + " " + std::to_string(d->day) + ", " + std::to_string(d->year);
}

std::optional<std::string> monthYearLabel(std::string_view iso, std::string_view prefix) {
  auto d = calendarDateOf(iso);
  if (!d) return std::nullopt;
  return std::string(prefix) + monthAbbreviation(d->month) + " " + std::to_string(d->year);
}

}  // namespace bl
