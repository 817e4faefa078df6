// The lazy list, grid and pager viewport: builds the items near the view as it scrolls.
#pragma once

#include <optional>

#include "ui/geometry.h"
#include "ui/scroll/scrollable.h"

namespace ui::detail {

struct LazyProps {
  ScrollController* controller = nullptr;
  ScrollAxis axis = ScrollAxis::vertical;
  std::optional<int> itemCount;
  std::optional<double> itemExtent;
  std::optional<double> viewportFraction;
  double cacheExtent = 250;
  double buildAheadExtent = 0;
  int buildAheadItems = 0;  // fixed-extent items (pages) past the far end, built in idle turns
  Insets padding;
  int crossAxisCount = 0;
  double maxCrossAxisExtent = 0;
  double mainAxisSpacing = 0, crossAxisSpacing = 0, childAspectRatio = 1;
  bool grid = false;
  bool hasHeader = false, hasPinned = false;
  int initialItem = 0;
  bool scrollbar = false;
  bool repaintBoundaries = true;
  bool operator==(const LazyProps&) const = default;
};

// The viewport for p, building its items with builder.
Ref lazyViewport(LazyProps p, ItemBuilder builder, Ref header, Ref pinned, Ref placeholder = nullptr,
                 ItemKey itemKey = nullptr);

}  // namespace ui::detail
