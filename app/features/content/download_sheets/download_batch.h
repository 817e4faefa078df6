#pragma once
// Handing several episode files to the download engine: one question before
// mobile data is used, then one start after another in episode order, stopped
// by the first refusal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/content/data/download_file.h"

namespace ui {
class Context;
}

namespace bl {

struct BatchRequest {
  std::vector<DownloadFile> files;
  std::optional<std::int64_t> contentId;
  std::optional<std::string> backdropUrl;
  std::optional<std::string> seasonLabel;  // every episode label is read with it
  std::optional<std::string> title;
};

struct BatchOutcome {
  bool declined = false;               // the viewer refused the mobile-data question
  std::optional<std::string> refusal;  // why the batch stopped
};

// cx: where the question is asked (the root navigator's context).
base::Task<BatchOutcome> startDownloadBatch(ui::Context& cx, std::function<bool()> alive, BatchRequest request);

}  // namespace bl
