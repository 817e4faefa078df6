// Search: the panel behind the shell's search button, Ctrl+F and the title page's search.
#include "features/search/search_overlay.h"
#include "features/shell/shell_links.h"
#include "wiring/wiring.h"

namespace bl::wiring {

void search(base::Subscriptions& fills) {
  fills += ShellLinks::showSearchOverlay.fill([](ui::Context& cx) { return showSearchOverlay(cx); });
}

}  // namespace bl::wiring
