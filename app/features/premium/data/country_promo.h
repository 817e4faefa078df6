#pragma once
// The country promotion: whether the viewer is in one of the five countries
// where Premium sells at a local price, what a month costs there, how one
// pays, what that comes to a day, and a campaign's bonus days on the month.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace platform {
class Prefs;
}

namespace bl {

struct PromoBonus {
  std::string title;
  std::int64_t month = 0;  // bonus days on the month plan
  std::int64_t endsAt = 0;  // wall ms
  bool liveAt(std::int64_t nowMs) const { return endsAt > nowMs; }
};

struct CountryPromo {
  std::string country, price, methods;
  std::optional<std::string> perDay;
  std::optional<PromoBonus> bonus;
  // From the fixed country table.
  std::string flag() const;
  std::string name() const;
  std::string slug() const;
};

// Never fails: none on every failure.
base::Task<std::optional<CountryPromo>> loadCountryPromo();

// The service's code before the locale's, whichever is a promotion country first.
std::optional<std::string> promoCountry(std::optional<std::string> service, std::optional<std::string> locale);
// The country of LC_ALL, LC_MESSAGES or LANG ("am_ET.UTF-8" gives "ET").
std::optional<std::string> localeCountry();
std::optional<CountryPromo> telebirrPromo(const base::Json& plans, std::int64_t nowMs);
std::optional<CountryPromo> agentPromo(const base::Json& markets, const std::string& country, std::int64_t nowMs);
std::optional<PromoBonus> monthBonus(const base::Json* campaign, std::int64_t nowMs);
std::optional<std::string> perDay(std::int64_t amountMinor, std::string_view currency, std::int64_t days);
std::string methodsInWords(const std::vector<std::string>& methods);

inline constexpr std::string_view kPromoHiddenKey = "bl:country-promo:hidden";
// Hidden less than 14 days ago.
bool promoHidden(const platform::Prefs& prefs, std::int64_t nowMs);
void hidePromo(platform::Prefs& prefs, std::int64_t nowMs);

}  // namespace bl
