// Playing on a TV: the controller's notices shown over the app.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "features/cast/cast_host.h"

namespace bl::wiring {

void cast(base::Subscriptions& fills) {
  fills += CastHost::say.fill([](const std::string& text) { showCastNotice(appNavigatorKey(), text); });
}

}  // namespace bl::wiring
