// The title page and the viewer's marks: the page on the shell, a poster's marks and its
// download sheet, the marks reloaded after new follows.
#include "wiring/wiring.h"

#include "core/widgets/content_card.h"
#include "features/content/data/interactions_store.h"
#include "features/content/title_doors.h"
#include "features/home/widgets/follow_picks.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void titlePage(base::Subscriptions& fills) {
  fills += ShellLinks::openContentDetail.fill(openTitlePage);
  fills += ShellLinks::openContentDetailWith.fill([](ui::Context& cx, std::int64_t id, const TitleHandOver& shown) {
    openTitlePageWith(cx, id, shown.title, shown.backdropUrl);
  });
  fills += PosterHooks::hasMark.fill(posterHasMark);
  fills += PosterHooks::toggleMark.fill(togglePosterMark);
  fills += InteractionsStore::instance().listen([] { PosterHooks::marksChanged.emit(); });
  fills += PosterHooks::showDownloadSheet.fill(showPosterDownloadSheet);
  fills += FollowPicks::reloadMarks.fill([] { base::spawn(InteractionsStore::instance().load()); });
}

}  // namespace bl::wiring
