// Playing on a TV: the controller's notices over the app, a title sent to the connected TV
// before it plays here, the title page's TV line, and the code pages behind cast and pair links.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "features/cast/cast_bar.h"
#include "features/cast/cast_borrow_screen.h"
#include "features/cast/cast_host.h"
#include "features/cast/cast_title_line.h"
#include "features/connect_tv/connect_tv_screen.h"
#include "features/content/detail_links.h"
#include "features/player/launch/launch_services.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void cast(base::Subscriptions& fills) {
  fills += CastHost::say.fill([](const std::string& text) { showCastNotice(appNavigatorKey(), text); });
  fills += LaunchHooks::castStream.fill(castStreamFromLaunch);
  fills += DetailLinks::castTitleLine.fill(
      [](DetailTitleRef title) { return ui::make<CastTitleLine>(title.contentId, title.title, title.poster); });
  fills += ShellLinks::overBody.fill(CastBarOver);
  fills += ShellLinks::openCastLink.fill([](const std::string& code) {
    if (ui::NavigatorState* root = appRootOverlay()) base::spawn(openCastLink(*root, code));
  });
  fills += ShellLinks::openConnectTv.fill([](const std::string& code) {
    if (ui::NavigatorState* root = appRootOverlay()) base::spawn(openConnectTv(*root, code));
  });
  fills += CastBorrowDoors::openConnectTv.fill(
      [](ui::Context& cx) { base::spawn(openConnectTv(ui::Navigator::rootOf(cx), std::nullopt)); });
}

}  // namespace bl::wiring
