/*
 * Reads campaigns from JSON and answers what they mean for a buyer: the bonus days for a plan, a
 * line naming them, the campaign running on a rail and the time left. Parsing is lenient towards
 * the whole and strict towards the single entry, so one bad campaign is dropped and the others
 * stay. The functions keep no state, and those that depend on time take the current time as an
 * argument.
 */
#include "features/premium/data/campaign.h"

#include <algorithm>

#include "core/api/iso_time.h"
#include "core/i18n/tr.h"
#include "features/premium/data/payments_api.h"

namespace bl {

std::optional<std::int64_t> dateOfAny(const base::Json* j) {
  if (!j || j->is_null()) return std::nullopt;
  return parseIsoMs(j->is_string() ? j->get<std::string>() : base::dumpJson(*j));
}

std::vector<std::pair<std::string, std::int64_t>> bonusDaysFromJson(const base::Json* j) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  if (!j || !j->is_object()) return out;
  for (const auto& [key, value] : j->items()) {
    // Integer JSON numbers pass; 7.5, 7.0, "7", true and 0 are skipped without spoiling the other
    // keys.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 1) continue;
    out.emplace_back(key, value.get<std::int64_t>());
  }
  return out;
}

// All or nothing: title, end time and at least one usable bonus must be there. code has to be a
// string too, though it isn't kept.
std::optional<CampaignFace> CampaignFace::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto* code = base::member(j, "code");
  const auto* title = base::member(j, "title");
  if (!code || !code->is_string() || !title || !title->is_string() || title->get<std::string>().empty())
    return std::nullopt;
  auto ends = dateOfAny(base::member(j, "endsAt"));
  auto bonus = bonusDaysFromJson(base::member(j, "bonus"));
  if (!ends || bonus.empty()) return std::nullopt;
  return CampaignFace{title->get<std::string>(), *ends, std::move(bonus)};
}

Campaigns campaignsFromJson(const base::Json* j) {
  Campaigns out;
  if (!j || !j->is_object()) return out;
  for (const auto& [key, value] : j->items())
    if (auto face = CampaignFace::fromJson(value)) out.emplace_back(key, std::move(*face));
  return out;
}

std::int64_t bonusDays(const std::optional<CampaignFace>& campaign, const std::string& planCode) {
  if (!campaign) return 0;
  for (const auto& [code, days] : campaign->bonus)
    if (code == planCode) return days;
  return 0;
}

// Follows the order of plans, not of the campaign, and leaves out bonus codes that no given plan
// has.
std::string bonusLine(const std::optional<CampaignFace>& campaign, const std::vector<PremiumPlan>& plans) {
  std::string line;
  for (const auto& plan : plans) {
    const std::int64_t days = bonusDays(campaign, plan.code);
    if (days <= 0) continue;
    if (!line.empty()) line += " · ";
    line += trf("+{0} days on {1}", {days, tr(plan.name)});
  }
  return line;
}

std::optional<CampaignFace> liveCampaign(const std::optional<CampaignFace>& campaign, std::int64_t nowMs) {
  // The end itself is already over: endsAt equal to nowMs gives none.
  if (campaign && campaign->endsAt > nowMs) return campaign;
  return std::nullopt;
}

// The first entry with the rail's key decides; if that one has ended, no later entry is tried. A
// rail without a key has no campaign.
std::optional<CampaignFace> campaignOnRail(const Campaigns& campaigns, PayRail rail, std::int64_t nowMs) {
  const char* key = rail == PayRail::ethiopia ? "ET"
                    : rail == PayRail::india  ? "IN"
                    : rail == PayRail::world  ? "XX"
                                              : nullptr;
  if (!key) return std::nullopt;
  for (const auto& [country, face] : campaigns)
    if (country == key) return liveCampaign(face, nowMs);
  return std::nullopt;
}

// Days from 48 hours up, hours and minutes below that, minutes alone under one hour. Values round
// down, so 71 hours gives "2 days left" and 47 h 59 min gives "47h 59m left".
std::string endsIn(std::int64_t endMs, std::int64_t nowMs) {
  const std::int64_t left = endMs - nowMs;
  if (left <= 0) return tr("Ended");
  constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour;
  if (left >= 2 * kDay) return trf("{0} days left", {left / kDay});
  // At least 1, so the last 30 seconds read "1 min left" and not 0.
  if (left < kHour) return trf("{0} min left", {std::max<std::int64_t>(1, left / kMinute)});
  const std::int64_t minutes = (left % kHour) / kMinute;
  return trf("{0}h {1}m left", {left / kHour, (minutes < 10 ? "0" : "") + std::to_string(minutes)});
}

}  // namespace bl
