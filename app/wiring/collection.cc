// The collection: the Collections tab, a franchise's page and the home's trending listing.
#include "wiring/wiring.h"

#include "features/collection/collection_screen.h"
#include "features/collection/franchise_screen.h"
#include "features/collection/lists_screen.h"
#include "features/home/screen/home_doors.h"
#include "features/home/widgets/franchise_rail.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

// Puts three makers behind doors that the shell, the franchise links and the home call, and adds
// each door's subscription to the caller's fills.
void collection(base::Subscriptions& fills) {
  fills += ShellLinks::listsScreen.fill([] { return ui::make<ListsScreen>(false); });
  fills += FranchiseLinks::openFranchise.fill(
      [](ui::Context& cx, const std::string& name, const std::string& slug, const std::optional<std::string>& d) {
        base::spawn(openFranchise(cx, name, slug, d));
      });
  // The page brings its own title and loader, so one CollectionScreen serves whichever listing the
  // home passes; the numbering, count and list view are fixed here.
  fills += HomeDoors::collectionScreen.fill([](TitlesPage page) {
    return ui::make<CollectionScreen>(CollectionScreenOptions{
        .title = page.title, .showCount = true, .allowListView = true, .numbered = true, .load = page.loader});
  });
}

}  // namespace bl::wiring
