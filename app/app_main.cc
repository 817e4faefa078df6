#include "app_main.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app_wiring.h"
#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/api/premium_status.h"
#include "core/app_image_cache.h"
#include "core/app_lifecycle.h"
#include "core/deep_links.h"
#include "core/mac_window.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/hang_watchdog.h"
#include "core/telemetry/startup_watchdog.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "core/telemetry/trail_navigator_observer.h"
#include "core/theme/app_theme_root.h"
#include "core/theme/appearance_prefs.h"
#include "core/update/update_check.h"
#include "core/widgets/smooth_wheel.h"
#include "features/auth/auth_service.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/resume_cache_store.h"
#include "features/player/external_video.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_commands.h"
#include "features/shell/desktop_shell.h"
#include "platform/video/mpv_library.h"
#include "ui/input/input_hub.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

base::Task<void> appMain(ui::LogicContext& context) {
  const std::vector<std::string> args = context.arguments();
  wireApp();
  DeepLinks::noteLaunchArguments(args);
  LaunchFile::noteArguments(args);
  ErrorBox::init();
  base::spawn(TelemetryFlags::load());
  StartupWatchdog::arm();
  MacWindow::addWillCloseListener(MacWindow::listener([] { ErrorBox::flushToDiskNow(); }));
  AppImageCache::installAsDefault();

  auto repair = PrefsRepair::run();
  co_await repair;
  PrefsRepair::keepBackup();

  // The stores the first screen shows; each joins this list, in this order, as it lands:
  // the download manager's ensureReady, session restore, the continue-watching load
  // with the profiles' reload, the kids-mode rules and screen time, the appearance.
  std::vector<base::Task<void>> firstStores;
  firstStores.push_back(AuthService::instance().restore());
  firstStores.push_back(ContinueWatching::instance().load());
  firstStores.push_back(AppearancePrefs::instance().load());
  auto waiting = StartupWatchdog::bound(std::move(firstStores));
  co_await waiting;
  StartupWatchdog::setStage("runapp");

  PlaybackProgressSync::instance().start();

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
  Trail::watchLifecycle();
  TrailNavigatorObserver::stage = context.stage();
  context.setRootView(ui::make<BrisaluneApp>());
  if (ui::Stage* stage = context.stage()) {
    AppLifecycle::follow(stage->input().lifecycle());
    // The frame that shows the root view: our frames are built and painted in one pass.
    stage->scheduler().addPostFrameCallback([] {
      StartupWatchdog::noteFrameRasterised();
      afterFirstFrame();
    });
  } else {
    afterFirstFrame();
  }
}

namespace {

base::Task<> startVideoLibrary() {
  // Loading it holds the dynamic loader's lock for about 100 ms, and the window,
  // mapped right after the first frame, would wait on that lock: let it come up first.
  co_await base::delay(kVideoLibraryDelayMs);
  try {
    co_await platform::video::loadMpv();
  } catch (const std::exception& e) {
    // Playback says so itself when it is asked for; nothing else waits on it.
    base::debugLog("startup", std::string("video library: ") + e.what());
  }
}

}  // namespace

void afterFirstFrame() {
  // Still to join here as it lands: the download badge's count.
  HangWatchdog::start();
  base::spawn(startVideoLibrary());
  base::spawn(AppImageCache::sweepLegacyCache());
  base::spawn(ResumeCacheStore::instance().sweep());
}

const ui::GlobalKey& appScaffoldMessengerKey() {
  static const ui::GlobalKey key;
  return key;
}

TrailNavigatorObserver& rootTrailObserver() {
  static TrailNavigatorObserver* observer = new TrailNavigatorObserver();
  return *observer;
}

ui::Ref BrisaluneApp::build(ui::Context&) const {
  // The navigator reads its first route once, when it starts.
  std::shared_ptr<ui::Route> shell = ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::make<AppShell>(); }, .transition = ui::PageTransition::none});
  ui::Ref navigator = ui::make<ui::SnackBarMessenger>(
      ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {shell}, .observers = {&rootTrailObserver()}}),
      appScaffoldMessengerKey());
  // Above every route: the theme, the desktop marker, the desktop keys, the capped text scale, the
  // wheel glide of the wide layout and the root snack-bar host.
  return ui::make<AppThemeRoot>(DesktopShellScope(DesktopKeys(ui::Builder([navigator](ui::Context& cx) {
    ui::MediaData media = ui::MediaQuery::of(cx);
    media.textScaleFactor = std::min(media.textScaleFactor, kMaxTextScale);
    return ui::make<SmoothWheel>(DesktopShell::of(cx), std::make_shared<const ui::MediaQuery>(media, navigator));
  }))));
}

}  // namespace bl
