/*
 * Reads the early-renewal offer from JSON and answers how many bonus days a plan gets now and
 * until when. The two parsers yield nothing when a required part is missing, and both queries go
 * through liveBonus, so they agree on whether the bonus holds. The time is passed in by the
 * caller, in the unit of the parsed dates.
 */
#include "features/premium/data/renewal.h"

#include <algorithm>

#include "features/premium/data/campaign.h"

namespace bl {

namespace {

// The bonus while both it and the window hold.
const RenewalBonus* liveBonus(const std::optional<RenewalFace>& renewal, std::int64_t nowMs) {
  if (!renewal || !renewal->bonus) return nullptr;
  // An end equal to now already counts as over.
  if (renewal->bonus->endsAt <= nowMs || renewal->endsAt <= nowMs) return nullptr;
  return &*renewal->bonus;
}

}  // namespace

std::optional<RenewalBonus> RenewalBonus::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  const auto* code = base::member(*j, "code");
  // The code must be present as a string, though its value isn't kept.
  if (!code || !code->is_string()) return std::nullopt;
  auto ends = dateOfAny(base::member(*j, "endsAt"));
  auto days = bonusDaysFromJson(base::member(*j, "days"));
  if (!ends || days.empty()) return std::nullopt;
  return RenewalBonus{*ends, std::move(days)};
}

std::optional<RenewalFace> RenewalFace::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  auto ends = dateOfAny(base::member(*j, "endsAt"));
  if (!ends) return std::nullopt;
  // An unreadable bonus leaves the window itself standing.
  return RenewalFace{*ends, RenewalBonus::fromJson(base::member(*j, "bonus"))};
}

std::int64_t earlyDays(const std::optional<RenewalFace>& renewal, const std::string& planCode, std::int64_t nowMs) {
  const RenewalBonus* bonus = liveBonus(renewal, nowMs);
  if (!bonus) return 0;
  for (const auto& [code, days] : bonus->days)
    if (code == planCode) return days;
  return 0;
}

std::optional<std::int64_t> earlyBy(const std::optional<RenewalFace>& renewal, std::int64_t nowMs) {
  const RenewalBonus* bonus = liveBonus(renewal, nowMs);
  if (!bonus) return std::nullopt;
  return std::min(renewal->endsAt, bonus->endsAt - 1);
}

}  // namespace bl
