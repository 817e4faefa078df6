// Premium: the road to the Premium screen from every launch, download and link that
// asks for it, and the root the account-pause notice shows from.
#include "wiring/wiring.h"

#include "app_main.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_screen.h"

namespace bl::wiring {

void premium(base::Subscriptions& fills) {
  fills += PremiumDoors::rootNavigator.fill(appRootOverlay);
  fills += LaunchHooks::openPremium.fill(openPremiumForLaunch);
}

}  // namespace bl::wiring
