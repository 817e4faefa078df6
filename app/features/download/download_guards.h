#pragma once
// The guards before a download starts: the question before it would use mobile
// data, and the sentence that refuses a download that does not fit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ui {
class Context;
}

namespace bl {

// Space always left free for the device.
inline constexpr std::int64_t kDownloadReserveBytes = 268'435'456;

// "256 MB", "1.5 MB", "512 B".
std::string downloadBytesText(std::int64_t bytes);

// None when it fits; else the sentence for the viewer.
std::optional<std::string> spaceComplaint(std::int64_t freeBytes, std::int64_t neededBytes, int queued);

struct MeteredStart {
  ui::Context* context = nullptr;
  std::function<bool()> alive;  // false once the asking view is gone
  std::int64_t bytes = 0;       // 0 or less: unknown
  int files = 1;
};

// True when the download may start; asks only on a metered network with
// Wi-Fi-only downloads off (never on this desktop).
base::Task<bool> confirmMeteredStart(MeteredStart ask);

}  // namespace bl
