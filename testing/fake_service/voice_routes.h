#pragma once
// The parties' voice on the fake service, when a loopback voice room runs
// beside it (scripts/demo starts one and names it in BL_FAKE_VOICE_URL): voice
// is available, and a party's "/voice" answers that room's address with the
// asker's id as the token (the room takes a token as its identity). Without
// the variable nothing changes.

#include <nlohmann/json.hpp>

#include "testing/fake_service/party_screen_routes.h"

namespace bl::fake {

void installVoiceRoutes(FakeService& svc, const nlohmann::json& parties, PartyAsker asker);

}  // namespace bl::fake
