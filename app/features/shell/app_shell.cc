/*
 * Builds the main frame of the app: one navigator whose first page stacks the tabs, with a sidebar
 * rail beside it on the wide layout or a dock over the tabs on the narrow one. The selected tab
 * and the route depth are observable values, and a change to either rebuilds the shell. Menu
 * commands, keys, deep links and alerts arrive through callbacks set in initState or build and
 * released in dispose; they mostly end in methods that switch the tab or push a page. Work that
 * outlives a call holds a guard on _alive, because the shell may be gone by then.
 */
#include "features/shell/app_shell.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/async/clock.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/trail.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/player/launch/external_video.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/hover_rail.h"
#include "features/shell/margin_scroll.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/title_bar.h"
#include "features/shell/update_card.h"
#include "features/shell/update_rail_button.h"
#include "platform/prefs/prefs.h"
#include "ui/animation/implicit.h"
#include "ui/animation/ticker_mode.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/snack_bar.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

// Counts the routes on the shell navigator, published once per frame.
class ShellDepthObserver final : public ui::NavigatorObserver {
 public:
  explicit ShellDepthObserver(AppShellState& shell) : _shell(shell) {}
  void didPush(ui::Route&, ui::Route*) override { bump(1); }
  void didPop(ui::Route&, ui::Route*) override { bump(-1); }
  void didRemove(ui::Route&, ui::Route*) override { bump(-1); }

 private:
  void bump(int change) {
    // The change is added even when no new callback is set up: one already scheduled will publish
    // it with the rest, so replacing a page within a frame (one pop, one push) adds up to 0 and
    // the depth never dips.
    _pending += change;
    if (_scheduled || !_shell.mounted()) return;
    _scheduled = true;
    ui::Stage& stage = _shell.context().stage();
    // The shell owns this observer, so its guard also tells whether this object is still there.
    stage.scheduler().addPostFrameCallback([this, alive = _shell._alive.guard()] {
      if (!alive) return;
      _scheduled = false;
      // Both fields are reset before the depth is set, so a route change made by a listener starts
      // a new round instead of being lost.
      const int sum = std::exchange(_pending, 0);
      _shell._depth.set(_shell._depth.get() + sum);
    });
    stage.requestFrame();
  }

  AppShellState& _shell;
  int _pending = 0;
  bool _scheduled = false;
};

