#pragma once
// Follow picks: the ongoing series the service offers a viewer to follow,
// once per account ("/api/me/follow-picks").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct FollowChoice {
  std::int64_t contentId = 0;
  std::string title;
  std::string poster;

  // None unless "content_id" is above 0 and "poster" a non-empty text; a
  // mistyped "title" throws JsonTypeError.
  static std::optional<FollowChoice> fromJson(const base::Json& j);
};

struct FollowPicksAnswer {
  bool ask = false;
  std::vector<FollowChoice> items;
};

inline constexpr const char* kFollowDoneKey = "bl:follow:done:";

// One attempt, no answer cache; none when the call fails or the answer is not an object.
base::Task<std::optional<FollowPicksAnswer>> checkFollowPicks();
// Tells the service the sheet was shown; not awaited, failures dropped.
void followPicksShown();
// Sends the chosen ids; gives the ids the service followed. Failures reach the caller.
base::Task<std::vector<std::int64_t>> answerFollowPicks(std::vector<std::int64_t> ids);

}  // namespace bl
