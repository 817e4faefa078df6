#pragma once
// The recaps of ended parties on the fake service, from the "recaps" section of a fixtures
// folder's state.json, by party code:
//
//   {"K7Q2": {"code": "K7Q2", "item": {...}, "people": [...], "moments": [...]}}
//
// GET /svc/api/watch-party/<code>/recap answers {"recap": ...}, or 404 for a code it lacks.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installRecapRoutes(FakeService& svc, const nlohmann::json& recaps);

}  // namespace bl::fake
