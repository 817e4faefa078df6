/*
 * Takes a tapped Telegram link through a fixed row of checks to the launcher. take() drops a tap
 * while another is in progress, a quick repeat and a link that is not launchable; nudgeThenOpen()
 * may then ask the viewer to link Telegram, and openOrSay() launches the link and reports a
 * failure. The state between taps sits in one process-wide RouteMemory, so it is shared by all the
 * sheets and pages that call take().
 */
#include "features/content/download_sheets/telegram_route.h"

#include "base/async/process_lifetime.h"
#include "core/api/api_client.h"
#include "core/api/premium_status.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/content/data/content_detail.h"
#include "features/content/download_sheets/telegram_nudge.h"
#include "features/me/widgets/me_settings.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"

namespace bl {

namespace {

struct RouteMemory {
  // True from the moment a tap is accepted until its task ends, which includes the time the nudge
  // is on the screen.
  bool opening = false;
  // Written only when a link is really about to be launched, so a link whose nudge was dismissed
  // can be tapped again at once.
  std::optional<std::string> lastLink;
  std::int64_t lastAtMs = 0;
  std::optional<std::string> nudgeSpentOn;  // the viewer's id; kept for the run only
};

RouteMemory& memory() {
  static RouteMemory m;
  return m;
}

// Tells a failed opening on a snack-bar host that may have gone.
class SnackLinkMessenger : public LinkMessenger {
 public:
  SnackLinkMessenger(ui::Context* cx, base::AliveGuard alive) : _cx(cx), _alive(std::move(alive)) {}
  // The guard is tested before the context is touched, because the pointer may dangle once the
  // view has gone.
  bool shown() override { return _cx && bool(_alive) && _cx->mounted(); }
  void showError(const std::string& title, const std::string& detail) override {
    if (shown()) showAppSnackBar(*_cx, title, {.detail = detail, .kind = AppSnackKind::error});
  }

 private:
  ui::Context* _cx;
  base::AliveGuard _alive;
};

base::Task<> openOrSay(ui::Context& cx, std::string link, TelegramRouteOptions o, base::AliveGuard alive) {
  // Noted before the launch, so an opening that fails also counts for the repeat window.
  memory().lastLink = link;
  memory().lastAtMs = base::clock().nowMs();
  // Spawned and not awaited, so the launch does not wait for the history to be saved.
  if (o.tap) base::spawn(TelegramDownloads::record(*o.tap, link));
  ui::NavigatorState* nav = ui::Navigator::maybeOf(cx);
  // Inside a sheet the notice goes to the root, which outlives the sheet.
  const bool atRoot = o.inSheet && nav;
  // The context and the guard go in pairs: the sheet's own guard would end with the sheet and
  // silence a notice shown at the root.
  SnackLinkMessenger messenger(atRoot ? &ui::Navigator::rootOf(cx).context() : &cx,
                               atRoot ? base::processLifetime() : alive);
  auto opening = TelegramRoute::launcher()(link);
  const LinkOutcome outcome = co_await opening;
  if (outcome == LinkOutcome::opened) co_return;
  // Everything is tested again after the await, as the viewer may have closed the sheet meanwhile.
  // The sheet is popped before the notice is shown.
  if (o.inSheet && alive && cx.mounted() && nav) nav->maybePop();
  sayCouldNotOpen(outcome, &messenger, "Telegram", {.telegram = true});
}

// All signed-out use shares the empty id. That still differs from an unset nudgeSpentOn, which
// matches no viewer.
std::string nudgeIdentity() {
  const auto& user = AuthService::instance().user();
  return user ? user->id : std::string();
}

bool nudgeDue() {
  if (memory().nudgeSpentOn == nudgeIdentity()) return false;
  const PremiumStatus& membership = PremiumStatus::instance();
  return membership.premium() && !membership.linked() && TelegramConnect::available();
}

// Once a viewer in a run, a Premium viewer without a linked Telegram is asked to link it first.
base::Task<> nudgeThenOpen(ui::Context& cx, std::string link, TelegramRouteOptions o, base::AliveGuard alive) {
  if (!nudgeDue()) {
    auto opening = openOrSay(cx, std::move(link), std::move(o), std::move(alive));
    co_await opening;
    co_return;
  }
  // Spent before the sheet is shown, so a dismissal counts as an answer too and the next tap goes
  // straight to the link.
  memory().nudgeSpentOn = nudgeIdentity();
  auto asking = showTelegramNudge(cx);
  const std::optional<NudgeChoice> choice = co_await asking;
  if (!choice || !alive || !cx.mounted()) co_return;
  // Choosing to connect ends the tap here: the link is not opened, and the viewer taps the file
  // again afterwards.
  if (*choice == NudgeChoice::connect) {
    auto connecting = TelegramConnect::open(cx);
    co_await connecting;
    co_return;
  }
  auto opening = openOrSay(cx, std::move(link), std::move(o), std::move(alive));
  co_await opening;
}

}  // namespace

std::function<base::Task<LinkOutcome>(std::string)>& TelegramRoute::launcher() {
  static std::function<base::Task<LinkOutcome>(std::string)> launch = [](std::string link) {
    return openLink(std::move(link));
  };
  return launch;
}

base::Task<> TelegramRoute::takeFromHistory(ui::Context& cx, base::AliveGuard alive, std::string link) {
  // No tap is set in these options, so opening a link from the history does not record it there a
  // second time.
  TelegramRouteOptions options{.inSheet = false};
  auto taking = take(cx, std::move(alive), toRudevoziVor(link), std::move(options));
  co_await taking;
}

base::Task<> TelegramRoute::take(ui::Context& cx, base::AliveGuard alive, std::string link,
                                 TelegramRouteOptions options) {
  RouteMemory& m = memory();
  const std::int64_t now = base::clock().nowMs();
  if (m.opening) co_return;
  // With a launch at 10,000 ms, the same link is dropped at 11,499 and accepted at 11,500. A
  // different link is not held back.
  if (m.lastLink == link && now - m.lastAtMs < kRepeatMs) co_return;
  // Links from the service reach the system opener only with a scheme we trust.
  if (!isLaunchableUrl(link)) co_return;
  m.opening = true;
  try {
    auto opening = nudgeThenOpen(cx, std::move(link), std::move(options), std::move(alive));
    co_await opening;
  } catch (...) {
    // The flag must be cleared on the failing path as well, or each later call would stop at the
    // check above.
    m.opening = false;
    throw;
  }
  m.opening = false;
}

void TelegramRoute::resetForTest() {
  memory() = {};
  launcher() = [](std::string link) { return openLink(std::move(link)); };
}

}  // namespace bl
