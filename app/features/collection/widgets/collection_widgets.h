#pragma once
// The collection pages' views that a home rail's full listing shows too.
// Stand-ins until the collection lands: the back row, the watch-status bar and
// the dimming of watched cards work; the filter toolbar shows nothing yet.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "features/collection/data/collection_filters.h"
#include "ui/view.h"

namespace bl {

// "Back" at the top of a pushed page; a press closes the page.
ui::Ref BackRow();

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

// Fades a watched card to 0.35 over 200 ms.
ui::Ref WatchedDim(bool on, ui::Ref child);

struct CollectionToolbarOptions {
  CollectionFilterState filters;
  std::function<void(CollectionFilterState)> onChanged;
  std::vector<std::string> genres;
  std::vector<std::string> types;
};
ui::Ref CollectionToolbar(CollectionToolbarOptions o);

}  // namespace bl
