/*
 * Reads the desktop's clock setting through GSettings and formats a time in either style; each gap
 * in the settings leads to the 24-hour answer.
 */
#include "platform/clock_format/clock_format.h"

#include <gio/gio.h>

#include <cstdio>

namespace platform {

bool uses24HourClock() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return true;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return true;
  // g_settings_get_string aborts on a key the schema lacks, so the key is checked as well as the
  // schema.
  const bool has = g_settings_schema_has_key(schema, "clock-format");
  g_settings_schema_unref(schema);
  if (!has) return true;
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  gchar* format = g_settings_get_string(settings, "clock-format");
  const bool twelve = format && std::string(format) == "12h";
  g_free(format);
  g_object_unref(settings);
  return !twelve;
}

std::string timeOfDay(int hour, int minute, bool twentyFour) {
  char out[16];
  if (twentyFour) {
    std::snprintf(out, sizeof out, "%02d:%02d", hour, minute);
  } else {
    // Hours 0 and 12 both show as 12, and 13 becomes 1.
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(out, sizeof out, "%d:%02d %s", h, minute, hour < 12 ? "AM" : "PM");
  }
  return out;
}

}  // namespace platform
