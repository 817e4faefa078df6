/*
 * Works out the local offer for a month of Premium. loadCountryPromo asks the service for the
 * country, falls back on the process locale, then fetches the Ethiopian plans or the agent markets
 * and hands the JSON to telebirrPromo or agentPromo. Those two share the helpers for the month
 * plan, the daily price and the bonus. The answers are read through small accessors that yield
 * null or none for a missing or mistyped value, so an incomplete answer ends in no promotion or
 * one with fewer details. Hiding the promotion is separate and rests on one stored time.
 */
#include "features/premium/data/country_promo.h"

#include <cmath>
#include <cstdlib>

#include "base/async/clock.h"
#include "core/api/api_client.h"
#include "core/api/iso_time.h"
#include "core/i18n/tr.h"
#include "features/premium/data/payment_rules.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

struct Country {
  const char *key, *flag, *name, *slug;
};
// Keys are upper case and compared exactly, so a code from outside goes through upper() first.
constexpr Country kCountries[] = {{"ET", "🇪🇹", "Ethiopia", "ethiopia"},
                                  {"IN", "🇮🇳", "India", "india"},
                                  {"KE", "🇰🇪", "Kenya", "kenya"},
                                  {"NG", "🇳🇬", "Nigeria", "nigeria"},
                                  {"GH", "🇬🇭", "Ghana", "ghana"}};

const Country* countryOf(std::string_view key) {
  for (const Country& c : kCountries)
    if (key == c.key) return &c;
  return nullptr;
}

constexpr std::int64_t kHideMs = 1'209'600'000;  // 14 days

// Accepts null and gives null, so lookups can be nested without checks between them. The result
// points into the document, which must outlive it.
const base::Json* at(const base::Json* j, std::string_view key) {
  if (!j || !j->is_object()) return nullptr;
  const auto it = j->find(std::string(key));
  return it == j->end() ? nullptr : &*it;
}
const base::Json* objectAt(const base::Json* j, std::string_view key) {
  const base::Json* v = at(j, key);
  return v && v->is_object() ? v : nullptr;
}
std::optional<std::string> textOf(const base::Json* v) {
  return v && v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
}
std::optional<double> numberOf(const base::Json* v) {
  return v && v->is_number() ? std::optional(v->get<double>()) : std::nullopt;
}
// Touches ASCII letters alone, so the process locale can't change the outcome.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}
// The first plan object whose code is "month".
const base::Json* monthPlan(const base::Json* holder) {
  const base::Json* plans = at(holder, "plans");
  if (!plans || !plans->is_array()) return nullptr;
  for (const base::Json& p : *plans)
    if (p.is_object() && textOf(at(&p, "code")) == "month") return &p;
  return nullptr;
}
// Rounds a scaled value up without pushing an exact one to the next step.
double up(double scaled) { return std::ceil(scaled - 0.000000001); }

}  // namespace

std::string CountryPromo::flag() const { return countryOf(country) ? countryOf(country)->flag : ""; }
// For a country outside the table the name falls back to the code itself, while flag and slug are
// empty.
std::string CountryPromo::name() const { return countryOf(country) ? countryOf(country)->name : country; }
std::string CountryPromo::slug() const { return countryOf(country) ? countryOf(country)->slug : ""; }

// A service code outside the table doesn't end the search: "US" with locale "IN" gives "IN".
std::optional<std::string> promoCountry(std::optional<std::string> service, std::optional<std::string> locale) {
  for (const auto& code : {service, locale})
    if (code && countryOf(upper(*code))) return upper(*code);
  return std::nullopt;
}

std::optional<std::string> localeCountry() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first one with a value decides, even without a
    // country in it: LC_ALL=C gives none although LANG may name one.
    if (!value || !*value) continue;
    std::string s = value;
    // Cuts the encoding and the modifier: "am_ET.UTF-8@x" becomes "am_ET", and the part after the
    // bar is "ET".
    s = s.substr(0, s.find_first_of(".@"));
    const auto bar = s.find('_');
    if (bar == std::string::npos || bar + 1 >= s.size()) return std::nullopt;
    return s.substr(bar + 1);
  }
  return std::nullopt;
}

std::optional<PromoBonus> monthBonus(const base::Json* campaign, std::int64_t nowMs) {
  if (!campaign || !campaign->is_object()) return std::nullopt;
  const auto title = textOf(at(campaign, "title"));
  if (!title || title->empty()) return std::nullopt;
  const base::Json* ends = at(campaign, "endsAt");
  if (!ends) return std::nullopt;
  const auto endsAt = parseIsoMs(ends->is_string() ? ends->get<std::string>() : ends->dump());
  // An ended campaign is dropped here, so a bonus that is returned was live at nowMs.
  if (!endsAt || *endsAt <= nowMs) return std::nullopt;
  const base::Json* month = at(objectAt(campaign, "bonus"), "month");
  if (!month || !month->is_number_integer() || month->get<std::int64_t>() <= 0) return std::nullopt;
  return PromoBonus{*title, month->get<std::int64_t>(), *endsAt};
}

