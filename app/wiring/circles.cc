// The circles: the inbox behind the shell's Circles entry, and the home header's badge of unread messages.
#include "wiring/wiring.h"

#include "features/circle/circles_screen.h"
#include "features/circle/data/circle_unread.h"
#include "features/home/widgets/home_header.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void circles(base::Subscriptions& fills) {
  fills += ShellLinks::circlesScreen.fill([] { return ui::make<CirclesScreen>(); });
  HomeHeader::circleUnread = &CircleUnread::instance().count;
  fills += base::Subscription([] { HomeHeader::circleUnread = nullptr; });
}

}  // namespace bl::wiring
