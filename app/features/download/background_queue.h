#pragma once
// The second entry point of the logic, for a native background runner that
// works through the download queue while the app is closed: it starts the
// download machinery without any screen and reports "idle" over the channel
// "brisalune/queue_runner" (with a notice when the service refused). No Linux
// host starts it or serves that channel.

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

struct HaltedNotice {
  std::string title;
  std::string body;
};

class BackgroundQueue {
 public:
  static constexpr const char* kChannel = "brisalune/queue_runner";

  static std::optional<HaltedNotice> haltedNotice(std::optional<int> status);
  static void resetForTest();
};

base::Task<> downloadQueueMain(std::vector<std::string> args);

}  // namespace bl
