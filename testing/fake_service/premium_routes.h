#pragma once
// The service's payments on the fake service, kept while it runs, from the
// "premium" section of a fixtures folder's state.json:
//
//   {"offer": {"plans": [...], "familyPlans": [...], "rails": {...}, "patreon": {...}},
//    "membership": {...}, "planOffers": {...}, "referrals": {...},
//    "family": {...}, "familyPrices": {"ETB": [...]}, "paused": [9]}
//
// A new order waits for payment; a proof of it, or a return from its payment
// page ("/pay/<id>"), makes the next read of it "credited" and the viewer a
// member (credited is then told of the request that read it, so its viewer can
// become one too). The streams of the titles in "paused" answer the account pause.

#include <nlohmann/json.hpp>

#include <functional>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installPremiumRoutes(FakeService& svc, const nlohmann::json& premium,
                          std::function<void(const RecordedRequest&)> credited = {});

}  // namespace bl::fake
