#pragma once
// A title's download sheet: the chooser between the app and Telegram, then the
// files. Stand-in until the download sheets land: the ask goes to the debug log.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/log/log.h"

namespace ui {
class Context;
}

namespace bl {

inline base::Task<> showDownloadSheet(ui::Context&, std::int64_t contentId, bool isSeries,
                                      std::optional<std::string> posterUrl, std::optional<int> runtimeMinutes,
                                      std::string title) {
  base::debugLog("download", "sheet for " + std::to_string(contentId) + " " + title + (isSeries ? " (series)" : "") +
                                 (posterUrl ? "" : " without poster") +
                                 (runtimeMinutes ? " " + std::to_string(*runtimeMinutes) + " min" : ""));
  co_return;
}

}  // namespace bl
