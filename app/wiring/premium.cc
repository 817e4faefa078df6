// Premium: the road to the Premium screen from every launch, download and link that
// asks for it. The root the account-pause notice shows from is filled in app_wiring.cc, beside the root.
#include "wiring/wiring.h"

#include "features/player/launch/launch_services.h"
#include "features/premium/premium_screen.h"

namespace bl::wiring {

void premium(base::Subscriptions& fills) { fills += LaunchHooks::openPremium.fill(openPremiumForLaunch); }

}  // namespace bl::wiring
