#pragma once
// Text the mouse can select and copy on the desktop layout; plain text elsewhere.
//
//   bl::DesktopSelectable({.text = review.body, .style = AppTypography::prose(p.text, 14)})

#include <optional>
#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace bl {

struct DesktopSelectableOptions {
  std::string text;
  ui::TextStyle style;
  // Outside the desktop layout only (selectable text shows all of itself).
  std::optional<int> maxLines;
};

ui::Ref DesktopSelectable(DesktopSelectableOptions o);

}  // namespace bl
