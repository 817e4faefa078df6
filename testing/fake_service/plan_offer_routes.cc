/*
 * Answers both kinds of posted report with a fixed ok and keeps nothing.
 */
#include "testing/fake_service/plan_offer_routes.h"

#include <nlohmann/json.hpp>

namespace bl::fake {

void installPlanOfferRoutes(FakeService& svc) {
  for (const char* path : {"/svc/api/me/plan-offers/event", "/svc/api/premium/unpaid-why"})
    svc.on("POST", path).json({{"ok", true}});
}

}  // namespace bl::fake
