#include "app_wiring.h"

#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/account_pause.h"
#include "core/api/hls_links.h"
#include "core/update/update_check.h"
#include "core/widgets/content_card.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/player/native_video.h"
#include "features/premium/account_pause_notice.h"
#include "features/profiles/profiles.h"
#include "features/shell/shell_links.h"
#include "ui/view.h"

namespace bl {

namespace {

base::Subscriptions& fills() {
  static auto* all = new base::Subscriptions();
  return *all;
}

bool signedIn() { return AuthService::instance().user() != nullptr; }

// The session restore starts the launch update check first.
void wireSignIn() {
  fills() += AuthService::launchUpdateCheck.fill([] { base::spawn(UpdateCheck::checkOnLaunch()); });
  fills() += ShellLinks::signInScreen.fill([] { return ui::make<LoginScreen>(); });
}

// The reader of this device went away: the profiles forget what kids mode kept.
void wireProfiles() {
  fills() += AuthService::instance().onForgetReader.fill([] { Profiles::instance().forgetReader(); });
}

// A pause of the account is told above every screen.
void wireAccountPause() { fills() += AccountPauses::onPause.fill(showAccountPauseFromRoot); }

void wirePosterCards() { fills() += PosterHooks::signedIn.fill(signedIn); }

void wirePlayback() { fills() += HlsLinks::onNote.fill(NativeVideo::noteLink); }

}  // namespace

void wireApp() {
  wireSignIn();
  wireProfiles();
  wireAccountPause();
  wirePosterCards();
  wirePlayback();
}

void unwireAppForTest() { fills().clear(); }

}  // namespace bl
