// Premium: the road to the Premium screen from every launch, download and link that
// asks for it. The root the account-pause notice shows from is filled in app_wiring.cc, beside the root.
// The family screens: the Me tab's entry card, incoming family links, and the Premium screen they open.
#include "wiring/wiring.h"

#include "features/family/family_doors.h"
#include "features/family/family_invite_screen.h"
#include "features/family/family_screen.h"
#include "features/me/me_doors.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/premium_doors.h"
#include "features/premium/premium_screen.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void premium(base::Subscriptions& fills) {
  fills += LaunchHooks::openPremium.fill(openPremiumForLaunch);
  // The subscription tab's buttons: buy, or extend the running plan.
  fills += MeDoors::openPremium.fill([](ui::Context& cx, MePlanAsk ask) {
    base::spawn(openPremium(cx, {.mode = ask == MePlanAsk::extend ? PremiumMode::extend : PremiumMode::buy}));
  });
  fills += FamilyDoors::openPremium.fill([](ui::Context& cx, bool family) {
    OpenPremium o{.mode = family ? PremiumMode::family : PremiumMode::buy};
    return openPremium(cx, std::move(o));
  });
  fills += MeDoors::familyEntryCard.fill([] { return ui::make<FamilyEntryCard>(); });
  fills += ShellLinks::openFamilyInvite.fill([](const std::string& code) {
    if (ui::NavigatorState* root = PremiumDoors::rootNavigator()) base::spawn(openFamilyInvite(*root, code));
  });
}

}  // namespace bl::wiring
