/*
 * Turns one chosen file into a running download or a copied link, and words the notices for either
 * outcome. A start passes three gates in order: whether the file is already on the device, the
 * metered-connection question if it isn't, and the engine's own answer. Failures come back as
 * values, so the calling row can reset its state and choose where to show them.
 */
#include "features/content/download_sheets/file_starts.h"

#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/content/data/download_trigger_routes.h"
#include "features/download/data/download_api.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_guards.h"
#include "features/download/download_manager.h"
#include "features/player/launch/launch_services.h"
#include "platform/clipboard/clipboard.h"

namespace bl {

base::Task<StartOutcome> startOneFile(ui::Context& cx, std::function<bool()> alive, SingleStart s) {
  OnDeviceQuery query{.fileName = s.file.fileName, .isSeries = s.isSeries, .size = s.file.sizeBytes, .title = s.title};
  auto checking = DownloadManager::isOnDevice(std::move(query));
  const bool here = co_await checking;
  // A caller that has gone is reported as declined too, so nothing is started on its behalf.
  if (!alive()) co_return StartOutcome{.declined = true};
  // A file that is already on the device skips the question.
  if (!here) {
    MeteredStart ask{.context = &cx, .alive = alive, .bytes = s.file.sizeBytes};
    auto asking = confirmMeteredStart(std::move(ask));
    if (!co_await asking) co_return StartOutcome{.declined = true};
  }
  std::optional<std::string> episode;
  if (s.isSeries) episode = episodeLabelOf(s.file.fileName, {.seasonLabel = s.seasonLabel});
  // Missing channel or message ids are sent as 0.
  DownloadRequest request{.channelId = s.file.channelId.value_or(0),
                          .messageId = s.file.messageId.value_or(0),
                          .contentId = s.contentId,
                          .fileName = s.file.fileName,
                          .isSeries = s.isSeries,
                          .posterUrl = s.posterUrl,
                          .size = s.file.sizeBytes,
                          .title = s.title,
                          .episodeLabel = episode,
                          .seasonLabel = s.seasonLabel};
  auto starting = DownloadManager::start(std::move(request));
  DownloadResult result = co_await starting;
  StartOutcome outcome;
  outcome.id = result.id;
  // The id marks success: a reason is worked out only when the engine gave none.
  if (!result.id) outcome.refusal = startFailureDetail(result.message);
  co_return outcome;
}

base::Task<std::exception_ptr> copyFileLink(DownloadFile file) {
  ClaimRequest claim{.channelId = file.channelId.value_or(0),
                     .messageId = file.messageId.value_or(0),
                     .fileName = file.fileName,
                     .bytes = file.sizeBytes};
  // The try also covers the clipboard call, so a null answer means the address was both claimed
  // and handed over. The file is taken by value because the coroutine may outlast the row that
  // passed it.
  try {
    auto claiming = DownloadApi::claim(std::move(claim));
    DownloadClaim answer = co_await claiming;
    platform::clipboard().setText(answer.url);
  } catch (...) {
    co_return std::current_exception();
  }
  co_return nullptr;
}

void tellLinkCopied(ui::Context& root) {
  showAppSnackBar(root, tr("Link copied"),
                  {.detail = tr("Paste it into your download manager."), .kind = AppSnackKind::success});
}

void tellStartRefused(ui::Context& root, const std::optional<std::string>& refusal) {
  if (refusal) showAppSnackBar(root, tr("Could not download"), {.detail = *refusal, .kind = AppSnackKind::error});
}

void showCopyFailure(ui::Context& cx, ui::SnackBarMessengerState* host, std::exception_ptr failure) {
  showAppSnackBar(cx, tr("Could not prepare that link"),
                  {.detail = copyLinkFailureDetail(failure), .kind = AppSnackKind::error, .messenger = host});
}

base::Task<> openPremiumOffer(ui::Context& root, std::optional<PremiumUnlock> unlock) {
  // The flag lives in this coroutine's frame, so the guard given to the screen lasts until the
  // opening finishes and doesn't depend on the sheet that was tapped.
  base::AliveFlag flag;
  PremiumUnlock offer = unlock.value_or(PremiumUnlock{});
  auto opening = LaunchHooks::openPremium(LaunchView(&root, flag.guard()), std::move(offer));
  co_await opening;
}

}  // namespace bl
