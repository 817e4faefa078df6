#pragma once
// The collection pages' views that a home rail's full listing shows too: the
// back row, the filter toolbar, the watch-status bar and the dimming of
// watched cards.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "features/collection/data/collection_filters.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "ui/view.h"

namespace bl {

struct WatchStatusBarOptions {
  std::int64_t total = 0;
  std::int64_t watched = 0;
  WatchStatus status = WatchStatus::all;
  bool dim = false;
  std::function<void(WatchStatus)> onStatus;
  std::function<void(bool)> onDim;
};
// Nothing when the total is below 1.
ui::Ref WatchStatusBar(WatchStatusBarOptions o);

// A watched card at 65 % saturation at once, faded to 0.35 over 200 ms.
ui::Ref WatchedDim(bool on, ui::Ref child);
const std::array<double, 20>& watchedDimMatrix();

}  // namespace bl
