#pragma once
// The edition's free-days promotion: how many days the service offers this
// device now (GET "/api/am/promo"), and the claim of them for the device id
// (POST "/api/am/promo/claim"), which answers Premium's new end. A device that
// had its days already is refused with 409 "trial_used".

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace bl {

// Never fails: 0 on every failure.
base::Task<std::int64_t> fetchAmPromoDays(std::string device);
// Premium's new end (wall ms), none when the answer names none; throws the service's refusal.
base::Task<std::optional<std::int64_t>> claimAmPromo(std::string device);

}  // namespace bl
