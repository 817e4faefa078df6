/*
 * Gives the two RequestLinks slots their default functions: a bare panel with a way back, and a
 * titled page pushed on the shell's navigator. Code that opens title requests calls the slots, so
 * it does not depend on the real screens.
 */
#include "features/requests/request_links.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/text.h"

namespace bl {
namespace {

// Uses onBack alone from the options; the link, the query and the other callbacks have no effect
// here. The options are captured by value because the builder runs after this call returns.
ui::Ref standInPanel(TitleRequestPanelOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    return ui::Padding(
        {.all = 16},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::start},
            {Tactile({.onTap = o.onBack, .semanticLabel = tr("Back to search")},
                     ui::Text(tr("Back to search"), {.style = AppTypography::body(14, {.color = p.text})}),
                     ui::Key("request-back")),
             ui::Gap(12), ui::Text(tr("Request a title"), {.style = AppTypography::head(18, {.color = p.text})})}));
  });
}

// Without a shell navigator nothing opens. The push is spawned, so the caller does not wait for
// the page to close.
void standInRequests(ui::Context& cx, TitleRequestsOptions) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  if (!nav) return;
  ui::Ref page = StandInScreen(tr("Your requests"), "screen-title-requests");
  base::spawn(nav->push(ui::pageRoute({.builder = [page](ui::Context&) { return page; }})));
}

}  // namespace

base::Slot<ui::Ref(TitleRequestPanelOptions)> RequestLinks::titleRequestPanel{
    "RequestLinks.titleRequestPanel", standInPanel};
base::Slot<void(ui::Context&, TitleRequestsOptions)> RequestLinks::openTitleRequests{
    "RequestLinks.openTitleRequests", standInRequests};

}  // namespace bl
