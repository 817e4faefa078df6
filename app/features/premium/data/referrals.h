#pragma once
// The referral programme: the viewer's code and link, what friends earned,
// and who invited this viewer.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct ReferralInvite {
  std::string firstName;
  std::int64_t days = 0;
  static std::optional<ReferralInvite> fromJson(const base::Json* j);
};

struct ReferralView {
  bool on = false;
  std::optional<std::string> code;
  std::int64_t days = 0, minPlanDays = 0, paid = 0, daysEarned = 0;
  std::optional<ReferralInvite> invitedBy;

  static std::optional<ReferralView> fromJson(const base::Json& j);
  // The site's "/r/" link with the code.
  std::optional<std::string> link() const;
};

// The view while the programme is on; none on any failure.
base::Task<std::optional<ReferralView>> fetchReferrals();
std::string inviteText(const ReferralView& view);

}  // namespace bl
