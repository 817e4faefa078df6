#pragma once
// Number, runtime and date formats, and the countdown shown before a plan runs out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bl {

using Moment = std::chrono::system_clock::time_point;

// 1234567 -> "1,234,567"; -1234 -> "-1,234".
std::string formatThousands(std::int64_t n);
// 1500 -> "1.5k", 999999 -> "1000k", 1250000 -> "1.25M".
std::string formatCompact(std::int64_t n);
// 1499 -> "1k", 1500 -> "2k", 2000000 -> "2M"; none counts as 0.
std::string formatVotes(std::optional<std::int64_t> n);
// 135 -> "2h 15m" (the Amharic edition uses its own unit words); none or < 1 -> "".
std::string formatRuntime(std::optional<std::int64_t> minutes);
// "5 March 2026" in local time, the month's name through tr.
std::string longDate(Moment when);

// Whole days of 24 hours left, rounded up; 0 once passed; none without an expiry.
std::optional<std::int64_t> daysLeft(std::optional<Moment> expiresAt, Moment now);

struct ExpiryNotice {
  std::string count;     // "<1" or the number of days
  std::string unit;      // "day left" / "days left"
  std::string sentence;  // the whole message, also the accessible label
  bool urgent = false;   // fewer than 4 days left
};

// The notice for a Premium plan that can be extended and ends within 1 to 7 days.
std::optional<ExpiryNotice> expiryNotice(std::optional<Moment> expiresAt, bool extendable, Moment now, bool premium);

// The later of the expiry and now, plus the days.
Moment extendedUntil(std::optional<Moment> expiresAt, std::int64_t days, Moment now);

}  // namespace bl