// Rounds up, so the daily price shown is never below the real one: to whole units from 10, to
// tenths below. 500.00 over 30 days is 16.67 and gives 17; 299.00 is 9.97 and gives 10.0. The
// result goes back to minor units for money().
std::optional<std::string> perDay(std::int64_t amountMinor, std::string_view currency, std::int64_t days) {
  if (amountMinor <= 0 || days <= 0) return std::nullopt;
  const double daily = double(amountMinor) / 100 / double(days);
  // Under one cedi a day the price is given in hundredths: 20.00 over 30 days is 0.667, shown as
  // 67 pesewas.
  if (currency == "GHS" && daily < 1) return trf("{0} pesewas", {std::int64_t(up(daily * 100))});
  const double rounded = daily >= 10 ? up(daily) : up(daily * 10) / 10;
  return money(std::llround(rounded * 100), currency);
}

std::string methodsInWords(const std::vector<std::string>& methods) {
  std::vector<std::string> words;
  for (std::string m : methods) {
    // 13 is the length of "Bank transfer"; what follows is kept, so "Bank transfer (Equity)" keeps
    // its bank.
    if (m.rfind("Bank transfer", 0) == 0) m = tr("bank transfer") + m.substr(13);
    words.push_back(std::move(m));
  }
  if (words.empty()) return "";
  if (words.size() == 1) return words[0];
  std::string head;
  // Joins all but the last word with commas; the last goes behind the "or", as in "A, B or C".
  for (std::size_t i = 0; i + 1 < words.size(); ++i) head += (i ? ", " : "") + words[i];
  return trf("{0} or {1}", {head, words.back()});
}

std::optional<CountryPromo> telebirrPromo(const base::Json& plans, std::int64_t nowMs) {
  const base::Json* ethiopia = objectAt(objectAt(&plans, "rails"), "ethiopia");
  const base::Json* available = at(ethiopia, "available");
  // Only a JSON true opens the rail; a missing value, 1 or "true" counts as closed.
  if (!available || !available->is_boolean() || !available->get<bool>()) return std::nullopt;
  const base::Json* plan = monthPlan(&plans);
  if (!plan) return std::nullopt;
  const base::Json* list = at(plan, "listEtbMinor");
  // The list price goes before etbMinor whenever the key is present. If it's there but not a
  // number, etbMinor isn't tried and there is no promotion.
  const auto price = numberOf(list ? list : at(plan, "etbMinor"));
  if (!price || *price <= 0) return std::nullopt;
  const std::int64_t minor = std::int64_t(*price);
  CountryPromo p{.country = "ET", .price = money(minor, "ETB"), .methods = tr("Telebirr")};
  // Without durationDays the count is 0, for which perDay gives none; the promotion itself stays.
  p.perDay = perDay(minor, "ETB", std::int64_t(numberOf(at(plan, "durationDays")).value_or(0)));
  p.bonus = monthBonus(at(objectAt(&plans, "campaigns"), "ET"), nowMs);
  return p;
}

std::optional<CountryPromo> agentPromo(const base::Json& markets, const std::string& country, std::int64_t nowMs) {
  const base::Json* list = at(&markets, "markets");
  if (!list || !list->is_array()) return std::nullopt;
  for (const base::Json& m : *list) {
    if (!m.is_object() || textOf(at(&m, "country")) != country) continue;
    // Having no agent online ends the search, whereas a market without a month plan is passed over
    // and a later entry for the same country can still answer.
    if (numberOf(at(&m, "agentsOnline")).value_or(0) <= 0) return std::nullopt;
    const base::Json* plan = monthPlan(&m);
    if (!plan) continue;
    const auto price = textOf(at(plan, "price"));
    if (!price || price->empty()) return std::nullopt;
    std::vector<std::string> methods;
    if (const base::Json* ways = at(&m, "methods"); ways && ways->is_array())
      for (const base::Json& w : *ways) methods.push_back(w.is_string() ? w.get<std::string>() : w.dump());
    CountryPromo p{.country = country, .price = *price, .methods = methodsInWords(methods)};
    const auto amount = numberOf(at(plan, "amountMinor"));
    const auto days = numberOf(at(plan, "durationDays"));
    const auto currency = textOf(at(&m, "currency"));
    // The daily price needs amount, days and currency together. The price text is the service's
    // own and doesn't depend on them.
    if (amount && days && currency) p.perDay = perDay(std::int64_t(*amount), *currency, std::int64_t(*days));
    p.bonus = monthBonus(at(&m, "campaign"), nowMs);
    return p;
  }
  return std::nullopt;
}

bool promoHidden(const platform::Prefs& prefs, std::int64_t nowMs) {
  const auto at = prefs.getInt(kPromoHiddenKey);
  // Never hidden means no stored time and gives false. Exactly 14 days after hiding the promotion
  // is back.
  return at && nowMs - *at < kHideMs;
}

void hidePromo(platform::Prefs& prefs, std::int64_t nowMs) { prefs.setInt(kPromoHiddenKey, nowMs); }

base::Task<std::optional<CountryPromo>> loadCountryPromo() {
  try {
    const Decoded geo = co_await api().getJson("/api/geo");
    // A failed country request isn't the end: service is then none and the locale decides alone.
    const std::optional<std::string> service = geo ? textOf(at(&*geo, "country")) : std::nullopt;
    const auto country = promoCountry(service, localeCountry());
    if (!country) co_return std::nullopt;
    // Wall time, because the campaigns' end times are calendar dates.
    const std::int64_t now = base::clock().wallMs();
    if (*country == "ET") {
      const Decoded plans = co_await api().getJson("/api/payments/plans");
      co_return plans ? telebirrPromo(*plans, now) : std::nullopt;
    }
    const Decoded markets = co_await api().getJson("/api/payments/agent/markets");
    co_return markets ? agentPromo(*markets, *country, now) : std::nullopt;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace bl
