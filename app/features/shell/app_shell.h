#pragma once
// The navigation frame the root view shows: the four main tabs in a mobile
// dock (narrower than 900) or beside the desktop sidebar in its hover rail,
// with a nested navigator for the pages opened inside the frame, the library
// destinations (Circles, Downloads, Games, sign-in), the desktop commands and
// the hooks through which links and other parts of the app open things in it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"
#include "base/observe/value.h"
#include "core/deep_links.h"
#include "core/episode_alerts.h"
#include "core/mac_window.h"
#include "features/shell/desktop_commands.h"
#include "features/shell/desktop_sidebar.h"
#include "ui/key.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

class AppShell : public ui::StatefulView {
 public:
  static constexpr const char* kRailCollapsedKey = "bl:shell:railCollapsed:v1";

  // Hooks the shell fills while it lives.
  static inline base::Slot<void()> downloadsTabHook{"AppShell.downloadsTabHook"};
  static inline base::Slot<void()> browseTabHook{"AppShell.browseTabHook"};
  static inline base::Slot<void()> homeTabHook{"AppShell.homeTabHook"};

  std::unique_ptr<ui::StateBase> createState() const override;
};

class ShellDepthObserver;

class AppShellState : public ui::State<AppShell> {
 public:
  ~AppShellState() override;

  DockTab tab() const { return _tab.get(); }
  int depth() const { return _depth.get(); }
  bool railPinned() const { return _railPinned; }
  const std::optional<std::string>& library() const { return _library; }
  ui::NavigatorState* shellNavigator() const;

  void go(DockTab tab);
  // Completes when the destination's page closes.
  base::Task<> openLibrary(std::string name, std::function<ui::Ref()> screen);
  void toggleRail();
  void runCommand(DesktopCommand command);

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

 private:
  friend class ShellDepthObserver;
  ui::Ref stackWith(bool capped, DockTab tab);
  ui::Ref tabsPage(ui::Context& cx);
  ui::Ref shellNavigatorView();
  ui::Ref frame(ui::Context& cx, bool wide);
  ui::Ref dock(ui::Context& cx);
  ui::Ref sidebar(ui::Context& cx, bool collapsed);
  void registerKeys(bool wide);
  void clearKeys();
  void restoreRailPinned();
  void desktopEscape();
  void desktopSearch();
  void openLinkedTitle(std::int64_t id, std::optional<WatchPlace> place);
  void openExternalFile(std::string path, std::optional<std::string> title);
  void openDownloadsTab();
  void showEpisodeAlert(const EpisodeAlert& alert);
  void openDetail(std::int64_t id, std::optional<WatchPlace> place);
  ui::NavigatorState& root();
  // The shell navigator where pages open: only in the desktop layout. Below 900
  // it still holds the pages opened while the window was wide, but new ones go
  // on the root navigator.
  ui::NavigatorState* pagesNavigator() const { return _wide ? shellNavigator() : nullptr; }
  void releaseRailFocus();
  void nextRegion();

  bool _railPinned = false;
  bool _wide = false;
  ui::GlobalKey _railKey;
  // The window's two keyboard regions, which F6 goes between.
  ui::FocusScopeNode _sidebarRegion{{.debugLabel = "sidebar"}}, _pageRegion{{.debugLabel = "page"}};
  base::Value<DockTab> _tab{DockTab::home};
  ui::GlobalKey _shellKey;
  base::Value<int> _depth{0};
  std::unique_ptr<ShellDepthObserver> _shellObserver;
  std::set<DockTab> _visited{DockTab::home};
  std::optional<std::string> _library;
  bool _searchOpen = false;
  bool _framed = false;

  MacWindow::NavigationHandler _menu;
  base::Subscription _tabChanges, _depthChanges;
  // The shell's fills of other parts' slots: the tab hooks, the links, the alerts, the keys.
  base::Subscriptions _hooks, _links;
  base::Subscription _alerts;
  base::Subscriptions _keys;
  base::AliveFlag _alive;
};

}  // namespace bl
