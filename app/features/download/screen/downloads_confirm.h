#pragma once
// The question before downloads are removed, worded by how many and how many
// of them are finished.

#include <cstdint>
#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct RemovalQuestion {
  std::string title, message, confirm;
};

RemovalQuestion removalQuestion(std::int64_t count, std::int64_t done);

// A destructive question with "Cancel" and the confirm button; true only for the confirm button.
base::Task<bool> confirmDestructive(ui::Context& cx, std::string confirm, std::string message, std::string title);

base::Task<bool> confirmRemoval(ui::Context& cx, std::int64_t count, std::int64_t done);

}  // namespace bl
