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

base::Task<bool> confirmRemoval(ui::Context& cx, std::int64_t count, std::int64_t done);

}  // namespace bl
