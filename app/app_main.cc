#include "app_main.h"

#include <memory>
#include <vector>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/log/log.h"
#include "core/deep_links.h"
#include "core/mac_window.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/error_box.h"
#include "features/shell/app_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// Waits for every task at most kStartupBoundMs; what is slower goes on behind
// the first frame, and a failure is only logged.
base::Task<void> bounded(std::vector<base::Task<void>> work) {
  auto left = std::make_shared<std::size_t>(work.size());
  auto done = std::make_shared<base::Event>();
  if (*left == 0) co_return;
  for (auto& task : work) {
    base::spawn(base::launch([t = std::move(task), left, done]() mutable -> base::Task<void> {
      try {
        co_await t;
      } catch (const std::exception& e) {
        base::debugLog("startup", std::string("start-up step failed: ") + e.what());
      }
      if (--*left == 0) done->set();
    }));
  }
  base::Timer bound = base::Timer::once(kStartupBoundMs, [done] { done->set(); });
  co_await done->wait();
}

}  // namespace

base::Task<void> appMain(ui::LogicContext& context) {
  const std::vector<std::string> args = context.arguments();
  DeepLinks::noteLaunchArguments(args);
  ErrorBox::init();
  MacWindow::addWillCloseListener(MacWindow::listener([] { ErrorBox::flushToDiskNow(); }));

  auto repair = PrefsRepair::run();
  co_await repair;
  PrefsRepair::keepBackup();

  // The stores the first screen shows; each joins this list as it lands.
  std::vector<base::Task<void>> firstStores;
  auto waiting = bounded(std::move(firstStores));
  co_await waiting;

  AppClosing::start();
  context.setRootView(ui::make<BrisaluneApp>());
}

ui::Ref BrisaluneApp::build(ui::Context&) const {
  // The navigator reads its first route once, when it starts.
  std::shared_ptr<ui::Route> shell = ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::make<AppShell>(); }, .transition = ui::PageTransition::none});
  return ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {shell}});
}

}  // namespace bl
