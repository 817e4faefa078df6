/*
 * Reads a title's download counts from JSON, with 0 for missing numbers.
 */
#include "core/api/api_download_stats.h"

#include "core/api/api_json.h"

namespace bl {

std::optional<ApiDownloadStats> ApiDownloadStats::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  ApiDownloadStats s;
  s.total = numericAt(j, "total").value_or(0);
  s.week = numericAt(j, "week").value_or(0);
  // A missing month takes the week's count: week 12 without a month gives 12, so the week must be
  // read first.
  s.month = presentMember(j, "month") ? numericAt(j, "month").value_or(0) : s.week;
  s.today = numericAt(j, "today").value_or(0);
  if (const base::Json* daily = presentMember(j, "daily")) {
    if (!daily->is_array()) throw base::JsonTypeError("\"daily\" should be a list");
    for (const auto& d : *daily) {
      if (d.is_object()) s.daily.push_back(numericAt(d, "count").value_or(0));
    }
  }
  return s;
}

}  // namespace bl
