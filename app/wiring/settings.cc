// Account settings: the profile edit sheet behind the Me hero's "Edit profile",
// and the Telegram link the download sheets suggest.
#include "wiring/wiring.h"

#include "features/me/me_doors.h"
#include "features/me/widgets/me_settings.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/profile_edit_sheet.h"

namespace bl::wiring {

void settings(base::Subscriptions& fills) {
  fills += MeDoors::showProfileEditSheet.fill([](ui::Context& cx) { base::spawn(showProfileEditSheet(cx)); });
  fills += TelegramConnect::prime.fill(primeTelegramConnect);
  fills += TelegramConnect::available.fill(telegramConnectAvailable);
  fills += TelegramConnect::open.fill(openTelegramConnect);
}

}  // namespace bl::wiring
