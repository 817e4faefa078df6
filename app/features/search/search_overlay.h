#pragma once
// The modal search panel over the whole app: title row, field and one
// scrolling panel of recent and popular searches or results.

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

// Completes when the panel closes.
base::Task<> showSearchOverlay(ui::Context& cx);

class SearchOverlay : public ui::StatefulView {
 public:
  SearchOverlay() : StatefulView(ui::Key("search-overlay")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