namespace {

// The numbers must match the order of the rows: stackWith adds the children in this order and
// shows one by its number.
const std::vector<std::pair<DockTab, int>> kTabIndex{
    {DockTab::home, 0}, {DockTab::browse, 1}, {DockTab::collection, 2}, {DockTab::me, 3}};

ui::Ref tabScreen(DockTab tab) {
  switch (tab) {
    case DockTab::home:
      return AppEdition::amharic ? ShellLinks::amHomeScreen() : ShellLinks::homeScreen();
    case DockTab::browse:
      return AppEdition::amharic ? ShellLinks::amBrowseScreen() : ShellLinks::browseScreen();
    case DockTab::collection:
      return ShellLinks::listsScreen();
    case DockTab::me:
      return ShellLinks::meScreen();
  }
  return ui::Nothing();
}

// The shell navigator's own page: the tab stack, rebuilt when the tab changes.
class TabsPage final : public ui::StatefulView {
 public:
  TabsPage(base::Notifier* tabs, std::function<ui::Ref(ui::Context&)> build) : tabs(tabs), make(std::move(build)) {}
  base::Notifier* const tabs;
  const std::function<ui::Ref(ui::Context&)> make;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TabsPageState final : public ui::State<TabsPage> {
 public:
  void initState() override {
    // The page sits inside a route of the navigator, so it listens for tab changes itself instead
    // of counting on a rebuild of the shell to reach it.
    _tabs = view().tabs->listen([this] { setState(); });
  }
  void dispose() override { _tabs.reset(); }
  ui::Ref build(ui::Context& cx) override {
    return ui::FocusScope({.debugLabel = "AppShell", .edge = ui::TraversalEdge::stop}, view().make(cx));
  }

 private:
  base::Subscription _tabs;
};

std::unique_ptr<ui::StateBase> TabsPage::createState() const { return std::make_unique<TabsPageState>(); }

// Back: with a page above the tab's root on the shell navigator, the page
// closes; with only the root, the back goes on to the root navigator.
ui::Ref backBridge(int depth, ui::GlobalKey shellKey, ui::Ref child) {
  // Depth 1 is the tabs page alone, where the back may go through; from 2 on the pop is refused
  // and the handler closes the top page of the shell navigator instead.
  return ui::PopGuardView({.canPop = depth < 2,
                           .onPopInvoked =
                               [shellKey](bool didPop, const std::any&) {
                                 if (didPop) return;
                                 auto* nav = shellKey.currentState<ui::NavigatorState>();
                                 if (nav && nav->canPop()) nav->pop();
                               }},
                          std::move(child));
}

struct DockItemView {
  // The row gives each item one width, so a long label is scaled down on its single line rather
  // than wrapped or cut off.
  static ui::Ref make(const NavEntry& e, double width) {
    return ui::Builder([e, width](ui::Context& cx) -> ui::Ref {
      const AppColors& c = AppColors::of(cx);
      const ui::Color ink = e.selected ? c.ring : c.mutedText;
      const ui::AnimatedOptions anim{.durationMs = 220, .curve = ui::Curves::easeOutCubic};
      return Tactile(
          {.onTap = e.onTap, .scale = 0.9, .selected = e.selected},
          ui::Sized(
              {.width = width},
              ui::Column({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                         {ui::AnimatedContainer(
                              {.width = 34,
                               .height = 34,
                               .decoration = {.color = e.selected ? c.ring.withOpacity(0.14) : ui::Color::transparent,
                                              .shape = ui::Shape::circle},
                               .alignment = ui::Alignment::center},
                              anim,
                              ui::AnimatedScale(
                                  e.selected ? 1.06 : 1.0, anim,
                                  NavIcon(e.mark, {.size = 20, .stroke = e.selected ? 2.0 : 1.7, .color = ink}))),
                          ui::Gap(2),
                          ui::FittedBox(
                              {.fit = ui::BoxFit::scaleDown},
                              ui::Text(e.label, {.style = AppTypography::body(10.5, {.color = ink,
                                                                                     .letterSpacing = -0.1,
                                                                                     .weight = e.selected ? 600 : 500}),
                                                 .maxLines = 1,
                                                 .softWrap = false}))})));
    });
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> AppShell::createState() const { return std::make_unique<AppShellState>(); }

// Defined here and not in the header, because destroying the owned observer needs the full
// ShellDepthObserver type above.
AppShellState::~AppShellState() = default;

ui::NavigatorState* AppShellState::shellNavigator() const {
  auto* nav = _shellKey.currentState<ui::NavigatorState>();
  return nav && nav->mounted() ? nav : nullptr;
}

ui::NavigatorState& AppShellState::root() { return ui::Navigator::rootOf(context()); }

void AppShellState::releaseRailFocus() {
  if (auto* rail = _railKey.currentState<HoverRailState>()) rail->releaseFocus();
}

// Pops to the first route. Pages hidden under the top one leave at once; only
// the top one runs its exit (a hidden page's exit would never be seen).
static void popToFirst(ui::NavigatorState& nav) {
  // With the tabs and pages A, B and C, the loop takes out B, then A, always the route just under
  // the top, and stops at two; popUntil then closes C. With one or two routes the loop does
  // nothing.
  ui::RouteStack& stack = nav.stack();
  while (stack.routes().size() > 2) stack.removeRoute(*stack.routes()[stack.routes().size() - 2]);
  nav.popUntil(ui::RouteStack::isFirstRoute);
}

void AppShellState::go(DockTab tab) {
  if (auto* nav = shellNavigator()) popToFirst(*nav);
  releaseRailFocus();
  // Must come before _tab.set, whose listeners rebuild the stack: a tab not yet in _visited is
  // shown empty.
  setState([&] {
    _visited.insert(tab);
    _library.reset();
  });
  _tab.set(tab);
  Trail::tab(tabName(tab));
}

base::Task<> AppShellState::openLibrary(std::string name, std::function<ui::Ref()> screen) {
  releaseRailFocus();
  // Set before the page is pushed so the sidebar marks the entry at once; without a navigator the
  // mark is taken back.
  setState([&] { _library = name; });
  ui::NavigatorState* nav = pagesNavigator();
  if (!nav) {
    setState([&] { _library.reset(); });
    co_return;
  }
  // Taken before the wait, since this coroutine resumes when the page closes, and the shell may
  // have been disposed by then.
  auto alive = _alive.guard();
  // The column is capped; the page still covers the whole page area.
  ui::Ref page = CappedColumn(kPageCap, std::make_shared<const ShellDestination>(screen()));
  // The builder reuses the page made above, so building the route again, as for a new background
  // colour, does not call screen() again.
  auto route = ui::pageRoute({.settings = {.name = name}, .builder = [page](ui::Context& cx) {
                                return ui::ColoredBox(AppColors::of(cx).background, page);
                              }});
  auto shown = nav->push(std::move(route));
  co_await shown;
  if (alive && mounted()) setState([&] { _library.reset(); });
}

void AppShellState::toggleRail() {
  setState([&] { _railPinned = !_railPinned; });
  // The stored flag means collapsed, the opposite of _railPinned; without a prefs store the choice
  // lasts only as long as this shell.
  if (auto prefs = AppStorage::prefs()) prefs->setBool(AppShell::kRailCollapsedKey, !_railPinned);
}

void AppShellState::restoreRailPinned() {
  auto prefs = AppStorage::prefs();
  if (!prefs) return;
  const auto stored = prefs->getBool(AppShell::kRailCollapsedKey);
  // Equal values mean a mismatch, as one says collapsed and the other pinned: stored true with
  // _railPinned true turns the pin off, stored false leaves it on. Nothing stored keeps the
  // default.
  if (mounted() && stored && *stored == _railPinned) setState([&] { _railPinned = !*stored; });
}

void AppShellState::nextRegion() {
  // The two regions are side by side only on the wide layout. Focus in neither region counts as
  // not in the sidebar, so the sidebar gets it.
  if (!DesktopShell::of(context())) return;
  (_sidebarRegion.hasFocus() ? _pageRegion : _sidebarRegion).requestFocus();
}

void AppShellState::runCommand(DesktopCommand command) {
  // Search skips the tests below, so it works with a page open on the root navigator too;
  // desktopSearch has its own check for a mounted shell.
  if (command == DesktopCommand::search) {
    desktopSearch();
    return;
  }
  if (MacWindow::playerAttached() || !mounted()) return;
  ui::NavigatorState& rootNav = root();
  // Root pages and dialogs cover the shell, so they close first; one call closes at most one
  // route.
  if (command == DesktopCommand::back) {
    if (rootNav.canPop()) {
      rootNav.maybePop();
    } else if (auto* nav = shellNavigator(); nav && nav->canPop()) {
      nav->maybePop();
    }
    return;
  }
  // The other commands act on the shell itself and are dropped while anything covers it.
  if (rootNav.canPop()) return;
  switch (command) {
    case DesktopCommand::home:
      go(DockTab::home);
      break;
    case DesktopCommand::browse:
      go(DockTab::browse);
      break;
    case DesktopCommand::collections:
      go(DockTab::collection);
      break;
    case DesktopCommand::circles:
      // The name check keeps a second copy of an open page off the stack.
      if (_library != "circles") base::spawn(openLibrary("circles", [] { return ShellLinks::circlesScreen(); }));
      break;
    case DesktopCommand::downloads:
      if (_library != "downloads") base::spawn(openLibrary("downloads", [] { return ShellLinks::downloadsScreen(); }));
      break;
    case DesktopCommand::settings:
      // Without a signed-in user the sign-in page opens in place of the settings; with one, the
      // request is made before the switch so that it already stands when the Me tab is shown.
      if (!AuthService::instance().user()) {
        base::spawn(openLibrary("signin", [] { return ShellLinks::signInScreen(); }));
      } else {
        ShellLinks::requestMeSettings();
        go(DockTab::me);
      }
      break;
    case DesktopCommand::checkForUpdates:
      base::spawn(checkForUpdatesNow(context(), _alive.guard()));
      break;
    case DesktopCommand::nextRegion:
      nextRegion();
      break;
    default:
      break;
  }
}

void AppShellState::desktopSearch() {
  if (_searchOpen || !mounted()) return;
  _searchOpen = true;
  base::spawn(base::launch([this, alive = _alive.guard()]() -> base::Task<> {
    struct Clear {
      AppShellState* s;
      base::AliveGuard alive;
      // A destructor clears the flag on each way out of the coroutine, a thrown error included; s
      // is touched only while the shell lives.
      ~Clear() {
        if (alive) s->_searchOpen = false;
      }
    } clear{this, alive};
    auto shown = ShellLinks::showSearchOverlay(context());
    co_await shown;
  }));
}

void AppShellState::desktopEscape() {
  if (!mounted()) return;
  // The rail gets the key first; if it had something to dismiss, nothing else closes.
  if (auto* rail = _railKey.currentState<HoverRailState>(); rail && rail->dismiss()) return;
  ui::NavigatorState& rootNav = root();
  ui::FocusManager& focus = ui::focusManagerOf(context());
  ui::FocusNode* field = focus.textFieldHasFocus() ? focus.primaryFocus() : nullptr;
  // Escape outside a text field closes the top root route, or else the top shell page.
  if (!field) {
    if (rootNav.canPop()) {
      rootNav.maybePop();
    } else if (auto* nav = shellNavigator(); nav && nav->canPop()) {
      nav->maybePop();
    }
    return;
  }
  // A field in a dialog or page on top of the root navigator closes that route. A field in a shell
  // page only loses focus, so it takes a second Escape to close the page.
  ui::ViewRoute* route = field->element() ? ui::ViewRoute::of(*field->element()) : nullptr;
  if (route && route->navigator() == &rootNav.stack() && route->isCurrent() && !route->isFirst()) {
    rootNav.maybePop();
    return;
  }
  field->unfocus();
}

void AppShellState::registerKeys(bool wide) {
  if (!wide) {
    clearKeys();
    return;
  }
  // This runs on every build, so the old handlers are let go before new ones are set and they
  // never pile up.
  _keys.clear();
  _keys += DesktopEscapeAction::handler.fill([this] { desktopEscape(); });
  _keys += DesktopSearchAction::handler.fill([this] { desktopSearch(); });
  _keys += DesktopCommands::handler.fill([this](DesktopCommand c) { runCommand(c); });
}

void AppShellState::clearKeys() { _keys.clear(); }

void AppShellState::openDetail(std::int64_t id, std::optional<WatchPlace> place) {
  ShellLinks::openContentDetail(context(), id, place);
}

void AppShellState::openLinkedTitle(std::int64_t id, std::optional<WatchPlace> place) {
  if (!mounted()) return;
  if (!_framed) {
    // A link delivered as the shell starts waits for its first frame, which builds the shell's navigator.
    context().stage().scheduler().addPostFrameCallback([this, id, place, alive = _alive.guard()] {
      if (!alive || !mounted()) return;
      // Set here because this callback may run before the one from initState; otherwise the call
      // below would put itself off once more.
      _framed = true;
      openLinkedTitle(id, place);
    });
    return;
  }
  ui::NavigatorState& rootNav = root();
  // Dialogs, sheets and menus close; pages stay.
  rootNav.popUntil([](const ui::Route& r) {
    auto* v = dynamic_cast<const ui::ViewRoute*>(&r);
    // Stops at a route that fills the screen, or at one that is not a ViewRoute and so cannot be
    // asked.
    return !v || v->opaque();
  });
  const ui::Size size = ui::MediaQuery::of(context()).size;
  // Only a root page left open in a window wider than tall takes the slow way; in a portrait
  // window the title opens at once.
  if (rootNav.canPop() && size.width > size.height) {
    // Past the player: close it, then give the window a moment to turn back.
    popToFirst(rootNav);
    base::spawn(base::launch([this, id, place, alive = _alive.guard()]() -> base::Task<> {
      // Up to 12 checks 50 ms apart, 600 ms in all; the shell may go away during each wait, so it
      // is tested on each round. If the window is still wide after that, the title opens anyway.
      for (int waited = 0; waited < 600; waited += 50) {
        if (!alive || !mounted()) co_return;
        const auto* media = ui::MediaQuery::maybeOf(context());
        if (!media || media->size.width <= media->size.height) break;
        co_await base::delay(50);
      }
      if (alive && mounted()) openDetail(id, place);
    }));
    return;
  }
  openDetail(id, place);
}

void AppShellState::openExternalFile(std::string path, std::optional<std::string> title) {
  if (!mounted()) return;
  popToFirst(root());
  LaunchView view(&context(), _alive.guard());
  base::spawn(ShellLinks::runLaunch([view, path, title]() { return ShellLinks::openExternalVideo(view, path, title); },
                                    true, view.aliveCheck()));
}

void AppShellState::openDownloadsTab() {
  if (!mounted()) return;
  ui::NavigatorState& rootNav = root();
  rootNav.popUntil([](const ui::Route& r) {
    auto* v = dynamic_cast<const ui::ViewRoute*>(&r);
    return !v || v->opaque();
  });
  if (!pagesNavigator()) {
    ShellLinks::openDownloadsOnRoot(rootNav);
    return;
  }
  if (rootNav.canPop()) popToFirst(rootNav);
  if (_library != "downloads") base::spawn(openLibrary("downloads", [] { return ShellLinks::downloadsScreen(); }));
}

void AppShellState::showEpisodeAlert(const EpisodeAlert& alert) {
  if (!mounted()) return;
  ui::SnackBarMessengerState* host = ui::SnackBarMessenger::maybeOf(context());
  if (!host) return;
  std::string text = alert.heading;
  if (!alert.body.empty()) text += "\n" + alert.body;
  // The content is built after this call returns, so the builder keeps its own copy of the alert
  // instead of the reference.
  EpisodeAlert copy = alert;
  ui::Ref content = ui::Builder([text, copy, host](ui::Context& cx) -> ui::Ref {
    const AppColors& c = AppColors::of(cx);
    return ui::Box(
        {.padding = {16, 12, 8, 12},
         .decoration = {.color = c.sheet, .radius = 12, .border = ui::Border::all(c.line, 1)}},
        ui::Row(
            {ui::Expanded(ui::Text(text, {.style = AppTypography::body(13.5, {.color = c.text, .weight = 600})})),
             ui::Gap(8),
             Tactile({.onTap =
                          [host, copy] {
                            // The bar is hidden before the alert opens, as it would otherwise stay
                            // up: its duration is in effect endless.
                            host->hideCurrent();
                            EpisodeAlerts::open(copy);
                          }},
                     ui::Padding({.horizontal = 12, .vertical = 8},
                                 ui::Text(copy.button, {.style = AppTypography::head(13.5, {.color = c.ring})})))}));
  });
  host->hideCurrent(ui::SnackBarClosedReason::replaced);
  // Persistent: it stays until the viewer acts on it, swipes it down or another replaces it.
  // Clear of the dock on the narrow layout.
  host->show({.content = content,
              .durationMs = std::numeric_limits<std::int32_t>::max(),
              .margin = {16, 0, 16, AppSnackMetrics::bottomInsetFor(context())},
              .swipeDownDistance = AppSnackMetrics::kSwipeDownDistance,
              .swipeDownVelocity = AppSnackMetrics::kSwipeDownVelocity});
}

void AppShellState::initState() {
  // Made before the first build, which hands its address to the navigator.
  _shellObserver = std::make_unique<ShellDepthObserver>(*this);
  _tabChanges = _tab.listen([this] { setState(); });
  _depthChanges = _depth.listen([this] { setState(); });

  _hooks += AppShell::downloadsTabHook.fill([this] { openDownloadsTab(); });
  _hooks += AppShell::browseTabHook.fill([this] {
    if (mounted()) go(DockTab::browse);
  });
  _hooks += AppShell::homeTabHook.fill([this] {
    if (mounted()) go(DockTab::home);
  });
  _menu = MacWindow::navigation([this](const std::string& name) {
    if (auto command = DesktopCommands::named(name)) DesktopCommands::run(*command);
  });
  MacWindow::attachNavigation(_menu);
  ShellNavigator::key = _shellKey;
  _links +=
      DeepLinks::onTitle.fill([this](std::int64_t id, std::optional<WatchPlace> place) { openLinkedTitle(id, place); });
  _links += DeepLinks::onWatch.fill([this](std::int64_t id, WatchPlace place) { openLinkedTitle(id, place); });
  _links += DeepLinks::onParty.fill([](const std::string& code) { ShellLinks::openWatchParty(code); });
  _links += DeepLinks::onPair.fill([](const std::string& code) { ShellLinks::openConnectTv(code); });
  _links += DeepLinks::onCast.fill([](const std::string& code) { ShellLinks::openCastLink(code); });
  _links += DeepLinks::onFamilyInvite.fill([](const std::string& code) { ShellLinks::openFamilyInvite(code); });
  _links += DeepLinks::onFile.fill(
      [this](const std::string& path, std::optional<std::string> name) { openExternalFile(path, name); });
  // Started only after the link handlers are in place, so a link that is already waiting finds
  // them.
  base::spawn(DeepLinks::start());
  if (!AppEdition::amharic) {
    _alerts = EpisodeAlerts::presenter.fill([this](const EpisodeAlert& a) { showEpisodeAlert(a); });
    base::spawn(EpisodeAlerts::start());
  }
  context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
    // From here on links can be opened at once; a file the app was launched with is taken here,
    // after the first frame has built the shell.
    if (!alive) return;
    _framed = true;
    if (auto file = ExternalLaunch::take()) openExternalFile(*file, std::nullopt);
  });
  restoreRailPinned();
  ShellLinks::syncAccountPreferences();
}

void AppShellState::dispose() {
  // A newer shell may hold the slots by now: each fill empties its slot only if it is still there.
  _hooks.clear();
  _links.clear();
  // The slot is still filled by now only if a newer shell took over, and then the service must
  // keep running.
  if (!DeepLinks::onTitle) DeepLinks::stop();
  if (_alerts) {
    _alerts.reset();
    if (!EpisodeAlerts::presenter) EpisodeAlerts::stop();
  }
  // A newer shell may have put its own key here, which has to stay.
  if (ShellNavigator::key == _shellKey) ShellNavigator::key.reset();
  clearKeys();
  MacWindow::detachNavigation(_menu);
  _tabChanges.reset();
  _depthChanges.reset();
}

ui::Ref AppShellState::stackWith(bool capped, DockTab current) {
  ui::Refs children;
  for (const auto& [tab, index] : kTabIndex) {
    // Both layouts wrap each screen alike, so a screen keeps its state when the layout changes.
    const double cap = capped && tab != DockTab::home ? kPageCap : kUncapped;
    // A tab is built on its first visit and kept from then on; until then an empty placeholder
    // holds its place, so the numbers of the others stay right.
    ui::Ref screen = _visited.count(tab) ? CappedColumn(cap, tabScreen(tab)) : ui::Nothing();
    // Hidden tabs stay alive in the stack, but TickerMode stops their animations.
    children.push_back(ui::Keyed(ui::Key(std::string("tab-") + tabName(tab)), ui::TickerMode(tab == current, screen)));
  }
  int index = 0;
  for (const auto& [tab, i] : kTabIndex)
    if (tab == current) index = i;
  return ui::IndexedStack(index, std::move(children));
}

// The shell navigator's first page: the tabs, and below 900 the dock over them,
// so a page pushed over it covers the dock too.
ui::Ref AppShellState::tabsPage(ui::Context& cx) {
  const bool wide = DesktopShell::of(cx);
  // The empty view in place of the dock keeps the tab stack as first of two children in both
  // layouts.
  return ui::Stack({.fit = ui::StackFit::expand}, {stackWith(wide, _tab.get()), wide ? ui::Nothing() : dock(cx)});
}

ui::Ref AppShellState::shellNavigatorView() {
  auto route = ui::pageRoute(
      {.settings = {.name = "AppShell"},
       .builder =
           [this](ui::Context&) { return ui::make<TabsPage>(&_tab, [this](ui::Context& cx) { return tabsPage(cx); }); },
       .durations = {.forwardMs = 0, .reverseMs = 0},
       .transition = ui::PageTransition::none});
  return ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {route}, .observers = {_shellObserver.get()}},
                                 _shellKey);
}

ui::Ref AppShellState::sidebar(ui::Context&, bool collapsed) {
  const DockTab current = _tab.get();
  auto entry = [&](const char* label, NavMark mark, std::optional<DockTab> tab) {
    NavEntry e{.label = tr(label), .mark = mark, .tab = tab};
    if (tab) {
      // An open library page takes the mark from the tab beneath it.
      e.selected = current == *tab && !_library;
      e.onTap = [this, t = *tab] { go(t); };
    } else {
      e.onTap = [this] { desktopSearch(); };
    }
    return e;
  };
  auto libraryEntry = [&](const char* label, NavMark mark, std::string name, const base::Slot<ui::Ref()>& slot) {
    // The slot is kept by reference and called only when the entry is tapped, so it may be filled
    // after the sidebar is built; it has to be one of the static slots of ShellLinks, not a local.
    std::function<ui::Ref()> screen = [&slot] { return slot(); };
    NavEntry e{.label = tr(label), .mark = mark};
    e.selected = _library == name;
    e.onTap = [this, name, screen] { base::spawn(openLibrary(name, screen)); };
    return e;
  };
  std::vector<NavEntry> library{libraryEntry("Circles", NavMark::circles, "circles", ShellLinks::circlesScreen),
                                libraryEntry("Downloads", NavMark::download, "downloads", ShellLinks::downloadsScreen)};
  if (!AppEdition::amharic) library.push_back(libraryEntry("Games", NavMark::games, "games", ShellLinks::gamesScreen));
  ui::Ref rows = ui::make<DesktopSidebar>(DesktopSidebarOptions{
      .items = {entry("Search", NavMark::search, std::nullopt), entry("Home", NavMark::home, DockTab::home),
                entry("Browse", NavMark::browse, DockTab::browse),
                entry("Collections", NavMark::collection, DockTab::collection)},
      .library = std::move(library),
      .onAccount =
          [this] {
            if (!AuthService::instance().user()) {
              base::spawn(openLibrary("signin", [] { return ShellLinks::signInScreen(); }));
            } else {
              go(DockTab::me);
            }
          },
      .accountSelected = _tab.get() == DockTab::me && !_library,
      .collapsed = collapsed,
      .pinned = _railPinned,
      .onToggle = [this] { toggleRail(); },
  });
  return ui::FocusScope({.node = &_sidebarRegion, .debugLabel = "sidebar"}, std::move(rows));
}

// What floats over the body keeps 24 from the desktop layout's bottom edge, and
// 8 above the dock that floats over the narrow layout's tabs.
constexpr double kDockHeight = 68;
constexpr double kDockLift = 12;
// Narrow: 12 + 68 + 8 = 88 from the bottom, enough to clear the dock.
static double overBodyGap(bool wide) { return wide ? 24 : kDockLift + kDockHeight + 8; }

// One tree in both layouts: the navigator and its pages stay where they are
// when the window crosses 900; only the sidebar and the dock come and go.
ui::Ref AppShellState::frame(ui::Context& cx, bool wide) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref navigator = ui::make<MarginScroll>(shellNavigatorView());
  ui::Ref page = ui::Builder([this, navigator](ui::Context& cx) {
    return ui::FocusScope(
        {.node = &_pageRegion, .debugLabel = "page"},
        belowTitleBar(cx, ShellLinks::overBody(
                              ui::LayoutBuilder([navigator](ui::Context& cx, const ui::Constraints& k) -> ui::Ref {
                                // Pages that read their size from the MediaQuery must see the page
                                // area, not the window: in a window of 1200 with, say, 200 taken
                                // by the rail they get 1000. Negative sizes are held at 0.
                                ui::MediaData media = ui::MediaQuery::of(cx);
                                media.size = {std::max(0.0, k.maxWidth), std::max(0.0, k.maxHeight)};
                                return std::make_shared<const ui::MediaQuery>(media, navigator);
                              }),
                              overBodyGap(DesktopShell::of(cx)))));
  });
  return ui::Box(
      {.decoration = {.color = c.background}},
      backBridge(_depth.get(), _shellKey,
                 ui::make<HoverRail>(
                     HoverRailOptions{
                         .pinned = _railPinned,
                         .hidden = !wide,
                         .collapsedWidth = DesktopSidebar::kCollapsedWidth,
                         .expandedWidth = DesktopSidebar::kExpandedWidth,
                         .sidebarBuilder = [this](ui::Context& cx, bool collapsed) { return sidebar(cx, collapsed); },
                         .page = page},
                     _railKey)));
}

