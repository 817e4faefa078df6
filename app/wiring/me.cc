// Me, stats and profiles: the Me tab, the settings command's tab request, people's
// profiles from reviews and lists, and the root overlay of the kids heads-up.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "features/collection/widgets/list_card.h"
#include "features/content/detail_links.h"
#include "features/home/screen/home_doors.h"
#include "features/kids/kids_heads_up.h"
#include "features/me/me_doors.h"
#include "features/me/me_screen.h"
#include "features/me/widgets/me_settings.h"
#include "features/profile/user_profile_screen.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

// Puts the Me screens, the settings request and the profile pages behind doors of the shell, the
// title page, the lists and the kids feature. A settings request travels through the value behind
// MeScreen::requestedTab, so no screen has to be held here.
void me(base::Subscriptions& fills) {
  fills += ShellLinks::meScreen.fill([] { return ui::make<MeScreen>(); });
  fills += MeDoors::settingsTab.fill([](const AuthUser& user) { return ui::make<MeSettingsTab>(user); });
  fills += ShellLinks::requestMeSettings.fill([] { MeScreen::requestedTab().set(MeTab::settings); });
  fills += DetailLinks::openUserProfile.fill(
      [](ui::Context& cx, std::string username, std::string name, std::optional<std::string> avatar) {
        // This door passes the username first while openUserProfilePage takes the name first; both
        // are strings, so a swap would still compile.
        openUserProfilePage(cx, name, username, std::move(avatar));
      });
  fills += CollectionLinks::openUserProfile.fill(
      [](ui::Context& cx, const std::string& name, const std::string& username,
         const std::optional<std::string>& avatar) { openUserProfilePage(cx, name, username, avatar); });
  fills += KidsDoors::rootOverlay.fill(appRootOverlay);
  fills += MeDoors::openTags.fill([](ui::Context& cx, std::string slug) {
    // The tag page comes through the home's door, called when a tag is opened and not while
    // wiring, with the slug as a list of one.
    openMePage(cx, "tag-browse", HomeDoors::tagBrowseScreen({std::move(slug)}));
  });
}

}  // namespace bl::wiring
