#pragma once
// The titles a person or a studio is credited on, as one page.

#include <cstdint>

#include "base/async/task.h"
#include "core/api/api_content.h"

namespace bl {

base::Task<ApiPage> fetchPersonTitles(std::int64_t personId);
base::Task<ApiPage> fetchStudioTitles(std::int64_t studioId);

}  // namespace bl
