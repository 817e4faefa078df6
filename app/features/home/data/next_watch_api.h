#pragma once
// The viewer's recommendation shelves: GET "/api/me/recommendations".

#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"

namespace bl {

struct NextWatchData {
  std::vector<ApiShelf> shelves;
};

// The answer must be an object; its "eligible", "tier" and "progress" are type-checked, not kept.
base::Task<NextWatchData> fetchNextWatch();

}  // namespace bl
