#pragma once
// The first question of a download: on Telegram (free) or in the app
// (Premium). Stand-in of the download chooser until fast downloads land: two
// cards, and the in-app pick goes to the release files sheet or, for a viewer
// without Premium, to the Premium offer.

#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/player/launch_services.h"

namespace ui {
class Context;
}

namespace bl {

enum class DownloadPick { telegram, files };

struct ChooserArgs {
  std::string title;
  std::function<base::Task<>()> openFiles;
  std::function<base::Task<>()> openTelegram;
  PremiumUnlock unlock;
};

base::Task<> showDownloadChooser(ui::Context& cx, ChooserArgs args);

}  // namespace bl
