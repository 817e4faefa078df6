#pragma once
// The "Watch next" rail under a finished round, and the one-second ticker of
// the countdowns.

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/view.h"

namespace bl {

// Nothing without titles; else a poster rail headed "Watch next" of the picks from the seeds.
ui::Ref WatchNext(std::vector<std::int64_t> seeds);

// Rebuilds its content once a second while shown.
ui::Ref EverySecond(std::function<ui::Ref(ui::Context&)> builder);

}  // namespace bl
