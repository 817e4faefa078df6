// Support, person and studio pages, title requests: every "Contact support" opens the
// report screen; the title links, credits and stats people open the person and studio
// pages; the search, the Me library and the Premium screen open title requests.
#include "wiring/wiring.h"

#include "core/widgets/support_link.h"
#include "features/me/me_doors.h"
#include "features/person/person_screen.h"
#include "features/premium/premium_doors.h"
#include "features/requests/request_links.h"
#include "features/requests/title_request_screen.h"
#include "features/shell/shell_links.h"
#include "features/studio/studio_screen.h"
#include "features/support/support_screen.h"

namespace bl::wiring {

void support(base::Subscriptions& fills) {
  fills += SupportLinks::screen.fill(openSupportScreen);
  fills += ShellLinks::personScreen.fill(
      [](std::int64_t id, const std::string& name, const std::optional<std::string>& photo,
         const std::vector<std::string>& roles, const std::optional<std::string>& heroScope) {
        return PersonScreen({.id = id, .name = name, .photo = photo, .roles = roles, .heroScope = heroScope});
      });
  fills += ShellLinks::studioScreen.fill(
      [](std::int64_t id, const std::string& title, const std::optional<std::string>& picture) {
        return StudioScreen(id, title, picture);
      });
  fills += RequestLinks::titleRequestPanel.fill(TitleRequestPanel);
  fills += RequestLinks::openTitleRequests.fill(
      [](ui::Context& cx, TitleRequestsOptions o) { base::spawn(openTitleRequests(cx, std::move(o))); });
  fills += MeDoors::openTitleRequests.fill([](ui::Context& cx) { base::spawn(openTitleRequests(cx)); });
  fills += PremiumDoors::titleRequestScreen.fill([] { return ui::make<TitleRequestScreen>("", ""); });
}

}  // namespace bl::wiring
