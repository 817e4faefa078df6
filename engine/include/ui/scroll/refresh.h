#pragma once
// Pull to refresh: pulling the scrollable below past its top edge shows an indicator, and
// letting go far enough runs onRefresh; the indicator stays until the refresh is done.
//
//   ui::RefreshIndicator({.onRefresh = [&] { return reload(); }}, ui::LazyList({...}))

#include <functional>

#include "base/async/task.h"
#include "ui/view.h"

namespace ui {

struct RefreshIndicatorOptions {
  std::function<base::Task<>()> onRefresh;
  // How far the pull must reach when let go, in logical pixels.
  double triggerDistance = 80;
  // Where the indicator rests while refreshing, from the top.
  double restOffset = 16;
  // The indicator for a pull progress (0 to 1, more past the trigger) or a running refresh;
  // a plain ring when none.
  std::function<Ref(double progress, bool refreshing)> indicator;
};
Ref RefreshIndicator(RefreshIndicatorOptions o, Ref child);

}  // namespace ui
