#pragma once
// The social calls on a person: following.

#include <string>

#include "base/async/task.h"

namespace bl {

class SocialApi {
 public:
  // Completes when the service accepted it; failures raise ApiException.
  static base::Task<> follow(std::string personId);
};

}  // namespace bl
