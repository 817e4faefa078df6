/*
 * Runs the download flow of a title from the chooser to the sheet the viewer picks.
 * showDownloadSheet takes a process-wide flag, packs the title's data once and gives the chooser
 * one callback for each sheet. Both sheets wrap their content in a DownloadScope, which tells the
 * views below the title and the way. The flag is given back when the chooser's task ends, by
 * return or by exception.
 */
#include "features/content/download_sheets/download_entry.h"

#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/files_sheet.h"
#include "features/content/download_sheets/release_files_sheet.h"
#include "features/fast_download/download_chooser.h"
#include "features/fast_download/fast_download_api.h"
#include "features/shell/app_sheet.h"
#include "ui/geometry.h"

namespace bl {

namespace {

// One flag serves all titles, so an open flow for one title also blocks a call for another.
bool& flowOpen() {
  static bool open = false;
  return open;
}

DownloadScopeData scopeOf(const DownloadSheetArgs& a, DownloadWay way) {
  return {.backdropUrl = a.backdropUrl,
          .unlockPosterUrl = a.unlockPosterUrl,
          .contentId = a.contentId,
          .title = a.title,
          .isSeries = a.isSeries,
          .way = way};
}

// Without a maxWidth the sheet keeps the default constraints of AppSheetOptions. The release
// picker passes 560, the files sheet none.
base::Task<> openSheet(ui::Context& cx, SheetBuilder builder, std::optional<double> maxWidth) {
  AppSheetOptions o{.barrierColor = ui::Color(0x8C000000), .isScrollControlled = true};
  if (maxWidth) o.constraints = ui::Constraints{0, *maxWidth, 0, ui::kInfinity};
  auto shown = showAppSheetAny(std::move(builder), cx, std::move(o));
  co_await shown;
}

}  // namespace

void resetDownloadFlowForTest() { flowOpen() = false; }

base::Task<> showReleaseFilesSheet(ui::Context& cx, DownloadSheetArgs a) {
  const DownloadScopeData scope = scopeOf(a, DownloadWay::app);
  const ReleaseFilesArgs sheet{.contentId = a.contentId,
                               .title = a.title,
                               .isSeries = a.isSeries,
                               .posterUrl = a.backdropUrl,
                               .runtimeMinutes = a.runtimeMinutes};
  // The builder owns copies of the scope and the arguments, so a later rebuild does not reach back
  // into this coroutine's locals.
  auto builder = [scope, sheet](ui::Context&) {
    return ui::make<DownloadScope>(scope, ui::make<ReleaseFilesSheet>(sheet));
  };
  auto shown = openSheet(cx, builder, 560);
  co_await shown;
}

base::Task<> showFilesDownloadSheet(ui::Context& cx, DownloadSheetArgs a, DownloadWay way) {
  const DownloadScopeData scope = scopeOf(a, way);
  const FilesSheetArgs sheet{.contentId = a.contentId, .isSeries = a.isSeries, .runtimeMinutes = a.runtimeMinutes};
  auto builder = [scope, sheet](ui::Context&) { return ui::make<DownloadScope>(scope, ui::make<FilesSheet>(sheet)); };
  auto shown = openSheet(cx, builder, std::nullopt);
  co_await shown;
}

base::Task<> showDownloadSheet(ui::Context& cx, std::int64_t contentId, bool isSeries,
                               std::optional<std::string> backdropUrl, std::optional<int> runtimeMinutes,
                               std::string title, std::optional<std::string> unlockPosterUrl) {
  if (flowOpen()) co_return;
  // Set before the first wait, so a second tap that arrives while the chooser is opening already
  // finds it.
  flowOpen() = true;
  const DownloadSheetArgs args{.contentId = contentId,
                               .isSeries = isSeries,
                               .backdropUrl = backdropUrl,
                               .runtimeMinutes = runtimeMinutes,
                               .title = title,
                               .unlockPosterUrl = unlockPosterUrl};
  // The callbacks copy this pointer and use it after the chooser has its answer, so the page's
  // context must outlive the whole flow.
  ui::Context* at = &cx;
  // What is known about fast downloads is read now, while available and isNative are passed as
  // functions for the chooser to call.
  DownloadChooserArgs chooser{.contentId = contentId,
                              .available = [contentId] { return fastDownloadAvailable(contentId); },
                              .known = fastDownloadKnown(contentId),
                              .openFiles = [at, args] { return showReleaseFilesSheet(*at, args); },
                              .isSeries = isSeries,
                              .isNative = [contentId] { return fastDownloadNative(contentId); },
                              .imageUrl = backdropUrl,
                              .openTelegram = [at, args] { return showFilesDownloadSheet(*at, args); },
                              .title = title,
                              .unlockPosterUrl = unlockPosterUrl};
  // Without this catch a failure would leave the flag set, and each later call would return at its
  // first line.
  try {
    auto choosing = showDownloadChooser(cx, std::move(chooser));
    co_await choosing;
  } catch (...) {
    flowOpen() = false;
    throw;
  }
  flowOpen() = false;
}

}  // namespace bl
