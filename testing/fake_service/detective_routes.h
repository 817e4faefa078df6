#pragma once
// The detective game on the fake service, from the "detective" section of a fixtures folder's
// state.json: {"first": "2026-12-14", "max": 10, "answers": [ids], "free": [ids],
// "facts": {"103": {"country": [...], "rating": 8.1, "people": [...]}}}, with each title's name,
// year, kind, genres and poster from the guessing games' "titles".
//
// Today's case follows the real clock like the guessing games. Every guess is judged against the
// case's answer, tile by tile; the day's plays are kept, so today's case, its statistics and a
// free run read back what was guessed.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installDetectiveRoutes(FakeService& svc, const nlohmann::json& section, const nlohmann::json& titles);

}  // namespace bl::fake
