#include "features/content/download_sheets/telegram_route.h"

#include "base/async/process_lifetime.h"
#include "core/api/api_client.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"

namespace bl {

namespace {

struct RouteMemory {
  bool opening = false;
  std::optional<std::string> lastLink;
  std::int64_t lastAtMs = 0;
};

RouteMemory& memory() {
  static RouteMemory m;
  return m;
}

// Tells a failed opening on a snack-bar host that may have gone.
class SnackLinkMessenger : public LinkMessenger {
 public:
  SnackLinkMessenger(ui::Context* cx, base::AliveGuard alive) : _cx(cx), _alive(std::move(alive)) {}
  bool shown() override { return _cx && bool(_alive) && _cx->mounted(); }
  void showError(const std::string& title, const std::string& detail) override {
    if (shown()) showAppSnackBar(*_cx, title, {.detail = detail, .kind = AppSnackKind::error});
  }

 private:
  ui::Context* _cx;
  base::AliveGuard _alive;
};

base::Task<> openOrSay(ui::Context& cx, std::string link, TelegramRouteOptions o, base::AliveGuard alive) {
  memory().lastLink = link;
  memory().lastAtMs = base::clock().nowMs();
  if (o.tap) base::spawn(TelegramDownloads::record(*o.tap, link));
  ui::NavigatorState* nav = ui::Navigator::maybeOf(cx);
  // Inside a sheet the notice goes to the root, which outlives the sheet.
  const bool atRoot = o.inSheet && nav;
  SnackLinkMessenger messenger(atRoot ? &ui::Navigator::rootOf(cx).context() : &cx,
                               atRoot ? base::processLifetime() : alive);
  auto opening = TelegramRoute::launcher()(link);
  const LinkOutcome outcome = co_await opening;
  if (outcome == LinkOutcome::opened) co_return;
  if (o.inSheet && alive && cx.mounted() && nav) nav->maybePop();
  sayCouldNotOpen(outcome, &messenger, "Telegram", {.telegram = true});
}

}  // namespace

std::function<base::Task<LinkOutcome>(std::string)>& TelegramRoute::launcher() {
  static std::function<base::Task<LinkOutcome>(std::string)> launch = [](std::string link) {
    return openLink(std::move(link));
  };
  return launch;
}

base::Task<> TelegramRoute::take(ui::Context& cx, base::AliveGuard alive, std::string link,
                                 TelegramRouteOptions options) {
  RouteMemory& m = memory();
  const std::int64_t now = base::clock().nowMs();
  if (m.opening) co_return;
  if (m.lastLink == link && now - m.lastAtMs < kRepeatMs) co_return;
  // Links from the service reach the system opener only with a scheme we trust.
  if (!isLaunchableUrl(link)) co_return;
  m.opening = true;
  try {
    auto opening = openOrSay(cx, std::move(link), std::move(options), std::move(alive));
    co_await opening;
  } catch (...) {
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
