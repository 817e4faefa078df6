// Browse: the hub behind the shell's Browse tab, and the tag page a home row of tags opens.
#include "wiring/wiring.h"

#include "features/browse/browse_hub_screen.h"
#include "features/browse/tag_browse_screen.h"
#include "features/home/screen/home_doors.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void browse(base::Subscriptions& fills) {
  fills += ShellLinks::browseScreen.fill([] { return ui::make<BrowseHubScreen>(); });
  fills += HomeDoors::tagBrowseScreen.fill(
      [](std::vector<std::string> tags) { return ui::make<TagBrowseScreen>(std::move(tags)); });
}

}  // namespace bl::wiring
