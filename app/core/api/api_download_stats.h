#pragma once
// Download counts of one title.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct ApiDownloadStats {
  std::int64_t total = 0;
  std::int64_t month = 0;
  std::int64_t week = 0;
  std::int64_t today = 0;
  std::vector<std::int64_t> daily;

  // None when the value is not an object.
  static std::optional<ApiDownloadStats> fromJson(const base::Json& j);
};

}  // namespace bl
