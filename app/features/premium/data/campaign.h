#pragma once
// Campaigns: bonus days on plans of one rail until an end time, keyed by the
// rail's country ("ET", "IN", "XX").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.h"

namespace bl {

enum class PayRail;
struct PremiumPlan;

struct CampaignFace {
  std::string title;
  std::int64_t endsAt = 0;  // wall ms
  std::vector<std::pair<std::string, std::int64_t>> bonus;

  static std::optional<CampaignFace> fromJson(const base::Json& j);
};

using Campaigns = std::vector<std::pair<std::string, CampaignFace>>;

// A date text (another value is read as its JSON text, so it gives none).
std::optional<std::int64_t> dateOfAny(const base::Json* j);

Campaigns campaignsFromJson(const base::Json* j);
// Whole days of 1 or more by key; anything else is left out.
std::vector<std::pair<std::string, std::int64_t>> bonusDaysFromJson(const base::Json* j);

std::int64_t bonusDays(const std::optional<CampaignFace>& campaign, const std::string& planCode);
// "+7 days on Year · +3 days on Month", "" without any.
std::string bonusLine(const std::optional<CampaignFace>& campaign, const std::vector<PremiumPlan>& plans);
std::optional<CampaignFace> liveCampaign(const std::optional<CampaignFace>& campaign, std::int64_t nowMs);
std::optional<CampaignFace> campaignOnRail(const Campaigns& campaigns, PayRail rail, std::int64_t nowMs);
// "Ended", "3 days left", "36h 00m left", "12 min left".
std::string endsIn(std::int64_t endMs, std::int64_t nowMs);

}  // namespace bl
