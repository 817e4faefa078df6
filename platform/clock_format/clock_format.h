#pragma once
// The desktop's time-of-day format: the 24-hour clock unless the desktop's
// interface settings ask for 12 hours. A desktop without those settings
// installed answers 24 hours (the schema is looked up first, so it never aborts).

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// True for "24h" or when the desktop says nothing; false for "12h".
bool uses24HourClock();
// "14:05" or "2:05 PM".
std::string timeOfDay(int hour, int minute, bool twentyFour);

}  // namespace platform
