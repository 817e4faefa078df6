#pragma once
// The demo's family plan and the cards around Premium (state.json's "familyPlan"):
//
//   "familyPlan": {"owner": "Abebe Kebede", "seats": 5, "members": 2, "daysLeft": 40,
//                  "geo": "ET", "markets": {...}, "welcomeBack": true}
//
// Any well-formed invite code looks up an open invite to the owner's family; joining makes
// the viewer a member of it, whose family the family screen then shows; leaving undoes it.
// With "role": "owner" the viewer owns the family instead, its members are "people" (each
// {"userId", "name", "email", "joinedAt"}) and "invites" links are out: invites are made
// and cancelled, members removed, and every invite looks up as the viewer's own family.
// "welcomeBack" offers a free day that a claim starts; "geo" is the country the service
// answers; "markets" the agent markets.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installFamilyRoutes(FakeService& svc, const nlohmann::json& plan);

}  // namespace bl::fake
