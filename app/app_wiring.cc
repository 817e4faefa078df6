#include "app_wiring.h"

#include "app_main.h"
#include "features/premium/premium_doors.h"
#include "wiring/wiring.h"

namespace bl {

namespace {

base::Subscriptions& fills() {
  static auto* all = new base::Subscriptions();
  return *all;
}

}  // namespace

// In the order of the start-up: the session first, then what the shell starts, then the
// features as they build on one another. A subsystem that lands adds its room here.
void wireApp() {
  wiring::session(fills());
  wiring::watchProgress(fills());
  wiring::shell(fills());
  wiring::launch(fills());
  wiring::titlePage(fills());
  wiring::home(fills());
  wiring::collection(fills());
  wiring::search(fills());
  wiring::browse(fills());
  wiring::downloads(fills());
  wiring::downloadsScreen(fills());
  wiring::watchParty(fills());
  wiring::voiceRoom(fills());
  wiring::circles(fills());
  wiring::games(fills());
  wiring::cast(fills());
  wiring::me(fills());
  wiring::premium(fills());
  wiring::recap(fills());
  wiring::support(fills());
  wiring::settings(fills());
  wiring::amharic(fills());
  fills() += PremiumDoors::rootNavigator.fill(appRootOverlay);
}

void unwireAppForTest() {
  fills().clear();
  wiring::unwireHosts();
}

}  // namespace bl
