/*
 * GLib parses the text and the result is cut to whole milliseconds; a text GLib rejects gives
 * none.
 */
#include "core/api/iso_time.h"

#include <glib.h>

#include <string>

namespace bl {

std::optional<std::int64_t> parseIsoMs(std::string_view text) {
  const std::string s(text);
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* at = g_date_time_new_from_iso8601(s.c_str(), utc);
  g_time_zone_unref(utc);
  if (!at) return std::nullopt;
  // Seconds times 1000 plus microseconds divided by 1000: 2 s and 345,678 µs give 2345.
  const std::int64_t ms = g_date_time_to_unix(at) * 1000 + g_date_time_get_microsecond(at) / 1000;
  g_date_time_unref(at);
  return ms;
}

}  // namespace bl
