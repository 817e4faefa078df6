#pragma once
// What every Play, Stream, Resume and Watch press of a premium title calls: a
// connected TV takes the title, or one gated launch probes the link speed,
// reads the stream catalogue, turns away viewers who may not stream, chooses
// the season, episode and file, asks about starting over near the end, claims
// the stream session early and opens the player.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/player/data/stream_option.h"
#include "features/player/launch/launch_services.h"

namespace bl {

struct StreamLaunchOptions {
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::int64_t> runtimeMinutes;
  std::optional<std::string> unlockPosterUrl;
  // Called once when the caller's busy indicator can stop.
  std::function<void()> onSettled;
};

base::Task<> startStream(LaunchView view, std::int64_t contentId, std::string imageUrl, std::string title,
                         StreamLaunchOptions options = {});

// The catalogue's adaptive flag of the last launch; the next full player
// screen takes it (and sets it back to false).
class LaunchAdaptive {
 public:
  static inline bool value = false;
  static bool take() { return std::exchange(value, false); }
};

// GET "/app/probe.bin" for at most 2.5 s: kbps, or none.
base::Task<std::optional<std::int64_t>> estimateLinkKbps();
// None under 32768 bytes or 1 ms.
std::optional<std::int64_t> linkKbpsOf(std::int64_t bytes, std::int64_t elapsedMs);

// Warms the files answer for a film when the viewer has Premium. Never fails.
base::Task<> prefetchStreamCatalogue(std::int64_t contentId, bool series);

// The options with the one of that file key first; none without it.
std::optional<std::vector<StreamOption>> savedCopyFirst(const std::vector<StreamOption>& options,
                                                        const std::optional<std::string>& fileKey);

// Asks whether to start over when the saved place is at least 95 % through.
base::Task<bool> askStartOver(LaunchView view, std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                              std::optional<std::string> seasonKey, std::string title);
// The question's text for that much time left, or none when no question is asked.
std::optional<StartOverQuestion> startOverQuestion(std::int64_t position, std::int64_t duration,
                                                   const std::string& title);

}  // namespace bl
