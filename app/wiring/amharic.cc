// The Amharic-translation edition: its Home and Browse tabs, the translation-state
// tag of the poster cards, and its road into Premium (the free-days promotion and
// the Telebirr purchase flow).
#include "wiring/wiring.h"

#include "core/widgets/content_card.h"
#include "features/amharic/premium/am_premium.h"
#include "features/amharic/screen/am_screens.h"
#include "features/amharic/widgets/am_views.h"
#include "features/premium/premium_doors.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void amharic(base::Subscriptions& fills) {
  fills += ShellLinks::amHomeScreen.fill([] { return ui::make<AmHomeScreen>(); });
  fills += ShellLinks::amBrowseScreen.fill([] { return ui::make<AmBrowseScreen>(); });
  fills += PosterHooks::cornerTag.fill([](std::int64_t id) { return ui::Ref(ui::make<AmCornerTag>(id)); });
  fills += PremiumDoors::amPromoGate.fill(amPromoGate);
  fills += PremiumDoors::amPremiumFlow.fill([](AmFlowArgs args) { return ui::Ref(ui::make<AmPremiumFlow>(std::move(args))); });
}

}  // namespace bl::wiring
