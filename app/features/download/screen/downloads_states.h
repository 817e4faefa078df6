#pragma once
// The views of the Downloads screen that are not rows: the loading list, the
// empty and failed faces, the floating selection bar and the back row.

#include <functional>
#include <string>

#include "ui/view.h"

namespace bl {

ui::Ref LoadingList();
// "Browse titles" only when the screen was opened on top of another page.
ui::Ref EmptyView(bool canGoBack);
ui::Ref FailedView(std::function<void()> retry);

struct SelectionBarSpec {
  std::function<void()> pause, resume;  // none: that button is disabled
  std::string removeLabel;
  std::function<void()> remove;
};
ui::Ref SelectionBar(SelectionBarSpec s);

}  // namespace bl
