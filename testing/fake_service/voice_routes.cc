#include "testing/fake_service/voice_routes.h"

#include <cstdlib>
#include <string>

namespace bl::fake {

void installVoiceRoutes(FakeService& svc, const nlohmann::json& parties, const nlohmann::json& viewer) {
  const char* room = std::getenv("BL_FAKE_VOICE_URL");
  if (!room || !*room) return;
  nlohmann::json available = parties.value("available", nlohmann::json::object());
  available["voice"] = true;
  // Later routes answer first: these stand over the party routes' own.
  svc.on("GET", "/svc/api/watch-party/available").json(available);
  svc.on("POST", "/svc/api/watch-party/*/voice")
      .json({{"url", std::string(room)}, {"token", viewer.value("id", "viewer")}});
}

}  // namespace bl::fake
