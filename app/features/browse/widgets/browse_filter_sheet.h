#pragma once
// Where the viewer sets the browse screen's filter and sort: a draft of the
// screen's filter, answered only by "Show results". A dialog on the desktop
// layout, a bottom sheet otherwise.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "features/collection/data/collection_filters.h"
#include "ui/view.h"

namespace bl {

// The descending label first: "Newest first" / "Oldest first" for "Year".
std::pair<std::string, std::string> browseSortDirections(const std::string& sort);

// None when the sheet closed without "Show results".
base::Task<std::optional<CollectionFilterState>> showBrowseFilterSheet(ui::Context& cx, std::vector<std::string> genres,
                                                                       CollectionFilterState initial);

class BrowseFilterSheet : public ui::StatefulView {
 public:
  BrowseFilterSheet(CollectionFilterState initial, std::vector<std::string> genres)
      : StatefulView(ui::Key("browse-filter-sheet")), initial(std::move(initial)), genres(std::move(genres)) {}
  const CollectionFilterState initial;
  const std::vector<std::string> genres;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
