#pragma once
// A title's download sheet: the chooser between the app and Telegram, then the
// files. One flow at a time: a second call while one is open does nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ui {
class Context;
}

namespace bl {

base::Task<> showDownloadSheet(ui::Context& cx, std::int64_t contentId, bool isSeries,
                               std::optional<std::string> backdropUrl, std::optional<int> runtimeMinutes,
                               std::string title, std::optional<std::string> unlockPosterUrl = std::nullopt);

}  // namespace bl
