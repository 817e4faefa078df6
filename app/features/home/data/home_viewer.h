#pragma once
// The viewer as the personal rows see one, and the member history behind it:
// the viewer's watched titles read from the service and kept a day on the
// device ("home_member_history_v1:" + account id).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/auth/auth_user.h"

namespace bl {

struct ViewerTaste {
  std::vector<std::string> affinity;
  std::vector<std::string> genres;
  bool hasHistory = false;
};

struct MemberHistory {
  ViewerTaste taste;
  std::set<std::int64_t> watched;
};

struct ViewerProfile {
  bool signedIn = false;
  std::optional<std::string> gender;
  std::vector<std::string> affinity;
  std::vector<std::string> genres;
  bool hasHistory = false;
  std::optional<std::string> firstName;
};

inline constexpr const char* kMemberHistoryKey = "home_member_history_v1:";
inline constexpr std::int64_t kMemberHistoryMs = 86'400'000;

ViewerProfile viewerProfileFor(const AuthUser* user, const ViewerTaste* taste);
std::optional<std::string> firstNameOf(const AuthUser& user);

// The taste of the viewer's recent titles, and the affinity of their types.
ViewerTaste viewerTaste(const std::vector<ApiContent>& recent);
std::vector<std::string> viewerAffinity(const std::vector<std::string>& types);

// GET "/api/interactions/<kind>": the viewer's titles of one mark, in order.
base::Task<std::vector<ApiContent>> fetchMyInteraction(std::string kind, std::optional<int> limit = std::nullopt);

// Fails with the watched list's failure when no fresh cache exists.
base::Task<MemberHistory> loadMemberHistory(std::string accountId, std::function<std::int64_t()> nowMs);
void forgetMemberHistory(const std::string& accountId);

}  // namespace bl
