#pragma once
// Stand-in TVs on the fake service, kept while it runs, from the "tvs" section
// of a fixtures folder's state.json:
//
//   {"available": true, "titles": {"42": "A title"},
//    "devices": [{"id": "den", "name": "Living room", "online": true, "state": {...}}]}
//
// Each TV's event stream opens with a hello and its state; a command is
// answered with the next sequence number and applied to the state the TV then
// reports, as a TV running the service's app would.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installCastRoutes(FakeService& svc, const nlohmann::json& tvs);

}  // namespace bl::fake
