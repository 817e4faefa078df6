#pragma once
// Calendar dates of the service's ISO-8601 texts, and their short labels. A
// text that names a zone gives the UTC date of its instant; one without a zone
// gives the date as written. Nothing turns into local time.
//
//   shortDateLabel("2024-03-05T23:30:00Z")  -> "Mar 5, 2024"
//   monthYearLabel("2024-03-05", "Joined ") -> "Joined Mar 2024"

#include <optional>
#include <string>
#include <string_view>

namespace bl {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

// A date alone is accepted; none when the text does not parse.
std::optional<CalendarDate> calendarDateOf(std::string_view iso);
// "Jan" .. "Dec" through tr.
std::string monthAbbreviation(int month);
// "Mar 5, 2024".
std::optional<std::string> shortDateLabel(std::string_view iso);
// prefix + "Mar 2024".
std::optional<std::string> monthYearLabel(std::string_view iso, std::string_view prefix = {});

}  // namespace bl
