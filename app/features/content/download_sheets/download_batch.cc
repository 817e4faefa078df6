/*
 * Starts a batch of episode downloads one at a time. The total size goes into one
 * metered-connection question, and after a yes the files are sorted into episode order and each
 * start is awaited before the next. An empty batch ends at once without asking, with the same
 * outcome as a full success.
 */
#include "features/content/download_sheets/download_batch.h"

#include "core/i18n/tr.h"
#include "features/content/download_sheets/sheet_sources.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_guards.h"
#include "features/download/download_manager.h"

namespace bl {

base::Task<BatchOutcome> startDownloadBatch(ui::Context& cx, std::function<bool()> alive, BatchRequest r) {
  if (r.files.empty()) co_return BatchOutcome{};
  std::int64_t bytes = 0;
  for (const auto& f : r.files) bytes += f.sizeBytes;
  MeteredStart ask{.context = &cx, .alive = alive, .bytes = bytes, .files = static_cast<int>(r.files.size())};
  auto asking = confirmMeteredStart(std::move(ask));
  if (!co_await asking) co_return BatchOutcome{.declined = true};
  const auto ordered = inEpisodeOrder(r.files);
  int handed = 0;
  for (const auto& f : ordered) {
    const SeriesEpisode series{.contentId = r.contentId,
                               .posterUrl = r.backdropUrl,
                               .title = r.title,
                               .episodeLabel = episodeLabelOf(f.fileName, {.seasonLabel = r.seasonLabel}),
                               .seasonLabel = r.seasonLabel};
    // A missing channel or message id is passed on as 0.
    FileRef file{.channelId = f.channelId.value_or(0),
                 .messageId = f.messageId.value_or(0),
                 .fileName = f.fileName,
                 .size = f.sizeBytes};
    DownloadRequest one = seriesEpisodeRequest(std::move(file), series);
    auto starting = DownloadManager::start(std::move(one));
    DownloadResult result = co_await starting;
    // A result without an id is a refusal. Downloads started before it are left running, and the
    // message counts them: a refusal at the third of five reads "Started 2 of 5." followed by the
    // reason. A refusal of the first file gives the reason alone.
    if (!result.id) {
      std::string message = result.message.value_or(tr("Something went wrong."));
      if (handed > 0)
        message = trf("Started {0} of {1}. {2}", {handed, static_cast<std::int64_t>(ordered.size()), message});
      co_return BatchOutcome{.refusal = std::move(message)};
    }
    ++handed;
  }
  co_return BatchOutcome{};
}

}  // namespace bl
