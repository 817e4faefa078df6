#pragma once
// The social calls on a person, by user id (one escaped path segment):
// whether the viewer follows them, following and unfollowing.

#include <string>

#include "base/async/task.h"

namespace bl {

class SocialApi {
 public:
  // "following", else "isFollowing"; false for anything else and on any failure.
  static base::Task<bool> following(std::string personId);
  // Complete when the service accepted; failures raise ApiException.
  static base::Task<> follow(std::string personId);
  static base::Task<> unfollow(std::string personId);
};

}  // namespace bl
