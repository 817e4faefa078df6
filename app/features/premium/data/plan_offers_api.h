#pragma once
// The viewer's personal offers: why an order stayed unpaid, the year-plan
// nudge, free gift months to hand out and the family-plan offer.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct UnpaidReason {
  std::string label, reason;
};

struct UnpaidAsk {
  std::string orderId, planName;
  std::vector<UnpaidReason> reasons;
  static std::optional<UnpaidAsk> fromJson(const base::Json* j);
};

struct YearNudge {
  std::string label;
  std::int64_t monthsInARow = 2;
  static std::optional<YearNudge> fromJson(const base::Json* j);
};

struct GiftMonth {
  std::string code, url;
  std::int64_t days = 31;
  std::string status = "active";
  std::optional<std::string> redeemedByName;
  std::optional<std::int64_t> redeemedAt;
  static std::optional<GiftMonth> fromJson(const base::Json& j);
  bool unused() const { return status == "active"; }
};

struct PlanOffers {
  std::optional<UnpaidAsk> unpaid;
  std::optional<YearNudge> year;
  std::vector<GiftMonth> giftMonths;
  bool family = false;

  static PlanOffers fromJson(const base::Json& j);
  // The same offers without the family offer (dismissed).
  PlanOffers copyWith() const;
};

base::Task<PlanOffers> fetchPlanOffers();
// offer "year" or "family"; action "seen", "tap" or "dismiss". Never fails on a refusal.
base::Task<> notePlanOffer(std::string offer, std::string action);
base::Task<> answerUnpaidWhy(std::string orderId, std::string reason);

}  // namespace bl
