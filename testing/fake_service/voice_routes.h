#pragma once
// The parties' voice on the fake service, when a loopback voice room runs
// beside it (scripts/demo starts one and names it in BL_FAKE_VOICE_URL): voice
// is available, and a party's "/voice" answers that room's address with the
// viewer's id as the token (the room takes a token as its identity). Without
// the variable nothing changes.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installVoiceRoutes(FakeService& svc, const nlohmann::json& parties, const nlohmann::json& viewer);

}  // namespace bl::fake
