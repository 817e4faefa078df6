#pragma once
// The card above a collection that splits it into all, watched and to-watch
// titles, shows how much is watched and holds the dimming switch; and the
// fading of a watched title.

#include <array>
#include <cstdint>
#include <functional>

#include "features/collection/data/collection_filters.h"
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

// Titles not watched, kept within 0..total.
std::int64_t toWatchCount(std::int64_t total, std::int64_t watched);
// The watched share in whole percent, halves upward, within 0..100.
int watchedPercent(std::int64_t total, std::int64_t watched);

// A watched card at 65 % saturation at once, faded to 0.35 over 200 ms.
ui::Ref WatchedDim(bool on, ui::Ref child);
const std::array<double, 20>& watchedDimMatrix();

}  // namespace bl
