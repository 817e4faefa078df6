// Playing on a TV: the controller's notices over the app, a title sent to the connected TV
// before it plays here, and the title page's TV line.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "features/cast/cast_bar.h"
#include "features/cast/cast_host.h"
#include "features/cast/cast_title_line.h"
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
}

}  // namespace bl::wiring
