#pragma once
// What the player's episode browser asks of the download engine: whether an
// episode is on this device, the metered-network question, and the start.

#include <cstdint>
#include <functional>
#include <string>

#include "base/async/task.h"
#include "features/player/sheets/episode_browser.h"

namespace bl {

struct EpisodeDownloads {
  static base::Task<bool> isOnDevice(std::string fileName, std::int64_t size, std::string seriesTitle);
  static base::Task<bool> confirmMeteredStart(ui::Context* cx, std::function<bool()> alive, std::int64_t bytes);
  static base::Task<EpisodeDownloadAnswer> start(EpisodeDownloadAsk ask);
};

}  // namespace bl
