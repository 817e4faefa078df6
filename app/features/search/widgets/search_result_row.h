#pragma once
// One row of the search panel: poster, title and facts, unfolding in place
// into the plot and the title's or franchise's actions. A highlighted row
// scrolls itself into view.

#include <functional>

#include "base/async/task.h"
#include "core/theme/app_colors.h"
#include "features/search/data/search_result.h"
#include "ui/canvas.h"
#include "ui/view.h"

namespace bl {

class SearchResultRow : public ui::StatelessView {
 public:
  struct Options {
    SearchResult result;
    bool expanded = false;
    bool highlighted = false;
    std::function<void()> onToggle;
    std::function<void()> onOpen;
    std::function<void()> onAction;
  };
  explicit SearchResultRow(Options o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  ui::Ref build(ui::Context& cx) const override;
  const Options o;
};

// The placeholder of one row.
ui::Ref SearchResultRowSkeleton();

// The rows' type and icons matched, parsed and drawn once as idle work, so the frame that first
// shows an answer's rows pays none of their first use.
base::Task<void> warmUpSearchRows(AppColors c, double textScale, double pixelRatio);

// Whether the rating shows: not blank, and above 0 when it reads as a number.
bool searchRated(const std::string& rating);

// The poster's outline: three round corners of 10 and the bottom right cut straight.
ui::Path cornerCutPath(ui::Size size);

}  // namespace bl
