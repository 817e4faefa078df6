#pragma once
// The filtered browse of the whole catalogue: one answer of the service for
// the filter in force, as a poster grid with its count, the filters as
// removable chips and a Reset. The last applied filter is kept for the rest of
// the process, and the next browse screen starts from it. Also the result
// views that tag browse shares: the grid, its placeholder and the message.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/api_content.h"
#include "features/collection/data/collection_filters.h"
#include "features/home/data/home_api.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

using BrowseQuery = std::vector<std::pair<std::string, std::string>>;

// The query of "/api/content/browse" for a filter; selected genres the list
// does not know by id are left out. Two filters ask the same when their
// queries are equal.
BrowseQuery browseQuery(const CollectionFilterState& filter, const std::vector<ApiGenre>& genres);

// Movies rated 7 or more with 50 000 votes, newest first: the first screen's filter.
const CollectionFilterState& browseOpeningFilter();
// The filter the last browse screen applied; none until one did.
const std::optional<CollectionFilterState>& rememberedBrowseFilter();
void rememberBrowseFilter(CollectionFilterState filter);
void resetRememberedBrowseFilterForTest();

// "12 results", "1 result", "1+ results".
std::string browseCountLabel(std::int64_t total, bool capped);

struct BrowseGridGeometry {
  int columns = 3;
  double cardWidth = 0;
  double posterHeight = 0;
};
// At least three columns of cards about 150 wide, 16 from the window's sides and 12 apart.
BrowseGridGeometry browseGridGeometry(double windowWidth);

struct BrowsePageOptions {
  ui::Ref header;  // scrolls above the results
  // Shown as the poster grid; none: `body` alone under the header.
  std::shared_ptr<const std::vector<ApiContent>> titles;
  ui::Ref body;
  ui::Ref footer;
  ui::ScrollController* controller = nullptr;
};
// The page's one scroll view: the header, then the grid built row by row (or the body), then the footer.
ui::Ref BrowsePage(BrowsePageOptions o);
// Two rows of placeholders in the grid's own geometry.
ui::Ref BrowseSkeleton();
// A centred note; a retry action adds a Retry button and the error tint.
ui::Ref BrowseMessage(std::string title, std::string body, std::function<void()> retry = {});

class BrowseScreen : public ui::StatefulView {
 public:
  BrowseScreen() : StatefulView(ui::Key("browse-screen")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
