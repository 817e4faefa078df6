// Downloads around the engine: the sidebar's count badge, the toast on the root overlay,
// fast links, the player's library subtitles kept beside downloads, and the episode
// browser's downloads.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "features/download/download_count_badge.h"
#include "features/download/download_feedback.h"
#include "features/download/download_manager.h"
#include "features/download/download_subtitles.h"
#include "features/download/episode_downloads.h"
#include "features/fast_download/fast_link.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/sheets/episode_browser.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void downloads(base::Subscriptions& fills) {
  fills += ShellLinks::downloadCountBadge.fill([](std::optional<ui::Color> ring) { return DownloadCountBadge(ring); });
  fills += DownloadFeedback::rootOverlay.fill(appRootOverlay);
  fills += DownloadHooks::fastLinkCurrent.fill(currentFastLink);
  fills += PlayerScreenHooks::keptSubtitles.fill(DownloadSubtitles::saved);
  fills += PlayerScreenHooks::keepSubtitle.fill(DownloadSubtitles::keepForDownload);
  fills += EpisodeBrowserHooks::isOnDevice.fill(EpisodeDownloads::isOnDevice);
  fills += EpisodeBrowserHooks::confirmMeteredStart.fill(EpisodeDownloads::confirmMeteredStart);
  fills += EpisodeBrowserHooks::start.fill(EpisodeDownloads::start);
}

}  // namespace bl::wiring
