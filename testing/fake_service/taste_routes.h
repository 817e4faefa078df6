#pragma once
// The taste-ranking game on the fake service, from the "taste" section of a fixtures folder's
// state.json: {"titles": [{"content_id": 101, "title": "...", "poster": "..."}, ...]}.
//
// A round pairs the titles in turn; each pick or skip counts, and the fifth ends the round. The
// ranking orders the titles by their wins. The favourite candidates come in pages of the titles.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installTasteRoutes(FakeService& svc, const nlohmann::json& taste);

}  // namespace bl::fake
