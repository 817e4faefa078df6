#pragma once
// What the demo's service hears of the viewer's own offers: the offer events ("seen", "tap",
// "dismiss") and the reason an order stayed unpaid. Both are taken and answered "ok"; the
// offers themselves are state.json's "premium"/"planOffers" (premium_routes).

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installPlanOfferRoutes(FakeService& svc);

}  // namespace bl::fake
