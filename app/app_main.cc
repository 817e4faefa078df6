#include "app_main.h"

#include <memory>
#include <vector>

#include "core/api/premium_status.h"
#include "core/deep_links.h"
#include "core/mac_window.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/hang_watchdog.h"
#include "core/telemetry/startup_watchdog.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/theme/app_theme_root.h"
#include "core/theme/appearance_prefs.h"
#include "core/update/update_check.h"
#include "features/auth/auth_service.h"
#include "features/shell/app_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

base::Task<void> appMain(ui::LogicContext& context) {
  const std::vector<std::string> args = context.arguments();
  DeepLinks::noteLaunchArguments(args);
  ErrorBox::init();
  base::spawn(TelemetryFlags::load());
  StartupWatchdog::arm();
  MacWindow::addWillCloseListener(MacWindow::listener([] { ErrorBox::flushToDiskNow(); }));

  auto repair = PrefsRepair::run();
  co_await repair;
  PrefsRepair::keepBackup();

  // The stores the first screen shows; each joins this list as it lands.
  AuthService::launchUpdateCheck = [] { base::spawn(UpdateCheck::checkOnLaunch()); };
  std::vector<base::Task<void>> firstStores;
  firstStores.push_back(AuthService::instance().restore());
  firstStores.push_back(AppearancePrefs::instance().load());
  auto waiting = StartupWatchdog::bound(std::move(firstStores));
  co_await waiting;
  StartupWatchdog::setStage("runapp");

  // Membership follows the sign-in state for the rest of the process.
  if (AuthService::instance().user()) base::spawn(PremiumStatus::instance().refresh());
  static base::Subscription signIn = AuthService::instance().listen([] {
    if (AuthService::instance().user()) {
      base::spawn(PremiumStatus::instance().refresh());
    } else {
      PremiumStatus::instance().clear();
    }
  });

  AppClosing::start();
  context.setRootView(ui::make<BrisaluneApp>());
  HangWatchdog::start();
}

ui::Ref BrisaluneApp::build(ui::Context&) const {
  // The navigator reads its first route once, when it starts.
  std::shared_ptr<ui::Route> shell = ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::make<AppShell>(); }, .transition = ui::PageTransition::none});
  return ui::make<AppThemeRoot>(ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {shell}}));
}

}  // namespace bl
