/*
 * Translates the episode browser's questions into the download manager's request types and its
 * result back into the browser's answer. Nothing is kept between calls, and errors pass through to
 * the caller.
 */
#include "features/download/episode_downloads.h"

#include <utility>

#include "features/download/download_guards.h"
#include "features/download/download_manager.h"

namespace bl {

base::Task<bool> EpisodeDownloads::isOnDevice(std::string fileName, std::int64_t size, std::string seriesTitle) {
  OnDeviceQuery q{.fileName = std::move(fileName), .isSeries = true, .size = size, .title = std::move(seriesTitle)};
  auto asking = DownloadManager::isOnDevice(std::move(q));
  co_return co_await asking;
}

base::Task<bool> EpisodeDownloads::confirmMeteredStart(ui::Context* cx, std::function<bool()> alive,
                                                       std::int64_t bytes) {
  MeteredStart ask{.context = cx, .alive = std::move(alive), .bytes = bytes};
  // The bl:: is needed: inside this member the plain name finds the member itself, which takes
  // three arguments, and hides the free function.
  auto asking = bl::confirmMeteredStart(std::move(ask));
  co_return co_await asking;
}

base::Task<EpisodeDownloadAnswer> EpisodeDownloads::start(EpisodeDownloadAsk a) {
  // The request is built as a series episode, so the record carries the title and episode label.
  DownloadRequest r = seriesEpisodeRequest(
      std::move(a.file),
      {.contentId = a.contentId, .posterUrl = a.posterUrl, .title = a.seriesTitle, .episodeLabel = a.episodeLabel});
  auto starting = DownloadManager::start(std::move(r));
  DownloadResult result = co_await starting;
  co_return EpisodeDownloadAnswer{.id = result.id, .message = result.message};
}

}  // namespace bl
