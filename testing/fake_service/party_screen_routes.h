#pragma once
// The service's watch parties on the fake service, kept while it runs, from
// the "parties" section of a fixtures folder's state.json:
//
//   {"available": {"available": true, "canHost": true, "premium": true},
//    "titles": {"105": {"title": "...", "poster": "..."}},
//    "refuse": {"301": {"status": 403, "code": "hls_only", "message": "..."}},
//    "shareTargets": {"friends": [...], "items": [...]},
//    "parties": {"LIVE1": {"preview": {...}, "state": {...}}}}
//
// A start makes a live party hosted by the viewer (or answers the title's
// refusal); a preview, join, state or heartbeat reads the party as it is now;
// a join makes the viewer a present member, a leave takes them out. Party
// events open with "hello" and the state and stay open.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installPartyScreenRoutes(FakeService& svc, const nlohmann::json& parties, nlohmann::json viewer);

}  // namespace bl::fake
