/*
 * Turns counts, durations and dates into short display texts, with unit words and month names
 * following the edition or the translation lookup. Decimals are rounded in integers, so results do
 * not depend on how a fraction is stored in binary. The expiry functions take the current time as
 * a parameter, and the notice builds on daysLeft, which rounds a started day up.
 */
#include "core/formats.h"

#include <ctime>

#include "core/edition.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

constexpr auto kDay = std::chrono::hours(24);

// Digits of a non-negative value with the given number of decimals, rounded
// half away from zero, as exact decimal arithmetic (no binary-float ties).
std::string scaled(std::uint64_t n, std::uint64_t divisor, int decimals, bool trimAllZeros) {
  std::uint64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  // The divisor must be a multiple of unit. For 1250 with divisor 1000 and one decimal, the step
  // is 100 and q is (1250 + 50) / 100 = 13, which prints as 1.3.
  std::uint64_t step = divisor / unit;
  std::uint64_t q = (n + step / 2) / step;
  std::string whole = std::to_string(q / unit);
  std::string frac = std::to_string(q % unit);
  // Restores leading zeros the number lost: 1,050,000 in millions with two decimals gives q 105,
  // and the remainder 5 becomes 05 for 1.05.
  frac.insert(0, static_cast<std::size_t>(decimals) - frac.size(), '0');
  if (trimAllZeros) {
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  } else if (frac == std::string(static_cast<std::size_t>(decimals), '0')) {
    frac.clear();
  }
  return frac.empty() ? whole : whole + "." + frac;
}

}  // namespace

std::string formatThousands(std::int64_t n) {
  bool negative = n < 0;
  // Negating in unsigned arithmetic also handles the smallest 64-bit value, whose positive form
  // does not fit the signed type.
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string digits = std::to_string(v);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three, as in 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string formatCompact(std::int64_t n) {
  if (n < 1000) return std::to_string(n);
  auto v = static_cast<std::uint64_t>(n);
  if (n <= 999'999) return scaled(v, 1000, 1, false) + "k";
  return scaled(v, 1'000'000, 2, true) + "M";
}

std::string formatVotes(std::optional<std::int64_t> count) {
  std::int64_t n = count.value_or(0);
  if (n < 1000) return std::to_string(n);
  auto v = static_cast<std::uint64_t>(n);
  if (n < 1'000'000) return std::to_string((v + 500) / 1000) + "k";
  return scaled(v, 1'000'000, 1, false) + "M";
}

std::string formatRuntime(std::optional<std::int64_t> minutes) {
  if (!minutes || *minutes < 1) return "";
  std::int64_t hours = *minutes / 60;
  std::int64_t rest = *minutes % 60;
  const char* h = AppEdition::amharic ? " ሰዓት" : "h";
  const char* m = AppEdition::amharic ? " ደቂቃ" : "m";
  if (hours == 0) return std::to_string(rest) + m;
  if (rest == 0) return std::to_string(hours) + h;
  return std::to_string(hours) + h + " " + std::to_string(rest) + m;
}

std::string longDate(Moment when) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return std::to_string(local.tm_mday) + " " + tr(kMonths[local.tm_mon]) + " " + std::to_string(local.tm_year + 1900);
}

std::optional<std::int64_t> daysLeft(std::optional<Moment> expiresAt, Moment now) {
  if (!expiresAt) return std::nullopt;
  auto left = *expiresAt - now;
  if (left <= Moment::duration::zero()) return 0;
  auto dayTicks = std::chrono::duration_cast<Moment::duration>(kDay).count();
  // Rounds up: exactly 24 hours give 1, and one tick more gives 2.
  return (left.count() + dayTicks - 1) / dayTicks;
}

std::optional<ExpiryNotice> expiryNotice(std::optional<Moment> expiresAt, bool extendable, Moment now, bool premium) {
  if (!premium || !extendable || !expiresAt) return std::nullopt;
  std::int64_t days = *daysLeft(expiresAt, now);
  if (days < 1 || days > 7) return std::nullopt;
  ExpiryNotice notice;
  notice.urgent = days < 4;
  // This holds exactly when days is 1, so the other branch counts from 2 to 7 and its plural unit
  // fits.
  if (*expiresAt - now <= kDay) {
    notice.count = "<1";
    notice.unit = tr("day left");
    notice.sentence = tr("Your plan expires in less than a day");
  } else {
    notice.count = std::to_string(days);
    notice.unit = tr("days left");
    notice.sentence = trf("{0} days left until your plan expires", {days});
  }
  return notice;
}

Moment extendedUntil(std::optional<Moment> expiresAt, std::int64_t days, Moment now) {
  // Time still left is kept, since the new days are added to a future expiry; an expired or absent
  // one counts from now.
  Moment from = expiresAt && *expiresAt > now ? *expiresAt : now;
  return from + days * kDay;
}

}  // namespace bl
