// Premium: the road to the Premium screen from every launch, download and link that
// asks for it. The root the account-pause notice shows from is filled in app_wiring.cc, beside the root.
// The family screens: the Me tab's entry card, incoming family links, and the Premium screen they open.
#include "wiring/wiring.h"

#include "features/family/family_doors.h"
#include "features/family/family_invite_screen.h"
#include "features/family/family_screen.h"
#include "features/home/screen/home_doors.h"
#include "features/me/me_doors.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/data/country_promo.h"
#include "features/premium/data/referrals.h"
#include "features/premium/premium_doors.h"
#include "features/premium/premium_screen.h"
#include "features/premium/widgets/country_premium_card.h"
#include "features/premium/widgets/gift_premium_card.h"
#include "features/premium/widgets/invite_friends_card.h"
#include "features/premium/widgets/plan_expiry_bar.h"
#include "features/premium/widgets/plan_offers.h"
#include "features/premium/widgets/welcome_back_card.h"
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
  // The cards around Premium: the home's, the Me tab's, and the local price the free episode's end and the party's waiting card name.
  fills += HomeDoors::planExpiryBar.fill([] { return PlanExpiryBar(); });
  fills += HomeDoors::welcomeBackCard.fill([] { return ui::make<WelcomeBackCard>(); });
  fills += HomeDoors::countryPremiumCard.fill([] { return ui::make<CountryPremiumCard>(); });
  fills += MeDoors::planCountdownCard.fill(PlanCountdownCard);
  fills += MeDoors::myGiftMonths.fill([] { return ui::make<MyGiftMonths>(); });
  fills += MeDoors::giftPremiumCard.fill([] { return ui::make<GiftPremiumCard>(); });
  fills += MeDoors::inviteFriendsCard.fill([] { return ui::make<InviteFriendsCard>(fetchReferrals); });
  fills += LaunchHooks::countryPromo.fill([]() -> base::Task<std::optional<LaunchPromo>> {
    const std::optional<CountryPromo> p = co_await loadCountryPromo();
    if (!p) co_return std::nullopt;
    co_return LaunchPromo{
        .flag = p->flag(), .country = p->name(), .price = p->price, .perDay = p->perDay, .methods = p->methods};
  });
}

}  // namespace bl::wiring
