#pragma once
// The account's sign-in methods and sessions on the fake service, kept while
// it runs, from the "settings" section of a fixtures folder's state.json:
//
//   {"accounts": [{"providerId": "google", "accountId": "g-1"}, {"providerId": "credential"}],
//    "googleEmail": "demo@gmail.test",
//    "otherSessions": [{"token": "...", "userAgent": "...", "ipAddress": "...", "updatedAt": "..."}]}
//
// A first password adds the password method (409 once there is one); unlinking
// Google works only beside a password; ending sessions removes them from the
// list, which always starts with the caller's own session. Without a live
// session (sessionOf answering none) the routes answer 401.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

// `user` reaches the signed-in viewer's record, which profile and privacy writes change.
void installSettingsRoutes(FakeService& svc, const nlohmann::json& settings,
                           std::function<std::optional<std::string>(const RecordedRequest&)> sessionOf,
                           std::function<nlohmann::json&()> user);

}  // namespace bl::fake
