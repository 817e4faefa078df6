/*
 * Puts voice on the fake service only when the environment names a room, read once at install
 * time.
 */
#include "testing/fake_service/voice_routes.h"

#include <cstdlib>
#include <string>

namespace bl::fake {

void installVoiceRoutes(FakeService& svc, const nlohmann::json& parties, PartyAsker asker) {
  const char* room = std::getenv("BL_FAKE_VOICE_URL");
  if (!room || !*room) return;
  // A copy, so the section's other flags survive and the caller's fixture stays unchanged.
  nlohmann::json available = parties.value("available", nlohmann::json::object());
  available["voice"] = true;
  // Later routes answer first: these stand over the party routes' own.
  svc.on("GET", "/svc/api/watch-party/available").json(available);
  svc.on("POST", "/svc/api/watch-party/*/voice").handle([url = std::string(room), asker](const RecordedRequest& r) {
    const std::optional<nlohmann::json> user = asker(r);
    // No user from asker means no token: 401.
    if (!user) return jsonAnswer({{"message", "Sign in first"}}, 401);
    return jsonAnswer({{"url", url}, {"token", user->value("id", "viewer")}});
  });
}

}  // namespace bl::fake
