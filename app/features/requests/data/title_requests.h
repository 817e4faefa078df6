#pragma once
// The viewer's title requests on the service: asking for a title by its name
// or its link, and the requests asked so far.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct TitleRequest {
  std::int64_t id = 0;
  std::string title;
  std::optional<std::string> imdbId;
  std::string status;  // "pending", "added", "declined"
  std::optional<std::int64_t> contentId;
  std::optional<std::string> createdAt;
  static TitleRequest fromJson(const base::Json& j);
};

enum class RequestAnswer { available, requested, duplicate };

struct RequestOutcome {
  RequestAnswer answer = RequestAnswer::requested;
  // The catalogue's title when it is already here.
  std::optional<std::int64_t> contentId;
  std::string title;
  std::optional<TitleRequest> request;
};

// Asks for the title of the link when it is one, else for the query. Throws
// ApiException; its code "premium_required" means only members may ask.
base::Task<RequestOutcome> submitTitleRequest(std::string query, std::string link);
base::Task<std::vector<TitleRequest>> fetchMyTitleRequests();

inline constexpr const char* kRequestsNeedPremium = "premium_required";

}  // namespace bl
