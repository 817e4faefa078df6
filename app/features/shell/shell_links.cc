#include "features/shell/shell_links.h"

#include <utility>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_refresh.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/popup.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// The heading keeps to the page column even on the uncapped home tab, so it
// stands at one place whichever tab shows.
ui::Ref page(const std::string& title, const std::string& key) {
  return ui::Builder([title, key](ui::Context& cx) -> ui::Ref {
    const AppColors& c = AppColors::of(cx);
    ui::Ref heading = ui::Padding({.left = 32, .top = 28, .right = 32},
                                  ui::Align({.alignment = ui::Alignment::topLeft},
                                            ui::Text(title, {.style = AppTypography::head(28, {.color = c.text})})));
    return ui::Keyed(key, ui::Box({.decoration = {.color = c.background}}, CappedColumn(kPageCap, heading)));
  });
}

// A page that offers pull-to-refresh (and F5 on the desktop).
ui::Ref refreshable(const std::string& title, const std::string& key) {
  return ui::make<AppRefresh>(AppRefreshOptions{
      .onRefresh = []() -> base::Task<> { co_return; },
      .child = ui::ScrollView({}, ui::Sized({.height = 1200}, page(title, key))),
  });
}

void pushPage(ui::NavigatorState* nav, ui::Ref view) {
  if (!nav) return;
  base::spawn(nav->push(ui::pageRoute({.builder = [view](ui::Context&) { return view; }})));
}

}  // namespace

ui::Ref StandInScreen(const std::string& title, const std::string& key) { return page(title, key); }

void ShellLinks::ensureStandIns() {
  if (!homeScreen) homeScreen = [] { return refreshable(tr("Home"), "screen-home"); };
  if (!browseScreen) browseScreen = [] { return refreshable(tr("Browse"), "screen-browse"); };
  if (!listsScreen) listsScreen = [] { return page(tr("Collections"), "screen-collections"); };
  if (!meScreen) meScreen = [] { return refreshable(tr("Me"), "screen-me"); };
  if (!circlesScreen) circlesScreen = [] { return refreshable(tr("Circles"), "screen-circles"); };
  if (!downloadsScreen) downloadsScreen = [] { return refreshable(tr("Downloads"), "screen-downloads"); };
  if (!gamesScreen) gamesScreen = [] { return page(tr("Games"), "screen-games"); };
  if (!signInScreen) signInScreen = [] { return ui::make<LoginScreen>(); };
  if (!personScreen)
    personScreen = [](std::int64_t id, const std::string& name, const std::optional<std::string>&,
                      const std::vector<std::string>&) { return page(name, "person-" + std::to_string(id)); };
  if (!studioScreen)
    studioScreen = [](std::int64_t id, const std::string& name, const std::optional<std::string>&) {
      return page(name, "studio-" + std::to_string(id));
    };
  if (!showSearchOverlay)
    showSearchOverlay = [](ui::Context& cx) -> base::Task<> {
      ui::NavigatorState& root = ui::Navigator::rootOf(cx);
      auto shown = root.push(ui::dialogRoute({.builder = [](ui::Context& cx) -> ui::Ref {
        const AppColors& c = AppColors::of(cx);
        return ui::Center(ui::Keyed(
            "search-panel", ui::Box({.width = 560,
                                     .height = 120,
                                     .padding = ui::Insets::all(24),
                                     .decoration = {.color = c.sheet, .radius = 18}},
                                    ui::Text(tr("Search"), {.style = AppTypography::head(20, {.color = c.text})}))));
      }}));
      co_await shown;
    };
  if (!openContentDetail)
    openContentDetail = [](ui::Context& cx, std::int64_t id, std::optional<WatchPlace>) {
      pushPage(ShellNavigator::of(cx), page(tr("Title") + " " + std::to_string(id), "title-" + std::to_string(id)));
    };
  if (!openExternalVideo)
    openExternalVideo = [](ui::Context& cx, std::string path, std::optional<std::string> title) -> base::Task<> {
      pushPage(&ui::Navigator::rootOf(cx), page(title.value_or(path), "external-video"));
      co_return;
    };
  if (!runLaunch)
    runLaunch = [](std::function<base::Task<>()> launch, bool, std::function<bool()>) -> base::Task<bool> {
      auto running = launch();
      co_await running;
      co_return true;
    };
  if (!openDownloadsOnRoot) openDownloadsOnRoot = [](ui::NavigatorState& root) { pushPage(&root, downloadsScreen()); };
  auto note = [](const char* what) {
    return [what](const std::string& code) {
      base::debugLog("shell", std::string(what) + " link not served yet: " + code);
    };
  };
  if (!openWatchParty) openWatchParty = note("party");
  if (!openConnectTv) openConnectTv = note("pairing");
  if (!openCastLink) openCastLink = note("cast");
  if (!openFamilyInvite) openFamilyInvite = note("family");
  if (!requestMeSettings) requestMeSettings = [] {};
  if (!syncAccountPreferences) syncAccountPreferences = [] {};
}

void ShellLinks::resetForTest() {
  homeScreen = browseScreen = listsScreen = meScreen = circlesScreen = downloadsScreen = gamesScreen = signInScreen =
      nullptr;
  personScreen = nullptr;
  studioScreen = nullptr;
  showSearchOverlay = nullptr;
  openContentDetail = nullptr;
  openExternalVideo = nullptr;
  runLaunch = nullptr;
  openDownloadsOnRoot = nullptr;
  openWatchParty = openConnectTv = openCastLink = openFamilyInvite = nullptr;
  requestMeSettings = nullptr;
  syncAccountPreferences = nullptr;
}

}  // namespace bl
