/*
 * Tests the window's width, answering false where no MediaQuery is found.
 */
#include "core/widgets/desktop_layout.h"

#include "ui/media.h"

namespace bl {

bool desktopLayoutOf(ui::Context& cx) {
  const ui::MediaData* m = ui::MediaQuery::maybeOf(cx);
  return m && isDesktopWidth(m->size.width);
}

}  // namespace bl
