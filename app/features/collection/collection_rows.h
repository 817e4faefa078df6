#pragma once
// The bodies of the collection page: the poster grid, the rows with their
// actions (stream, download, watched, watchlist), the removal badge, the
// skeletons and the grid-or-list toggle.

#include <functional>
#include <memory>
#include <vector>

#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct CollectionBodyOptions {
  std::shared_ptr<const std::vector<ApiContent>> titles;
  bool dimWatched = false;
  bool numbered = false;
  std::function<bool(const ApiContent&)> isWatched;
  std::function<void(const ApiContent&)> onRemove;  // none: no badge
  ui::Ref header;
};
ui::Ref CollectionGrid(CollectionBodyOptions o);
ui::Ref CollectionRows(CollectionBodyOptions o);
ui::Ref CollectionGridSkeleton();
ui::Ref CollectionListSkeleton();

// List well (three lines) and grid well (four squares).
ui::Ref StructureToggle(bool listView, std::function<void(bool)> onChanged);

}  // namespace bl
