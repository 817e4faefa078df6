#include "app_main.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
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
#include "core/edition.h"
#include "core/mac_window.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/hang_watchdog.h"
#include "core/telemetry/startup_watchdog.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "core/telemetry/trail_navigator_observer.h"
#include "core/theme/app_look.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_theme_root.h"
#include "core/theme/appearance_prefs.h"
#include "core/update/update_check.h"
#include "core/widgets/smooth_wheel.h"
#include "features/amharic/data/am_catalog.h"
#include "features/amharic/data/am_stats.h"
#include "features/auth/auth_service.h"
#include "features/cast/cast_host.h"
#include "features/circle/data/circle_unread.h"
#include "features/collection/data/structure_choice.h"
#include "features/content/data/interactions_store.h"
#include "features/download/download_count.h"
#include "features/download/download_manager.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/home/screen/home_warm_up.h"
#include "features/kids/data/kids_parental.h"
#include "features/kids/data/kids_screen_time.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/resume_cache_store.h"
#include "features/player/launch/external_video.h"
#include "features/profiles/profile_gate.h"
#include "features/profiles/profiles.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_commands.h"
#include "features/shell/desktop_shell.h"
#include "platform/color_scheme/color_scheme.h"
#include "platform/video/mpv_library.h"
#include "ui/input/input_hub.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

namespace {

std::vector<std::string>& steps() {
  static auto* all = new std::vector<std::string>();
  return *all;
}

void step(const char* name) { steps().emplace_back(name); }

bool signedIn() { return AuthService::instance().user() != nullptr; }

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Who is signed in decides the membership, the unread count and the reader's kids data.
void followSignIn() {
  if (signedIn()) {
    base::spawn(PremiumStatus::instance().refresh());
    base::spawn(CircleUnread::instance().refresh());
  } else {
    PremiumStatus::instance().clear();
    CircleUnread::instance().clear();
    Profiles::instance().forgetReader();
  }
}

base::Task<> continueWatchingThenProfiles() {
  auto loading = ContinueWatching::instance().load();
  co_await loading;
  auto reloading = Profiles::instance().reload();
  co_await reloading;
}

// The stores the first screen shows, waited for together within the start-up bound.
std::vector<base::Task<void>> firstStores() {
  std::vector<base::Task<void>> stores;
  step("DownloadManager.ensureReady");
  stores.push_back(DownloadManager::ensureReady());
  step("AuthService.restore");
  stores.push_back(AuthService::instance().restore());
  step("ContinueWatching.load");
  step("Profiles.reload");
  stores.push_back(continueWatchingThenProfiles());
  step("KidsParental.load");
  stores.push_back(KidsParental::instance().load());
  step("KidsScreenTime.load");
  stores.push_back(KidsScreenTime::instance().load());
  step("AppearancePrefs.load");
  stores.push_back(AppearancePrefs::instance().load());
  // The first frame already paints "system" as the desktop is set.
  stores.push_back(platform::DesktopColorScheme::instance().follow());
  return stores;
}

// What starts once the first stores are in (or the bound has passed).
void startStores() {
  if (AppEdition::amharic) {
    step("AmCatalog.load");
    base::spawn(AmCatalog::instance().load());
    step("AmStats.start");
    AmStats::start();
  }
  step("PlaybackProgressSync.start");
  PlaybackProgressSync::instance().start();
  step("InteractionsStore.load");
  base::spawn(InteractionsStore::instance().load());
  step("PlayerRenderPrefs.load");
  base::spawn(PlayerRenderPrefs::instance().load());
  step("StructureChoice.restore");
  base::spawn(StructureChoice::restore());
  if (signedIn()) {
    step("PremiumStatus.refresh");
    step("CircleUnread.refresh");
    followSignIn();
  }
  step("AuthService.listen");
  // Follows the service of this run: a run after a reset (tests) must not keep the one before's.
  static base::Subscription signIn;
  signIn = AuthService::instance().listen(followSignIn);
  step("PremiumStatus.askAgainOnResume");
  PremiumStatus::instance().askAgainOnResume(signedIn);
  step("startCastHost");
  startCastHost();
}

}  // namespace

const std::vector<std::string>& startupSteps() { return steps(); }

