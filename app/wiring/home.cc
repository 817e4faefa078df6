// The Home tab, and the offline home read from the finished downloads on this device.
#include "wiring/wiring.h"

#include <utility>
#include <vector>

#include "features/download/local_copy.h"
#include "features/home/screen/home_actions.h"
#include "features/home/screen/home_screen.h"
#include "features/home/widgets/offline_home.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

namespace {

// Neither side may include the other: the downloads' shelf turns into the home's here.
base::Task<OfflineHomeShelf> offlineHomeShelf(std::vector<ContinueEntry> entries) {
  auto reading = readOfflineShelf(std::move(entries));
  OfflineShelf shelf = co_await reading;
  OfflineHomeShelf out;
  for (OfflineResume& r : shelf.resumes)
    out.resumes.push_back({.entry = std::move(r.entry), .copy = std::move(r.copy), .exact = r.exact});
  for (OfflineTitle& t : shelf.titles)
    out.titles.push_back({.title = t.group.title,
                          .isSeries = t.group.isSeries,
                          .poster = t.group.poster,
                          .fileCount = t.fileCount,
                          .bytes = t.bytes,
                          .copy = std::move(t.copy)});
  co_return out;
}

}  // namespace

void home(base::Subscriptions& fills) {
  fills += ShellLinks::homeScreen.fill([] { return ui::make<HomeScreen>(); });
  // A continue-watching entry plays its finished download in place of the stream.
  fills += HomeActionHooks::resumeFromDownload.fill(resumeFromDownload);
  fills += OfflineHome::readShelf.fill(offlineHomeShelf);
}

}  // namespace bl::wiring
