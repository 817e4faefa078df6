/*
 * Works out where a page opens and how much room it gets, from the views above the caller and the
 * shell's global key.
 */
#include "features/shell/shell_navigator.h"

#include <algorithm>

#include "features/shell/desktop_shell.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl {

ui::NavigatorState* ShellNavigator::current() {
  if (!key) return nullptr;
  auto* s = key->currentState<ui::NavigatorState>();
  // A state that is no longer mounted counts as no navigator.
  return s && s->mounted() ? s : nullptr;
}

ui::NavigatorState* ShellNavigator::of(ui::Context& cx) {
  ui::NavigatorState* nearest = ui::Navigator::maybeOf(cx);
  ui::NavigatorState* shell = current();
  // Below 900 the shell navigator only keeps what was opened while wide; new pages go on the root.
  const auto* layout = cx.find<DesktopShell>();
  // A nearest navigator without a parent is the root. Inside another nested navigator the page
  // stays there.
  if (shell && nearest && nearest->parent() == nullptr && layout && layout->wide) return shell;
  return nearest;
}

bool ShellDestination::of(ui::Context& cx) { return cx.find<ShellDestination>() != nullptr; }

double DockMetrics::clearanceFor(ui::Context& cx) { return DesktopShell::of(cx) ? 0 : kClearance; }

ui::Ref CappedColumn(double maxWidth, ui::Ref child) {
  return ui::LayoutBuilder([maxWidth, child](ui::Context& cx, const ui::Constraints& c) -> ui::Ref {
    // A cap of 1100 gives 1100 in a space of 1400 and 800 in one of 800.
    const double width = std::min(maxWidth, c.maxWidth);
    ui::MediaData media = ui::MediaQuery::of(cx);
    media.size = {width, media.size.height};
    // Unbounded height, as in a scroll view, is left to the child.
    return ui::Align(
        {.alignment = ui::Alignment::topCenter},
        ui::Sized({.width = width, .height = c.hasBoundedHeight() ? std::optional(c.maxHeight) : std::nullopt},
                  std::make_shared<const ui::MediaQuery>(media, child)));
  });
}

}  // namespace bl
