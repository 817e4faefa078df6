#pragma once
// The terms everyone searches, as the service lists them.

#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

// Fails with the service call's failure or on an answer of another shape.
base::Task<std::vector<std::string>> fetchPopularSearches();
// The terms of one answer (throws on a shape it does not allow).
std::vector<std::string> popularTermsOf(const base::Json& answer);

}  // namespace bl
