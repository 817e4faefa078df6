#pragma once
// One free episode of a series for a viewer without Premium. The launch runs
// inside a free-episode run: its stream requests say they are for the free
// episode, and instead of opening screens it records why it did not play; the
// run's caller then tells the viewer. This build plays the free episode only
// over HLS, which it never offers, so a run that reaches the player ends with
// the refusal `none` ("not ready").

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/player/launch/launch_services.h"

namespace bl {

struct FreePlace {
  std::int64_t contentId = 0;
  std::int64_t season = 0;
  std::int64_t episode = 0;
  std::int64_t maxHeight = 540;

  // {"free": {"season": int, "episode": int, "maxHeight"?: int}}, else none.
  static std::optional<FreePlace> fromJson(std::int64_t contentId, const base::Json& answer);
  bool operator==(const FreePlace&) const = default;
};

enum class FreeRefusal { none, busy, premium, failed };
// "FreeRefusal.none", ...
std::string toString(FreeRefusal r);

class FreeEpisode {
 public:
  // None on the TV surface (without asking) and when the title has none. One
  // request per title; a failed one is asked again next time.
  static base::Task<std::optional<FreePlace>> of(std::int64_t contentId);
  // Runs the action as a free-episode run.
  static base::Task<> run(FreePlace place, std::function<base::Task<>()> action);
  // 429 → busy, 403 → premium, else none.
  static std::optional<FreeRefusal> refusalOf(std::exception_ptr error);

  static inline std::optional<FreePlace> current;
  static inline std::optional<FreeRefusal> refusal;
  static inline bool finished = false;

  static void resetForTest();
};

using SeasonAt = std::pair<std::string, std::int64_t>;  // season variant key, episode index

base::Task<> startFreeEpisode(LaunchView view, std::function<void()> onSettled, FreePlace place, std::string imageUrl,
                              std::string title, std::optional<std::string> poster,
                              std::optional<SeasonAt> at = std::nullopt);
// Whether this episode row of the title detail is the free episode.
base::Task<bool> isFreeEpisodeRow(FreePlace place, std::string seasonKey, std::int64_t index);

}  // namespace bl
