#pragma once
// The Amharic edition's usage statistics: events queued in memory (an open,
// plays, viewing beats, home-row taps, searches) and sent together every
// minute under the edition's device id; a failed send keeps them for the next.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

class AmStats {
 public:
  static constexpr const char* kDeviceKey = "am:device";
  static constexpr std::int64_t kSendMs = 60'000;

  // In the edition only, and once: the install tags, the device id, an "open" event and the sending.
  static void start();
  static void play(std::int64_t contentId, const std::string& audio, std::optional<int> episode,
                   std::optional<int> season);
  static void beat(std::int64_t contentId, const std::string& audio, std::optional<int> episode,
                   std::optional<int> season, int seconds);
  static void rowTap(const std::string& row, std::int64_t contentId);
  // Queues the search statistic when the trimmed query has 2 or more characters.
  static void search(const std::string& query, int translated);

  // One send of what is queued; true when the service took it (or nothing waited).
  static base::Task<bool> sendNow();
  static const std::vector<base::Json>& queued();
  static const std::string& deviceId();
  static void resetForTest();
};

// A player's count for the statistics, at each of its 10 s progress ticks while
// it plays: a play at the first tick, then a beat for every 60 s counted.
class AmPlayCount {
 public:
  static constexpr int kTickSeconds = 10;
  static constexpr int kBeatSeconds = 60;
  void tick(std::int64_t contentId, const std::string& audio, std::optional<int> episode, std::optional<int> season);

 private:
  bool _played = false;
  int _seconds = 0;
};

}  // namespace bl
