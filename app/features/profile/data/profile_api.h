#pragma once
// Another viewer's public profile, public statistics and latest reviews, by
// handle (the user name without its "@", one escaped path segment). Only the
// profile read fails; the side reads answer none or nothing on any failure.
//
//   ApiProfile p = co_await ProfileApi::profile("moviefan");
//   std::optional<ApiProfileStats> s = co_await ProfileApi::stats("moviefan");

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"
#include "core/api/api_list.h"

namespace bl {

struct ApiProfileUser {
  std::string id;
  std::string name;
  std::string username;
  std::optional<std::string> displayUsername;
  std::optional<std::string> image;
  std::optional<std::string> createdAt;
  bool premium = false;

  // "@" and the display user name when present (even empty), else the user name.
  std::string handle() const;
  // "Joined Mar 2024".
  std::optional<std::string> joinedLabel() const;
  static ApiProfileUser fromJson(const base::Json& j);
};

struct ApiProfile {
  ApiProfileUser user;
  std::vector<ApiList> lists;
};

struct ApiProfileStats {
  std::int64_t watched = 0;
  std::int64_t watchedThisYear = 0;
  std::int64_t watchlist = 0;
  std::int64_t liked = 0;
  std::int64_t publicLists = 0;
  std::int64_t upvotes = 0;
  std::int64_t saved = 0;
  std::vector<ApiContent> recentlyWatched;
  static ApiProfileStats fromJson(const base::Json& j);
};

struct ApiUserReview {
  std::int64_t id = 0;
  std::int64_t contentId = 0;
  std::string body;
  std::int64_t score = 0;
  std::optional<double> rating;
  std::optional<std::string> createdAt;
  std::optional<std::string> title;
  std::optional<std::string> poster;
  std::optional<std::string> kindLabel;

  // "Mar 5, 2024".
  std::optional<std::string> dateLabel() const;
  static ApiUserReview fromJson(const base::Json& j);
};

class ProfileApi {
 public:
  // Fails with "User not found" (status 404) when the answer holds no user.
  static base::Task<ApiProfile> profile(std::string handle);
  static base::Task<std::optional<ApiProfileStats>> stats(std::string handle);
  // At most 5, newest first as the service sends them.
  static base::Task<std::vector<ApiUserReview>> reviews(std::string handle);
};

}  // namespace bl
