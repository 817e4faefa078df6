#pragma once
// The download road from a title: the chooser, then the in-app release picker
// or the Telegram files sheet, each under a scope that names the title.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/content/download_sheets/download_scope.h"
#include "ui/view.h"

namespace ui {
class Context;
}

namespace bl {

struct DownloadSheetArgs {
  std::int64_t contentId = 0;
  bool isSeries = false;
  std::optional<std::string> backdropUrl;
  std::optional<std::int64_t> runtimeMinutes;
  std::string title;
  std::optional<std::string> unlockPosterUrl;
};

// Complete when the sheet closes.
base::Task<> showReleaseFilesSheet(ui::Context& cx, DownloadSheetArgs args);
// The files sheet; under the app way a series' seasons open their Premium folders inside it.
base::Task<> showFilesDownloadSheet(ui::Context& cx, DownloadSheetArgs args, DownloadWay way = DownloadWay::telegram);

// One flow at a time: a second call while one is open does nothing (declared
// for the title page in features/content/download_sheet.h).
base::Task<> showDownloadSheet(ui::Context& cx, std::int64_t contentId, bool isSeries,
                               std::optional<std::string> backdropUrl, std::optional<int> runtimeMinutes,
                               std::string title, std::optional<std::string> unlockPosterUrl);

void resetDownloadFlowForTest();

}  // namespace bl
