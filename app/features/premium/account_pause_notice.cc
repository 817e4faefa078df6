/*
 * Shows the account-pause dialog and decides whether it may appear at all. Both public entries end
 * in showOn, which checks two file-wide variables, pushes the dialog route, waits until it closes
 * and then notes the time. The dialog itself closes by popping its navigator. Its appeal button
 * also starts a separate task that opens the appeal page and reports a failure on a snack bar
 * after the dialog has gone.
 */
#include "features/premium/account_pause_notice.h"

#include <optional>

#include "base/async/clock.h"
#include "base/async/process_lifetime.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/navigation/snack_bar.h"
#include "ui/text.h"

namespace bl {

namespace {

// Shared by both entries, so a notice opened from a page also blocks one from the root navigator.
bool showing = false;
// Empty until a first notice has closed, so the quiet time can't hold back the first one.
std::optional<std::int64_t> lastClosedMs;

const IconData& pauseIcon() {
  static const IconData icon = {
      {"rect", {{"x", "6"}, {"y", "4"}, {"width", "4"}, {"height", "16"}, {"rx", "1.5"}, {"fill", "currentColor"}}},
      {"rect", {{"x", "14"}, {"y", "4"}, {"width", "4"}, {"height", "16"}, {"rx", "1.5"}, {"fill", "currentColor"}}}};
  return icon;
}

// The host is the root's, which outlives the closed dialog.
base::Task<> appeal(ui::Context* root, ui::SnackBarMessengerState* host) {
  // The messenger is a local of the coroutine and so stays alive across the wait below, until the
  // outcome has been reported.
  ViewLinkMessenger messenger(root, base::processLifetime(), host);
  auto opening = openLink(siteRoot() + "/appeal");
  const LinkOutcome outcome = co_await opening;
  sayCouldNotOpen(outcome, &messenger, tr("the appeal page"));
}

}  // namespace

namespace account_pause {
// Both variables outlive a single test; without this a close in one test would silence the notice
// in the next.
void resetForTest() {
  showing = false;
  lastClosedMs.reset();
}
}  // namespace account_pause

ui::Ref AccountPauseDialog::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  const auto muted = AppTypography::prose(c.mutedText, 14);
  ui::Ref close = Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .scale = 0.94},
                          ui::Padding({.left = 14, .top = 10, .right = 14, .bottom = 10},
                                      ui::Text(tr("Close"), {.style = AppTypography::head(14, {.color = c.text})})));
  ui::Ref appealButton =
      Tactile({.onTap =
                   [&cx] {
                     // The snack bar host and the root context are looked up through cx before the
                     // pop, since the dialog's context can't be relied on once it closes. The
                     // appeal task gets just these two pointers and never cx.
                     ui::SnackBarMessengerState* host = ui::SnackBarMessenger::maybeOf(cx);
                     ui::Context* root = &ui::Navigator::rootOf(cx).context();
                     ui::Navigator::of(cx).maybePop();
                     base::spawn(appeal(root, host));
                   },
               .scale = 0.94},
              ui::Box({.height = 40,
                       .padding = {18, 0, 18, 0},
                       .decoration = {.color = c.text, .radius = 20},
                       .alignment = ui::Alignment::center},
                      ui::Text(tr("Appeal"), {.style = AppTypography::head(14, {.color = c.sheet})})));
  ui::Ref badge = ui::Box({.width = 36,
                           .height = 36,
                           .decoration = {.color = ui::Color(0xFFFBBF24), .shape = ui::Shape::circle},
                           .alignment = ui::Alignment::center},
                          AppIcon(pauseIcon(), {.size = 18, .color = ui::Color(0xFF0A0A0A)}));
  // The side padding applies before the width limit: on a screen 360 wide the card gets 360 - 64 =
  // 296, and from 484 upwards it stays at 420.
  return ui::Center(ui::Padding(
      {.left = 32, .right = 32},
      ui::ConstrainedBox(
          {.maxWidth = 420},
          ui::Box(
              {.padding = ui::Insets::all(22),
               .decoration = {.color = c.sheet, .radius = 16, .border = ui::Border::all(c.line, 1)}},
              ui::Column(
                  {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                  {ui::Row({.spacing = 12},
                           {badge, ui::Expanded(ui::Text(
                                       tr("Streaming is paused on your account"),
                                       {.style = AppTypography::head(17, {.color = c.text, .weight = 700})}))}),
                   ui::Text(pause.reason, {.style = muted}),
                   ui::Text(tr("You can still browse. If this is a mistake, appeal and we will look at it."),
                            {.style = muted}),
                   ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 8}, {close, appealButton})})))));
}

namespace {

// pause is taken by value so that the coroutine owns it; showAccountPauseFromRoot doesn't wait,
// and its caller's object may be gone while the dialog is still open.
base::Task<> showOn(ui::NavigatorState* nav, AccountPause pause) {
  // Nothing is awaited between this check and setting the flag, so of two calls in a row the
  // second already finds it set. A null navigator also ends here, without starting a quiet time.
  if (showing || !nav) co_return;
  // With a close at 100'000, a call at 119'999 is dropped and one at 120'000 shows the notice.
  if (lastClosedMs && base::clock().nowMs() - *lastClosedMs < account_pause::kQuietMs) co_return;
  showing = true;
  ui::ModalRouteOptions o{.settings = {.title = tr("Streaming is paused on your account")},
                          .builder = [pause](ui::Context&) { return ui::make<AccountPauseDialog>(pause); },
                          .barrierColor = ui::Color(0xB3000000)};
  // An exception from the push or the wait is swallowed so that the lines after it still run;
  // otherwise showing would stay true and block later notices for the rest of the process.
  try {
    auto shown = nav->push(ui::dialogRoute(std::move(o)));
    co_await shown;
  } catch (...) {
  }
  showing = false;
  lastClosedMs = base::clock().nowMs();
}

}  // namespace

// Not a coroutine itself: cx is used here, before the task is handed back, and isn't needed while
// the notice is open.
base::Task<> showAccountPauseNotice(ui::Context& cx, AccountPause pause) {
  return showOn(ui::Navigator::maybeOf(cx), std::move(pause));
}

void showAccountPauseFromRoot(const AccountPause& pause) {
  ui::NavigatorState* root = PremiumDoors::rootNavigator();
  if (!root) return;
  base::spawn(showOn(root, pause));
}

}  // namespace bl
