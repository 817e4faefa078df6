#pragma once
// The circles' clock texts: local times, day headings and ages. Local time is
// the process's zone unless a test puts another in its place; "now" is the
// base clock's wall time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "features/circle/data/circle_models.h"

namespace bl {

struct LocalTime {
  CalendarDay day;
  int hour = 0, minute = 0;
};

// An identifier GLib's zones know ("Europe/Paris", "UTC", "+05:30"); none puts the local zone back.
void setCircleZoneForTest(std::optional<std::string> zone);

std::optional<LocalTime> localTimeAt(std::int64_t unixMs);
// An ISO-8601 text in local time; none when it does not parse.
std::optional<LocalTime> localTimeOf(std::string_view iso);
CalendarDay localToday();

// "Today", "Yesterday", a weekday up to 6 days back, else "5 March", with the year when not this one.
std::string dayLabel(const CalendarDay& day);
// How long ago: "now", "5m", "3h", "6d", "2w"; empty when the text is not a time.
std::string agoText(std::string_view iso);
// "9:05 PM"; empty when the text is not a time.
std::string clockLabel(std::string_view iso);

}  // namespace bl
