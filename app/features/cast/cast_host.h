#pragma once
// What joins the cast controller to the rest of the app: the start-up that
// wakes it, follows the signed-in account and shows its notices; sending a
// title to the connected TV instead of playing it here; and the load a title
// becomes from what the viewer last watched or from a named episode.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/cast/data/cast_controller.h"
#include "features/player/launch/launch_services.h"
#include "ui/key.h"

namespace bl {

class CastHost {
 public:
  // Shows a notice over the app (the root navigator's snack bar); drops it before that exists.
  static inline base::Slot<void(const std::string& text)> say{"CastHost.say"};
  // How long the progress sync and the catalogue may make a load wait.
  static constexpr std::int64_t kPlaceWaitMs = 3'000;
  static void resetForTest();
};

// An info snack bar on the navigator of that key; nothing before it exists.
void showCastNotice(const ui::GlobalKey& navigator, const std::string& text);

// Once, after the stores have started.
void startCastHost();

struct CastStreamRequest {
  std::int64_t contentId = 0;
  std::optional<std::string> poster;
  std::optional<std::string> title;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
};
// True when the connected TV took the title (openRemote has then run); false to play here.
bool castStream(const CastStreamRequest& request, const std::function<void()>& openRemote);

// The stream launcher's first step: the remote opens on the launch's view when the TV took it.
base::Task<bool> castStreamFromLaunch(LaunchView view, CastRequest request);

base::Task<CastLoad> titleLoad(std::int64_t contentId, std::optional<std::string> seasonKey = std::nullopt,
                               std::optional<std::int64_t> episodeIndex = std::nullopt);
// The season and episode numbers of an episode named by key and index; none on any failure.
base::Task<std::optional<std::pair<std::int64_t, std::int64_t>>> namedEpisodePlace(std::int64_t contentId,
                                                                                   std::string seasonKey,
                                                                                   std::int64_t episodeIndex);

}  // namespace bl