base::Task<void> appMain(ui::LogicContext& context) {
  steps().clear();
  const std::vector<std::string> args = context.arguments();
  wireApp();
  step("limitAllocatorArenas");
  limitAllocatorArenas();
  step("ExternalLaunch.note");
  ExternalLaunch::note(args);
  step("DeepLinks.noteLaunchArguments");
  DeepLinks::noteLaunchArguments(args);
  step("ErrorBox.init");
  ErrorBox::init();
  step("TelemetryFlags.load");
  base::spawn(TelemetryFlags::load());
  step("StartupWatchdog.arm");
  StartupWatchdog::arm();
  step("MacWindow.addWillCloseListener");
  MacWindow::addWillCloseListener(MacWindow::listener([] { ErrorBox::flushToDiskNow(); }));
  step("AppImageCache.installAsDefault");
  AppImageCache::installAsDefault();

  step("warmUpFirstScreen");
  auto warming = warmUpFirstScreen(context.stage());

  step("PrefsRepair.run");
  auto repair = PrefsRepair::run();
  co_await repair;
  step("PrefsRepair.keepBackup");
  PrefsRepair::keepBackup();

  auto waiting = StartupWatchdog::bound(firstStores());
  co_await waiting;
  step("StartupWatchdog.setStage");
  StartupWatchdog::setStage("runapp");
  startStores();

  step("AppClosing.start");
  AppClosing::start();
  step("Trail.watchLifecycle");
  Trail::watchLifecycle();
  TrailNavigatorObserver::stage = context.stage();
  step("setRootView");
  context.setRootView(ui::make<BrisaluneApp>());
  // The window shows at once; the home holds its content until the warm-up ends.
  // The ratio is read now: the window, and its stage, may be gone before the text is warm.
  base::spawn(endFirstScreenWarmUp(std::move(warming), warmUpPixelRatio(context.stage())));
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

// ---- start-up warm-up

namespace {

}  // namespace

double warmUpPixelRatio(ui::Stage* stage) { return stage ? stage->devicePixelRatio() : 1; }

void limitAllocatorArenas() { mallopt(M_ARENA_MAX, 2); }

base::Task<void> warmUpFirstScreen(ui::Stage* stage) {
  HomeWarmUp::instance().begin();
  // At the window's capped text scale, as the home will draw.
  const auto started = std::chrono::steady_clock::now();
  const double textScale = std::min(stage ? stage->media().textScaleFactor : 1.0, kMaxTextScale);
  auto warming = warmUpHomeText(textScale, warmUpPixelRatio(stage));
  co_await warming;
  base::debugLog("startup", "warm-up of the first screen's text took " + std::to_string(int(msSince(started))) + " ms");
}

base::Task<void> endFirstScreenWarmUp(base::Task<void> text, double pixelRatio) {
  try {
    co_await text;
    warmUpFirstScreenIcons(pixelRatio);
  } catch (const std::exception& e) {
    // The home shows its content cold rather than never.
    base::debugLog("startup", std::string("warm-up of the first screen failed: ") + e.what());
  }
  HomeWarmUp::instance().end();
}

void warmUpFirstScreenIcons(double pixelRatio) {
  // In the look the first stores gave.
  const auto started = std::chrono::steady_clock::now();
  const AppearancePrefs& prefs = AppearancePrefs::instance();
  warmUpHomeIcons(*AppTheme::build(shownLook(prefs.look()), prefs.accent()), pixelRatio);
  base::debugLog("startup",
                 "warm-up of the first screen's icons took " + std::to_string(int(msSince(started))) + " ms");
}

// ---- after the first frame

void afterFirstFrame() {
  step("HangWatchdog.start");
  HangWatchdog::start();
  step("loadMpv");
  base::spawn(startVideoLibrary());
  step("DownloadCount.refresh");
  base::spawn(DownloadCount::refresh());
  step("AppImageCache.sweepLegacyCache");
  base::spawn(AppImageCache::sweepLegacyCache());
  step("ResumeCacheStore.sweep");
  base::spawn(ResumeCacheStore::instance().sweep());
}

const ui::GlobalKey& appNavigatorKey() {
  static const ui::GlobalKey key;
  return key;
}

ui::NavigatorState* appRootOverlay() {
  auto* nav = appNavigatorKey().currentState<ui::NavigatorState>();
  return nav && nav->mounted() ? nav : nullptr;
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
  std::shared_ptr<ui::Route> gate = ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::make<ProfileGate>(); }, .transition = ui::PageTransition::none});
  ui::Ref navigator = ui::make<ui::SnackBarMessenger>(
      ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {gate}, .observers = {&rootTrailObserver()}},
                              appNavigatorKey()),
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
