/*
 * Stacks the emoji over an optional name tag and takes no more height than they need.
 */
#include "features/watch_party/widgets/party_float.h"

#include "core/theme/app_typography.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl::party {

ui::TextStyle PartyFloat::nameStyle() {
  return AppTypography::body(11, {.color = ui::Color(0xFF111111), .weight = 700});
}

ui::Ref PartyFloat::build(ui::Context&) const {
  ui::Refs parts{ui::Text(emoji, {.style = {.size = 40}, .softWrap = false})};
  // Without a name there is no tag at all, as the padding would still draw a small coloured pill.
  // Wrapping is off, so a long name stays on one line.
  if (!name.empty()) {
    parts.push_back(
        ui::Box({.padding = ui::Insets::symmetric(7, 1), .decoration = {.color = color, .radius = ui::Radius(8)}},
                ui::Text(name, {.style = nameStyle(), .maxLines = 1, .softWrap = false})));
  }
  return ui::Column({.mainAxisSize = ui::MainAxisSize::min}, parts);
}

}  // namespace bl::party
