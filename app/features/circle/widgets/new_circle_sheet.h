#pragma once
// The sheet that names and creates a circle; it answers the new circle's id.

#include <cstdint>
#include <optional>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

base::Task<std::optional<std::int64_t>> showNewCircleSheet(ui::Context& cx);

}  // namespace bl
