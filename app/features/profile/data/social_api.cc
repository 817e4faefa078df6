#include "features/profile/data/social_api.h"

#include <glib.h>

#include <memory>

#include "core/api/api_client.h"

namespace bl {

namespace {

// The id as one path segment.
std::string segment(const std::string& text) {
  std::unique_ptr<char, decltype(&g_free)> e(g_uri_escape_string(text.c_str(), nullptr, FALSE), g_free);
  return e.get();
}

}  // namespace

base::Task<> SocialApi::follow(std::string personId) {
  auto posting = api().postJson("/api/social/follow/" + segment(personId));
  co_await posting;
}

}  // namespace bl
