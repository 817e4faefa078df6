/*
 * Offers the viewer this device's free days of Premium and answers whether the road ends here. It
 * asks how many days there are, has a signed-out viewer sign in, then claims them and updates the
 * shared PremiumStatus. The context may be unmounted during any wait, so it is checked again
 * before it is used.
 */
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/amharic/data/am_promo.h"
#include "features/amharic/data/am_stats.h"
#include "features/amharic/premium/am_premium.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "ui/navigation/navigator.h"

namespace bl {
namespace {

bool signedIn() { return AuthService::instance().user() != nullptr; }

// Pushes the login page and waits until that route is done. It returns nothing, so the caller has
// to check signedIn() afterwards.
base::Task<> signInOn(ui::NavigatorState& nav) {
  auto route =
      ui::pageRoute({.settings = {.name = "/login"}, .builder = [](ui::Context&) { return ui::make<LoginScreen>(); }});
  auto shown = nav.push(route);
  co_await shown;
}

}  // namespace

base::Task<bool> amPromoGate(ui::Context& cx) {
  const std::string device = AmStats::deviceId();
  auto asking = fetchAmPromoDays(device);
  const std::int64_t days = co_await asking;
  if (days <= 0 || !cx.mounted()) co_return false;
  if (!signedIn()) {
    co_await signInOn(ui::Navigator::of(cx));
    // A sign-in left undone answers true with nothing claimed, unlike the false given when there
    // are no days.
    if (!signedIn() || !cx.mounted()) co_return true;
  }
  std::optional<std::int64_t> until;
  bool used = false, failed = false;
  try {
    auto claiming = claimAmPromo(device);
    until = co_await claiming;
  } catch (const ApiException& e) {
    // Either the status 409 or the error code marks the days as used.
    used = e.status() == 409 || e.message() == "trial_used";
    failed = true;
  } catch (...) {
    failed = true;
  }
  if (!failed) {
    if (until) {
      PremiumStatus::instance().adoptGrant(until);
    } else {
      // Without an expiry in the answer there is no grant to adopt, so the status is asked for
      // anew.
      auto refreshing = PremiumStatus::instance().refresh();
      co_await refreshing;
    }
    if (cx.mounted())
      showAppSnackBar(cx, trf("{0} days of Premium are yours", {days}),
                      {.detail = tr("Enjoy every title, free."), .kind = AppSnackKind::success});
    co_return true;
  }
  // A failed claim does not matter to a viewer who already has Premium, so this comes before the
  // message about used days.
  if (PremiumStatus::instance().premium()) co_return true;
  if (used && cx.mounted())
    showAppSnackBar(cx, tr("This device has had its free days"), {.detail = tr("Choose a plan to keep watching.")});
  co_return false;
}

}  // namespace bl