ui::Ref AppShellState::dock(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  const DockTab current = _tab.get();
  // 32 is the dock's side distance (16 on each side), 18 its inner padding (9 on each side), and
  // the rest is shared by five items: a width of 360 gives 62 each, and from 410 on each gets the
  // full 72.
  const double itemWidth = std::min(72.0, (media.size.width - 32 - 18) / 5);
  struct Row {
    const char* label;
    NavMark mark;
    std::optional<DockTab> tab;
  };
  const Row rows[] = {{"Home", NavMark::home, DockTab::home},
                      {"Browse", NavMark::browse, DockTab::browse},
                      {"Search", NavMark::search, std::nullopt},
                      {"Collections", NavMark::collection, DockTab::collection},
                      {"Me", NavMark::account, DockTab::me}};
  ui::Refs items;
  for (const Row& r : rows) {
    NavEntry e{.label = tr(r.label), .mark = r.mark, .tab = r.tab, .selected = r.tab && *r.tab == current};
    if (r.tab) {
      e.onTap = [this, t = *r.tab] { go(t); };
    } else {
      e.onTap = [this] { base::spawn(ShellLinks::showSearchOverlay(context())); };
    }
    items.push_back(DockItemView::make(e, itemWidth));
  }
  ui::Ref bar = ui::Keyed(
      "app-dock", ui::Box({.height = kDockHeight, .padding = {9, 0, 9, 0}, .decoration = {.color = c.sheet, .radius = 34}},
                          ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(items))));
  // A bottom inset of 34 puts the dock 46 above the edge, so it stays clear of the system area.
  return ui::Positioned({.left = 16, .right = 16, .bottom = media.padding.bottom + kDockLift}, ui::Center(bar));
}

ui::Ref AppShellState::build(ui::Context& cx) {
  const bool wide = DesktopShell::of(cx);
  _wide = wide;
  // Done here and not in initState, so the handlers come and go as the window crosses 900.
  registerKeys(wide);
  return frame(cx, wide);
}

}  // namespace bl
