#pragma once
// The Me screen's Subscription tab: the plan card and its line, the extend
// area, then the family, gift and invite cards of the membership's owners.

#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

class PremiumStatus;

struct PlanLines {
  std::string title;  // "Premium" or "Free"
  std::string line;
};
// None while the membership is unread.
std::optional<PlanLines> planLines(const PremiumStatus& status);

ui::Ref SubscriptionTab();

}  // namespace bl
