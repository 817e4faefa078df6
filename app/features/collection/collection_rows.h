#pragma once
// The bodies of the collection page: the poster grid, the rows with their
// actions (stream, download, watched, watchlist), the removal badge, the
// skeletons and the grid-or-list toggle.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

// What a body shows: places in the loaded titles, in the order shown (no title is copied).
struct CollectionShown {
  std::shared_ptr<const std::vector<ApiContent>> items;
  std::vector<std::uint32_t> order;
  std::size_t size() const { return order.size(); }
  bool empty() const { return order.empty(); }
  const ApiContent& operator[](std::size_t i) const { return (*items)[order[i]]; }
};

// The grid's cards kept by title from one build of the page to the next, so a title that stays
// (or moves) keeps its card instead of building it again, and one that stays in its column keeps
// the very view that places it there (nothing under it is looked at again).
struct CollectionCardCache {
  double width = 0;
  std::map<std::pair<std::int64_t, bool>, ui::Ref> cards;             // by id and dimming
  std::map<std::tuple<std::int64_t, bool, int>, ui::Ref> placed;  // by id, dimming and column
};

struct CollectionBodyOptions {
  std::shared_ptr<const CollectionShown> titles;
  bool dimWatched = false;
  bool numbered = false;
  std::function<bool(const ApiContent&)> isWatched;
  std::function<void(const ApiContent&)> onRemove;  // none: no badge
  ui::Ref header;
  std::shared_ptr<CollectionCardCache> cards;  // none: cards are not kept
};
ui::Ref CollectionGrid(CollectionBodyOptions o);
ui::Ref CollectionRows(CollectionBodyOptions o);
// One view (a skeleton, an error, "Nothing here.") under the header, in a body of the very shape
// of the grid's (or the rows'), so going from one to the other keeps the header as it stands.
ui::Ref CollectionLone(ui::Ref only, ui::Ref header, bool rows);
ui::Ref CollectionGridSkeleton();
// The rows' type laid out and drawn once in idle turns, so the toggle's first switch to the rows
// finds their faces matched and their glyphs drawn.
void warmUpCollectionRows(ui::Context& cx);
ui::Ref CollectionListSkeleton();

// List well (three lines) and grid well (four squares).
ui::Ref StructureToggle(bool listView, std::function<void(bool)> onChanged);

}  // namespace bl
