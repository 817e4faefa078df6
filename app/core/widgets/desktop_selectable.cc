/*
 * Chooses between selectable and plain text at each build, so crossing the desktop width swaps
 * them.
 */
#include "desktop_selectable.h"

#include "core/widgets/desktop_layout.h"
#include "ui/editing/text_field.h"

namespace bl {

ui::Ref DesktopSelectable(DesktopSelectableOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    if (desktopLayout(cx)) return ui::SelectableText(o.text, o.style);
    // The ellipsis is asked for only with a line limit.
    return ui::Text(o.text, {.style = o.style,
                             .maxLines = o.maxLines,
                             .overflow = o.maxLines ? ui::TextOverflow::ellipsis : ui::TextOverflow::clip});
  });
}

}  // namespace bl
