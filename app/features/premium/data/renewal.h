#pragma once
// The early-renewal offer to a member: extra days on plans bought before the
// bonus and the renewal window end.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct RenewalBonus {
  std::int64_t endsAt = 0;
  std::vector<std::pair<std::string, std::int64_t>> days;
  static std::optional<RenewalBonus> fromJson(const base::Json* j);
};

struct RenewalFace {
  std::int64_t endsAt = 0;
  std::optional<RenewalBonus> bonus;
  static std::optional<RenewalFace> fromJson(const base::Json* j);
};

std::int64_t earlyDays(const std::optional<RenewalFace>& renewal, const std::string& planCode, std::int64_t nowMs);
// The moment until which the bonus holds, none when it does not.
std::optional<std::int64_t> earlyBy(const std::optional<RenewalFace>& renewal, std::int64_t nowMs);

}  // namespace bl
