// Premium: the road to the Premium screen from every launch, download and link that
// asks for it. The root the account-pause notice shows from is filled in app_wiring.cc, beside the root.
#include "wiring/wiring.h"

#include "features/me/me_doors.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/premium_screen.h"

namespace bl::wiring {

void premium(base::Subscriptions& fills) {
  fills += LaunchHooks::openPremium.fill(openPremiumForLaunch);
  // The subscription tab's buttons: buy, or extend the running plan.
  fills += MeDoors::openPremium.fill([](ui::Context& cx, MePlanAsk ask) {
    base::spawn(openPremium(cx, {.mode = ask == MePlanAsk::extend ? PremiumMode::extend : PremiumMode::buy}));
  });
}

}  // namespace bl::wiring
