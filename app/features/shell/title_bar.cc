/*
 * Keeps content clear of a title bar's inset and opens person or studio pages once the player has
 * been left.
 */
#include "features/shell/title_bar.h"

#include <algorithm>

#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl {

double TitleBarInset::of(ui::Context& cx) {
  // Depending on the inset rebuilds the caller when it changes; without one above, it is 0.
  const auto* t = cx.dependOn<TitleBarInset>();
  return t ? t->inset : 0;
}

ui::Ref MacTitleBar(ui::Ref child) { return child; }

ui::Ref belowTitleBar(ui::Context& cx, ui::Ref child) {
  const double inset = TitleBarInset::of(cx);
  ui::MediaData media = ui::MediaQuery::of(cx);
  // The inset becomes real padding below, so it is taken off here and cannot go below 0: 28 less
  // 40 gives 0.
  media.padding.top = std::max(0.0, media.padding.top - inset);
  media.viewInsets.top = std::max(0.0, media.viewInsets.top - inset);
  return ui::Padding({.top = inset}, std::make_shared<const ui::MediaQuery>(
                                         media, std::make_shared<const TitleBarInset>(0, std::move(child))));
}

namespace {

// A page pushed on the shell's navigator shows only once what covers the shell on the outer
// navigators is gone: the search overlay a player was started from would hide it.
void uncoverShell(ui::NavigatorState& nav) {
  ui::NavigatorState* inner = &nav;
  for (ui::NavigatorState* outer = nav.parent(); outer; inner = outer, outer = outer->parent()) {
    const ui::ViewRoute* holder = ui::ViewRoute::of(inner->context());
    // Pops each outer navigator down to the route that holds the inner one.
    if (holder) outer->popUntil([holder](const ui::Route& r) { return &r == holder; });
  }
}

}  // namespace

base::Task<> openTitleLink(ui::Context& cx, TitleLinkTarget link, std::function<base::Task<bool>()> leave) {
  // Looked up before the wait, because leaving the player can take the view behind cx away.
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  auto leaving = leave();
  const bool left = co_await leaving;
  if (!left || !nav || !nav->mounted()) co_return;
  ui::Ref page;
  // A studio wins when both ids are set; with neither, nothing opens.
  if (link.studioId) {
    page = ShellLinks::studioScreen(*link.studioId, link.name, link.imageUrl);
  } else if (link.personId) {
    page = ShellLinks::personScreen(*link.personId, link.name, link.imageUrl, link.roles, std::nullopt);
  } else {
    co_return;
  }
  // Must come before the push, or the new page would open under the overlay.
  uncoverShell(*nav);
  auto shown = nav->push(ui::pageRoute({.builder = [page](ui::Context&) { return page; }}));
  co_await shown;
}

}  // namespace bl
