#pragma once
// What a refused stream claim or renewal means. Only a definite refusal (403,
// 404, or a refusal code of the service) may be remembered for the rest of a
// file; a transient one (401 while the session is refreshed, 408, 429) is
// tried again like a network failure.

#include <optional>
#include <string>

#include "core/api/api_exception.h"

namespace bl {

bool isDefiniteStreamRefusal(const ApiException& e);

// The player's text for a claim that failed, and whether it is a connection
// failure (the view then also offers Retry).
struct ClaimRefusalText {
  std::string text;
  bool offline = false;
};
ClaimRefusalText claimRefusalText(const ApiException& e);

}  // namespace bl
