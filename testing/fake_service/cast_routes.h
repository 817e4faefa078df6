#pragma once
// Stand-in TVs on the fake service, kept while it runs, from the "tvs" section
// of a fixtures folder's state.json:
//
//   {"available": true, "titles": {"42": "A title"},
//    "devices": [{"id": "den", "name": "Living room", "online": true, "state": {...}}],
//    "borrow": {"code": "TVK472", "device": {"id": "lobby", "name": "Lobby TV"}, "premium": true},
//    "pair": {"code": "PQR234", "device": {"id": "kitchen", "name": "Kitchen TV"}}}
//
// Each TV's event stream opens with a hello and its state; a command is
// answered with the next sequence number and applied to the state the TV then
// reports, as a TV running the service's app would. The borrow code lends its
// TV (listed once connected, until released); the pair code's TV is open, then
// approved for one status read, then connected and listed. "FREE23" names a TV
// that needs Premium, "SHUT23" is switched off and "MANY23" has had too many
// tries, on both pages; any other code is unknown.

#include <functional>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

// signedIn: whether a request comes with a live session (the code pages answer 401 without).
void installCastRoutes(FakeService& svc, const nlohmann::json& tvs,
                       std::function<bool(const RecordedRequest&)> signedIn = nullptr);

}  // namespace bl::fake
