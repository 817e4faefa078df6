/*
 * Sends the social calls with the person's id escaped into one path segment; reading the
 * relationship turns failures into false, while follow and unfollow pass theirs to the caller.
 */
#include "features/profile/data/social_api.h"

#include "core/api/api_client.h"
#include "core/api/person_segment.h"
#include "core/utils/path_segment.h"

namespace bl {

base::Task<bool> SocialApi::following(std::string personId) {
  try {
    auto call = api().getJson("/api/social/relationship/" + resourceSegment(personId));
    const auto answer = co_await call;
    if (!answer || !answer->is_object()) co_return false;
    for (const char* key : {"following", "isFollowing"}) {
      auto it = answer->find(key);
      // The first key holding a non-null value decides, even against the other one, and a value
      // that is not a boolean counts as false.
      if (it != answer->end() && !it->is_null()) co_return it->is_boolean() && it->get<bool>();
    }
  } catch (const std::exception&) {
  }
  co_return false;
}

base::Task<> SocialApi::follow(std::string personId) {
  auto posting = api().postJson("/api/social/follow/" + personSegment(personId));
  co_await posting;
}

base::Task<> SocialApi::unfollow(std::string personId) {
  auto deleting = api().del("/api/social/follow/" + personSegment(personId));
  co_await deleting;
}

}  // namespace bl
