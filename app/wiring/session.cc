// Sign-in and the session: what the signed-in viewer tells the rest of the program.
#include "wiring/wiring.h"

#include "core/account_pause.h"
#include "core/episode_alerts.h"
#include "core/telemetry/error_box.h"
#include "core/update/update_check.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/auth/session_doors.h"
#include "features/premium/account_pause_notice.h"
#include "features/profiles/profiles.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

// The session restore starts the launch update check first; reports name the viewer, and
// beta testers also read the beta feed. The reader of this device going away takes kids
// mode's memory along; a pause of the account is told above every screen.
void session(base::Subscriptions& fills) {
  fills += AuthService::launchUpdateCheck.fill([] { base::spawn(UpdateCheck::checkOnLaunch()); });
  fills += ShellLinks::signInScreen.fill([] { return ui::make<LoginScreen>(); });
  fills += ErrorBox::userId.fill(signedInId);
  fills += UpdateCheck::betaTester.fill(signedInBetaTester);
  fills += AuthService::instance().onForgetReader.fill([] { Profiles::instance().forgetReader(); });
  fills += AccountPauses::onPause.fill(showAccountPauseFromRoot);
  EpisodeAlerts::setHost(&serviceAlertsHost());
}

void unwireHosts() { EpisodeAlerts::setHost(nullptr); }

}  // namespace bl::wiring
