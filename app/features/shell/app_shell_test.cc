#include "features/shell/app_shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_main.h"
#include "core/edition.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/title_bar.h"
#include "features/shell/update_rail_button.h"
#include "platform/prefs/prefs.h"
#include "testing/pictures.h"
#include "ui/editing/text_field.h"
#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/tester.h"

namespace bl {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { AppStorage::resetForTest(); }
  void TearDown() override {
    AppEdition::amharic = false;
    DesktopShell::pipMode = nullptr;
    fills.clear();
    AppStorage::resetForTest();
  }

  void mount(ui::Tester& t) {
    t.mount(ui::make<BrisaluneApp>());
    t.pumpAndSettle();
  }
  base::Subscriptions fills;
  AppShellState& shell(ui::Tester& t) { return t.state<AppShellState>(ui::find::byType<AppShell>()); }
  ui::NavigatorState& shellNav(ui::Tester& t) { return *shell(t).shellNavigator(); }
  ui::NavigatorState& rootNav(ui::Tester& t) { return ui::Navigator::rootOf(t.one(ui::find::byType<AppShell>())); }
  void pushPage(ui::NavigatorState& nav, const char* key) {
    base::spawn(nav.push(ui::pageRoute({.builder = [key](ui::Context&) { return StandInScreen(key, key); }})));
  }

  test::TestFolders folders;
};

TEST_F(ShellTest, TheBreakpointIs900Wide) {
  for (auto [width, desktop] : {std::pair{900.0, true}, {899.0, false}, {1400.0, true}}) {
    ui::Tester t({.size = {width, 700}});
    mount(t);
    EXPECT_EQ(t.exists(ui::find::byKey("hover-rail-panel")), desktop) << width;
    EXPECT_EQ(t.exists(ui::find::byKey("app-dock")), !desktop) << width;
  }
}

TEST_F(ShellTest, TabsAreBuiltOnFirstVisitAndKept) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  EXPECT_TRUE(t.exists(ui::find::byKey("screen-home")));
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-browse")));
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-me")));

  t.tap(ui::find::byKey("sidebar-Browse"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).tab(), DockTab::browse);
  EXPECT_TRUE(t.exists(ui::find::byKey("screen-browse")));
  auto* browse = &t.one(ui::find::byKey("screen-browse"));

  t.tap(ui::find::byKey("sidebar-Home"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).tab(), DockTab::home);
  ASSERT_TRUE(t.exists(ui::find::byKey("screen-browse")));
  EXPECT_EQ(&t.one(ui::find::byKey("screen-browse")), browse);  // kept, not built again
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-collections")));
}

TEST_F(ShellTest, ChoosingTheCurrentTabPopsToItsRoot) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  EXPECT_EQ(shell(t).depth(), 1);
  pushPage(shellNav(t), "page-a");
  t.pumpAndSettle();
  pushPage(shellNav(t), "page-b");
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).depth(), 3);

  shell(t).go(DockTab::home);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("page-a")));
  EXPECT_FALSE(t.exists(ui::find::byKey("page-b")));
  EXPECT_EQ(shell(t).depth(), 1);
}

TEST_F(ShellTest, HeadingsStandAtOnePlaceAndAPushedPageCoversThePageArea) {
  for (double width : {1280.0, 1920.0}) {
    ui::Tester t({.size = {width, 900}});
    mount(t);
    auto heading = [&](const char* screen, const char* text) {
      return t.rect(ui::find::descendant(ui::find::byKey(screen), ui::find::text(text)));
    };
    const ui::Rect home = heading("screen-home", "Home");
    shell(t).go(DockTab::browse);
    t.pumpAndSettle();
    EXPECT_EQ(heading("screen-browse", "Browse").x, home.x) << width;
  }
  // A home tab that paints all of its area stays hidden beside the sign-in page's column.
  const ui::Color red(0xFFFF0000);
  fills += ShellLinks::homeScreen.fill([red] { return ui::ColoredBox(red); });
  for (double width : {1280.0, 1920.0}) {
    ui::Tester t({.size = {width, 900}});
    mount(t);
    ASSERT_EQ(t.pixel(int(width) - 20, 450), red);
    base::spawn(shell(t).openLibrary("signin", [] { return ShellLinks::signInScreen(); }));
    t.pumpAndSettle();
    EXPECT_NE(t.pixel(int(width) - 20, 450), red) << width;
  }
}

// In the Amharic edition (its switch set here; this desktop never starts that edition) the
// Home and Browse tabs show that edition's screens.
TEST_F(ShellTest, TheAmharicEditionShowsItsOwnHomeAndBrowseTabs) {
  AppEdition::amharic = true;
  ui::Tester t({.size = {1280, 900}});
  mount(t);
  EXPECT_TRUE(t.exists(ui::find::byKey("screen-am-home")));
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-home")));
  shell(t).go(DockTab::browse);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("screen-am-browse")));
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-browse")));
}

// A page closed over another leaves nothing of its fade behind, whether it was a library page
// (the sign-in opened from the profile button over a title) or a page pushed on the shell's own.
TEST_F(ShellTest, APageClosedOverAnotherLeavesNothingOfItsFadeBehind) {
  const ui::Color below(0xFF00AA00);
  for (bool library : {true, false}) {
    SCOPED_TRACE(library ? "library page" : "pushed page");
    ui::Tester t({.size = {1280, 720}});
    mount(t);
    base::spawn(shellNav(t).push(ui::pageRoute({.builder = [below](ui::Context&) { return ui::ColoredBox(below); }})));
    t.pumpAndSettle();
    if (library) {
      base::spawn(shell(t).openLibrary("signin", [] { return ShellLinks::signInScreen(); }));
    } else {
      base::spawn(shellNav(t).push(
          ui::pageRoute({.builder = [](ui::Context&) { return ui::ColoredBox(ui::Color(0xFF0000AA)); }})));
    }
    t.pumpAndSettle();
    ASSERT_NE(t.pixel(700, 300), below);
    shellNav(t).pop();
    t.pumpAndSettle();
    for (auto [x, y] : {std::pair{700, 300}, {200, 100}, {1200, 650}, {700, 40}})
      EXPECT_EQ(t.pixel(x, y), below) << x << "," << y;
  }
}

TEST_F(ShellTest, ALibraryPageClosedByATabChangeClearsItsHighlight) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  t.tap(ui::find::byKey("sidebar-Downloads"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).library(), std::optional<std::string>("downloads"));
  EXPECT_TRUE(t.exists(ui::find::byKey("screen-downloads")));

  // A second destination stacks over the first; closing both leaves no highlight.
  t.tap(ui::find::byKey("sidebar-Circles"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).library(), std::optional<std::string>("circles"));
  EXPECT_EQ(shell(t).depth(), 3);

  t.tap(ui::find::byKey("sidebar-Browse"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).library(), std::nullopt);
  EXPECT_FALSE(t.exists(ui::find::byKey("screen-downloads")));
  EXPECT_EQ(shell(t).depth(), 1);
  EXPECT_EQ(shell(t).tab(), DockTab::browse);
}

TEST_F(ShellTest, BackGoesToTheShellPageFirstThenToTheRoot) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  // Only the tab's root: the back passes on to the root navigator.
  EXPECT_FALSE(rootNav(t).maybePop());
  EXPECT_EQ(shell(t).depth(), 1);

  pushPage(shellNav(t), "page-a");
  t.pumpAndSettle();
  EXPECT_TRUE(rootNav(t).maybePop());
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("page-a")));
  EXPECT_EQ(shell(t).depth(), 1);
  EXPECT_TRUE(t.exists(ui::find::byType<AppShell>()));
}

TEST_F(ShellTest, TheStoredRailPreferenceDecidesThePinnedSidebar) {
  struct Case {
    std::optional<bool> stored;
    bool pinned;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{std::nullopt, false}}) {
    auto prefs = AppStorage::prefs();
    ASSERT_TRUE(prefs);
    if (c.stored) {
      prefs->setBool(AppShell::kRailCollapsedKey, *c.stored);
    } else {
      prefs->remove(AppShell::kRailCollapsedKey);
    }
    ui::Tester t({.size = {1200, 800}});
    mount(t);
    EXPECT_EQ(shell(t).railPinned(), c.pinned);
    EXPECT_EQ(t.rect(ui::find::byKey("hover-rail-panel")).width, c.pinned ? 240 : 62);
  }
  // Toggling stores the negation.
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  const bool before = shell(t).railPinned();
  shell(t).toggleRail();
  t.pumpAndSettle();
  EXPECT_EQ(AppStorage::prefs()->getBool(AppShell::kRailCollapsedKey), before);
}

TEST_F(ShellTest, EveryShortcutReachesItsCommand) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  std::vector<DesktopCommand> heard;
  base::Subscriptions spies;
  spies += DesktopCommands::handler.fill(base::overriding, [&](DesktopCommand c) { heard.push_back(c); });
  int escapes = 0, searches = 0;
  spies += DesktopEscapeAction::handler.fill(base::overriding, [&] { ++escapes; });
  spies += DesktopSearchAction::handler.fill(base::overriding, [&] { ++searches; });

  struct Key {
    const char* key;
    ui::Modifiers mods;
    DesktopCommand command;
  };
  const Key keys[] = {
      {"Left", {.alt = true}, DesktopCommand::back},         {"comma", {.control = true}, DesktopCommand::settings},
      {"1", {.control = true}, DesktopCommand::home},        {"2", {.control = true}, DesktopCommand::browse},
      {"3", {.control = true}, DesktopCommand::collections}, {"4", {.control = true}, DesktopCommand::circles},
      {"5", {.control = true}, DesktopCommand::downloads},   {"F6", {}, DesktopCommand::nextRegion},
  };
  for (const Key& k : keys) {
    heard.clear();
    EXPECT_TRUE(t.sendKey(k.key, k.mods)) << k.key;
    ASSERT_EQ(heard.size(), 1u) << k.key;
    EXPECT_EQ(heard[0], k.command) << k.key;
  }
  EXPECT_TRUE(t.sendKey("Escape"));
  EXPECT_TRUE(t.sendKey("f", {.control = true}));
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(searches, 1);
  // Home is on screen and registers as the refresh target.
  EXPECT_TRUE(t.sendKey("F5"));
  EXPECT_TRUE(t.sendKey("r", {.control = true}));

  // The mouse back button runs back.
  heard.clear();
  t.pointerDown({600, 400}, 8);
  t.pointerUp();
  EXPECT_EQ(heard, std::vector<DesktopCommand>{DesktopCommand::back});

  // With no handler the keys are not taken.
  DesktopCommands::handler.reset();
  DesktopEscapeAction::handler.reset();
  DesktopSearchAction::handler.reset();
  EXPECT_FALSE(t.sendKey("1", {.control = true}));
  EXPECT_FALSE(t.sendKey("Escape"));
  EXPECT_FALSE(t.sendKey("f", {.control = true}));
}

TEST_F(ShellTest, F6GoesBetweenTheSidebarAndThePageAndBackToWhereItWas) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  ui::FocusManager& focus = t.stage().input().focus();
  // The page starts where the collapsed rail ends; the rail opens over it while it has the focus.
  const double pageLeft = t.rect(ui::find::byKey("hover-rail-panel")).right();
  auto focusedRect = [&] {
    ui::FocusNode* p = focus.primaryFocus();
    return p && p->rect() ? *p->rect() : ui::Rect{};
  };
  EXPECT_TRUE(t.sendKey("F6"));
  t.pumpAndSettle();
  ASSERT_TRUE(focus.primaryFocus());
  EXPECT_LT(focusedRect().x, pageLeft);  // a sidebar row
  t.sendKey("Down");
  t.pumpAndSettle();
  const ui::Rect row = focusedRect();
  EXPECT_LT(row.x, pageLeft);
  t.sendKey("F6");
  t.pumpAndSettle();
  EXPECT_GE(focusedRect().x, pageLeft);  // into the page
  t.sendKey("F6", {.shift = true});
  t.pumpAndSettle();
  EXPECT_EQ(focusedRect(), row);  // the row it left
}

TEST_F(ShellTest, TheNarrowLayoutLeavesEveryKeyToOthers) {
  ui::Tester t({.size = {899, 700}});
  mount(t);
  EXPECT_FALSE(DesktopCommands::handler);
  for (auto [key, mods] : {std::pair<const char*, ui::Modifiers>{"Escape", {}},
                           {"f", {.control = true}},
                           {"F5", {}},
                           {"r", {.control = true}},
                           {"Left", {.alt = true}},
                           {"2", {.control = true}}}) {
    EXPECT_FALSE(t.sendKey(key, mods)) << key;
  }
  EXPECT_FALSE(DesktopCommands::run(DesktopCommand::home));
}

TEST_F(ShellTest, ShortcutsDriveTheShell) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  t.sendKey("2", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).tab(), DockTab::browse);

  // Ctrl+4 twice opens Circles once.
  t.sendKey("4", {.control = true});
  t.pumpAndSettle();
  t.sendKey("4", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).library(), std::optional<std::string>("circles"));
  EXPECT_EQ(shell(t).depth(), 2);

  // Alt+Left closes it; a second Ctrl+F opens no second search panel.
  t.sendKey("Left", {.alt = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).depth(), 1);
  t.sendKey("f", {.control = true});
  t.pumpAndSettle();
  t.sendKey("f", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(t.count(ui::find::byKey("search-panel")), 1u);

  // With the panel open Ctrl+2 does nothing; Escape closes the panel.
  t.sendKey("1", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).tab(), DockTab::browse);
  t.sendKey("Escape");
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("search-panel")));

  // Ctrl+comma signed out opens the sign-in page inside the shell.
  t.sendKey("comma", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).library(), std::optional<std::string>("signin"));
}

TEST_F(ShellTest, PictureInPictureKeepsTheLayoutAndThePages) {
  base::Value<bool> pip{false};
  DesktopShell::pipMode = &pip;
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  t.tap(ui::find::byKey("sidebar-Browse"));
  t.pumpAndSettle();
  pushPage(shellNav(t), "title-page");
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::byKey("title-page")));

  pip.set(true);
  t.setWindow({480, 270});
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("hover-rail-panel")));
  EXPECT_FALSE(t.exists(ui::find::byKey("app-dock")));

  // The mode ends before the window has its size back: still held.
  pip.set(false);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("hover-rail-panel")));
  t.setWindow({1200, 800});
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("title-page")));
  EXPECT_EQ(shell(t).tab(), DockTab::browse);

  // Outside picture-in-picture a narrow window still turns to the dock.
  t.pump(DesktopShell::kPipSettleMs);
  t.setWindow({899, 800});
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("app-dock")));
}

// Counts the states it makes, so a test sees whether a page was made again.
struct Births final : ui::StatefulView {
  static inline int count = 0;
  explicit Births(ui::Ref child) : child(std::move(child)) {}
  ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};
struct BirthsState final : ui::State<Births> {
  void initState() override { ++Births::count; }
  ui::Ref build(ui::Context&) override { return view().child; }
};
std::unique_ptr<ui::StateBase> Births::createState() const { return std::make_unique<BirthsState>(); }

TEST_F(ShellTest, TheNavigatorAndItsPagesLiveAcrossTheLayoutChange) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  Births::count = 0;
  base::spawn(shellNav(t).push(ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::make<Births>(StandInScreen("title-page", "title-page")); }})));
  t.pumpAndSettle();
  ASSERT_EQ(Births::count, 1);
  ui::NavigatorState* nav = &shellNav(t);

  for (ui::Size size : {ui::Size{899, 800}, ui::Size{1200, 800}, ui::Size{640, 480}, ui::Size{1280, 720}}) {
    t.setWindow(size);
    t.pump(DesktopShell::kPipSettleMs);
    t.pumpAndSettle();
    const bool wide = size.width >= 900;
    EXPECT_EQ(t.exists(ui::find::byKey("hover-rail-panel")), wide) << size.width;
    EXPECT_TRUE(t.exists(ui::find::byKey("title-page"))) << size.width;
    EXPECT_EQ(&shellNav(t), nav) << size.width;
    EXPECT_EQ(shell(t).depth(), 2) << size.width;
  }
  EXPECT_EQ(Births::count, 1);

  // Closed in the narrow layout, the page shows the tabs with the dock.
  t.setWindow({899, 800});
  t.pump(DesktopShell::kPipSettleMs);
  t.pumpAndSettle();
  shellNav(t).pop();
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("app-dock")));
  EXPECT_FALSE(t.exists(ui::find::byKey("title-page")));
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// Pictures of both layouts against docs/pictures/shell/.
TEST_F(ShellTest, PaintsBothLayouts) {
  auto file = [](const char* name) { return std::string("docs/pictures/shell/") + name; };
  for (auto [size, name] :
       {std::pair{ui::Size{1280, 720}, "shell-desktop.png"}, {ui::Size{899, 720}, "shell-dock.png"}}) {
    ui::Tester t({.size = size});
    mount(t);
    EXPECT_TRUE(testing_pictures::matches(t, file(name)));
  }
  ui::Tester t({.size = {1280, 720}});
  mount(t);
  UpdateCheck::available().set(UpdateInfo{.latestVersionCode = 2700, .latestVersionName = "2.6.0"});
  t.pumpAndSettle();
  t.hover({30, 300});
  t.pump(200);
  t.pumpAndSettle();
  EXPECT_GT(t.rect(ui::find::byKey("hover-rail-panel")).width, 200);
  EXPECT_TRUE(testing_pictures::matches(t, file("shell-desktop-open.png")));
  UpdateCheck::resetForTest();

  // Pinned open, with a library page on top.
  t.hoverOut();
  shell(t).toggleRail();
  base::spawn(shell(t).openLibrary("downloads", [] { return ShellLinks::downloadsScreen(); }));
  t.pumpAndSettle();
  EXPECT_EQ(t.rect(ui::find::byKey("hover-rail-panel")).width, 240);
  EXPECT_TRUE(testing_pictures::matches(t, file("shell-desktop-pinned.png")));
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

double railWidth(ui::Tester& t) { return t.rect(ui::find::byKey("hover-rail-panel")).width; }

TEST_F(ShellTest, TheRailOpensOnlyWhenTheMouseRests) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  // Crossing within 60 ms and leaving before 140 ms: no opening.
  t.hover({30, 300});
  t.pump(30);
  t.hover({600, 300});
  t.pump(200);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 62);

  // Moving on the rail keeps it shut until 140 ms after entering.
  t.hover({30, 300});
  t.pump(40);
  t.hover({30, 320});
  t.pump(40);
  t.hover({30, 340});
  t.pump(40);
  EXPECT_EQ(railWidth(t), 62);
  t.pump(25);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 240);

  // Leaving and coming back within 160 ms keeps it open.
  t.hover({600, 300});
  t.pump(100);
  t.hover({30, 300});
  t.pump(200);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 240);

  // Escape closes it; it stays shut while the mouse is still on it.
  EXPECT_TRUE(t.sendKey("Escape"));
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 62);
  t.hover({30, 360});
  t.pump(300);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 62);
  // Out and in again: it opens.
  t.hover({600, 300});
  t.pump(300);
  t.hover({30, 300});
  t.pump(100);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 240);
}

TEST_F(ShellTest, TheRailStaysShutWhileAPlayerIsAttached) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  int player = 0;
  MacWindow::attachPlayer([](const std::string&) {}, &player);
  t.hover({30, 300});
  t.pump(200);
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 62);
  // Shortcuts other than search do nothing either.
  t.sendKey("2", {.control = true});
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).tab(), DockTab::home);
  MacWindow::detachPlayer(&player);
}

TEST_F(ShellTest, LinkedTitlesOpenPastWhatCoversTheShell) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  // A dialog over Home closes and the detail opens at once.
  base::spawn(
      rootNav(t).push(ui::dialogRoute({.builder = [](ui::Context&) { return StandInScreen("Dialog", "dialog"); }})));
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::byKey("dialog")));
  DeepLinks::onTitle(42, std::nullopt);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("dialog")));
  EXPECT_TRUE(t.exists(ui::find::byKey("title-42")));
  EXPECT_EQ(shell(t).depth(), 2);  // on the shell's navigator

  // A page covering the shell (the player) closes; the wide window waits 600 ms.
  pushPage(rootNav(t), "player");
  t.pumpAndSettle();
  DeepLinks::onTitle(7, std::nullopt);
  t.pump(500);
  EXPECT_FALSE(t.exists(ui::find::byKey("title-7")));
  t.pump(150);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("player")));
  EXPECT_TRUE(t.exists(ui::find::byKey("title-7")));
}

TEST_F(ShellTest, DownloadsFromTheEngineOpenOnce) {
  {
    ui::Tester t({.size = {1200, 800}});
    mount(t);
    AppShell::downloadsTabHook();
    t.pumpAndSettle();
    EXPECT_EQ(shell(t).library(), std::optional<std::string>("downloads"));
    base::spawn(
        rootNav(t).push(ui::dialogRoute({.builder = [](ui::Context&) { return StandInScreen("Dialog", "dialog"); }})));
    t.pumpAndSettle();
    AppShell::downloadsTabHook();
    t.pumpAndSettle();
    EXPECT_FALSE(t.exists(ui::find::byKey("dialog")));
    EXPECT_EQ(shell(t).depth(), 2);
  }

  // The narrow layout has no shell navigator: Downloads goes on the root.
  ui::Tester narrow({.size = {899, 800}});
  mount(narrow);
  AppShell::downloadsTabHook();
  narrow.pumpAndSettle();
  EXPECT_TRUE(narrow.exists(ui::find::byKey("screen-downloads")));
  EXPECT_TRUE(rootNav(narrow).canPop());
}

TEST_F(ShellTest, ATitleLinkGivenAtLaunchOpensBesideTheSidebar) {
  DeepLinks::noteLaunchArguments({"brisalune://content/42"});
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  EXPECT_TRUE(t.exists(ui::find::byKey("title-42")));
  EXPECT_EQ(shell(t).depth(), 2);  // on the shell's navigator, beside the sidebar
  EXPECT_FALSE(rootNav(t).canPop());
}

TEST_F(ShellTest, TheShellsFillsGoWithIt) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  EXPECT_TRUE(AppShell::downloadsTabHook);
  EXPECT_TRUE(DeepLinks::onTitle);
  EXPECT_TRUE(EpisodeAlerts::presenter);
  EXPECT_TRUE(DesktopCommands::handler);
  t.mount(ui::Nothing());
  t.pumpAndSettle();
  EXPECT_FALSE(AppShell::downloadsTabHook);
  EXPECT_FALSE(DeepLinks::onTitle);
  EXPECT_FALSE(EpisodeAlerts::presenter);
  EXPECT_FALSE(DesktopCommands::handler);
  AppShell::downloadsTabHook();  // without a shell: nothing happens
}

TEST_F(ShellTest, AnEpisodeAlertWithoutBodyShowsItsHeading) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  ASSERT_TRUE(EpisodeAlerts::presenter);
  EpisodeAlert alert;
  alert.heading = "New episode of Dune";
  EpisodeAlerts::presenter(alert);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("New episode of Dune")));
  alert.body = "S2 E3 is out";
  EpisodeAlerts::presenter(alert);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("New episode of Dune\nS2 E3 is out")));
  EXPECT_FALSE(t.exists(ui::find::text("New episode of Dune")));
  // It stays until the viewer acts on it or swipes it away.
  t.pump(60'000);
  t.pumpAndSettle();
  ASSERT_TRUE(t.exists(ui::find::text("New episode of Dune\nS2 E3 is out")));
  t.drag(ui::find::text("New episode of Dune\nS2 E3 is out"), {0, 60});
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("New episode of Dune\nS2 E3 is out")));
}

TEST_F(ShellTest, TheUpdateWaitIsKeptPerVersion) {
  base::ScopedFakeClock clock;
  auto prefs = AppStorage::prefs();
  ASSERT_TRUE(prefs);
  const std::int64_t now = base::clock().wallMs();
  const std::int64_t day = UpdateNudge::kDayMs;
  struct Case {
    const char* stored;
    std::int64_t waited;
  };
  for (const Case& c : {Case{"7:x:y", 0}, Case{"6:1000", 0}, Case{"garbage", 0}}) {
    prefs->setString(UpdateNudge::kWaitingKey, c.stored);
    EXPECT_EQ(UpdateNudge::waited(7), c.waited) << c.stored;
    EXPECT_EQ(prefs->getString(UpdateNudge::kWaitingKey), "7:" + std::to_string(now)) << c.stored;
  }
  prefs->setString(UpdateNudge::kWaitingKey, "7:" + std::to_string(now - 2 * day));
  EXPECT_EQ(UpdateNudge::waited(7), 2 * day);
  EXPECT_FALSE(UpdateNudge::shouldOpen(7));

  prefs->setString(UpdateNudge::kWaitingKey, "7:" + std::to_string(now - 7 * day));
  EXPECT_TRUE(UpdateNudge::shouldOpen(7));
  UpdateNudge::markOpened();
  EXPECT_FALSE(UpdateNudge::shouldOpen(7));
  // A self-opening time in the future counts as long ago.
  prefs->setInt(UpdateNudge::kOpenedKey, now + day);
  EXPECT_TRUE(UpdateNudge::shouldOpen(7));
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST_F(ShellTest, TitleLinksOpenAfterThePlayerWasLeft) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  ui::Context& cx = t.one(ui::find::byKey("screen-home"));
  auto leaves = [](bool answer) { return [answer]() -> base::Task<bool> { co_return answer; }; };
  // A record with a studio id opens the studio page, even when it names a person too.
  base::spawn(openTitleLink(cx, {.name = "Lanternfold Pictures", .personId = 3, .studioId = 41}, leaves(true)));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("studio-41")));
  EXPECT_FALSE(t.exists(ui::find::byKey("person-3")));
  EXPECT_EQ(shell(t).depth(), 2);
  // When the player stays, nothing opens.
  base::spawn(openTitleLink(cx, {.name = "Ada", .personId = 5}, leaves(false)));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("person-5")));
  EXPECT_EQ(shell(t).depth(), 2);
  // A player started from the search overlay: the page opens in the shell, uncovered.
  pushPage(rootNav(t), "search-overlay");
  t.pumpAndSettle();
  base::spawn(openTitleLink(cx, {.name = "Ada", .personId = 5}, leaves(true)));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey("person-5")));
  EXPECT_FALSE(t.exists(ui::find::byKey("search-overlay")));
  EXPECT_EQ(rootNav(t).stack().routes().size(), 1u);
  EXPECT_EQ(shell(t).depth(), 3);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST_F(ShellTest, RefreshGoesToThePageOnScreen) {
  std::vector<std::string> refreshed;
  auto refreshing = [&](std::string name) {
    return [&refreshed, name] {
      return ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [&refreshed, name]() -> base::Task<> {
                                                      refreshed.push_back(name);
                                                      co_return;
                                                    },
                                                    .child = StandInScreen(name, "screen-" + name)});
    };
  };
  fills += ShellLinks::homeScreen.fill(refreshing("home"));
  fills += ShellLinks::browseScreen.fill(refreshing("browse"));
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  EXPECT_TRUE(t.sendKey("F5"));
  t.pumpAndSettle();
  t.tap(ui::find::byKey("sidebar-Browse"));
  t.pumpAndSettle();
  EXPECT_TRUE(t.sendKey("r", {.control = true}));
  t.pumpAndSettle();
  EXPECT_EQ(refreshed, (std::vector<std::string>{"home", "browse"}));

  // A title page above the tab has no refresh target: the key is left alone.
  pushPage(shellNav(t), "title-page");
  t.pumpAndSettle();
  EXPECT_FALSE(t.sendKey("F5"));
  EXPECT_EQ(refreshed.size(), 2u);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST_F(ShellTest, EscapeInAFieldFirstLeavesTheField) {
  ui::Tester t({.size = {1200, 800}});
  mount(t);
  ui::FocusNode pageField, dialogField;
  auto fieldPage = [](ui::FocusNode* node, const char* key) {
    return [node, key](ui::Context&) -> ui::Ref {
      return ui::Keyed(key, ui::Sized({.width = 300, .height = 48}, ui::TextField({.focusNode = node})));
    };
  };
  // On a page of the shell: the first press only takes the focus away, the second closes the page.
  base::spawn(shellNav(t).push(ui::pageRoute({.builder = fieldPage(&pageField, "field-page")})));
  t.pumpAndSettle();
  pageField.requestFocus();
  t.pump();
  EXPECT_TRUE(t.sendKey("Escape"));
  t.pumpAndSettle();
  EXPECT_FALSE(pageField.hasFocus());
  EXPECT_TRUE(t.exists(ui::find::byKey("field-page")));
  EXPECT_TRUE(t.sendKey("Escape"));
  t.pumpAndSettle();
  EXPECT_EQ(shell(t).depth(), 1);
  t.pump(500);  // the page's exit
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("field-page")));

  // In a dialog on the root navigator: the dialog closes with its field.
  base::spawn(rootNav(t).push(ui::dialogRoute({.builder = fieldPage(&dialogField, "field-dialog")})));
  t.pumpAndSettle();
  dialogField.requestFocus();
  t.pump();
  EXPECT_TRUE(t.sendKey("Escape"));
  EXPECT_FALSE(rootNav(t).canPop());
  t.pump(500);  // the dialog's exit
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("field-dialog")));
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// The wheel in the margins beside a capped page scrolls the page's list at the same height.
TEST_F(ShellTest, TheWheelInAMarginScrollsThePage) {
  ui::Tester t({.size = {1280, 800}});
  mount(t);
  shell(t).go(DockTab::browse);
  t.pumpAndSettle();
  auto top = [&](const char* key) { return t.rect(ui::find::byKey(key)).y; };
  const double start = top("screen-browse");
  const ui::Rect page = t.rect(ui::find::byKey("screen-browse"));
  ASSERT_LT(page.right(), 1270);  // capped at 1100, with a margin on the right

  struct Case {
    const char* what;
    ui::Offset at;
    ui::PointerDevice device;
  };
  double last = start;
  for (const Case& c : {Case{"over the list", {page.x + 200, 400}, ui::PointerDevice::mouse},
                        Case{"right margin", {1270, 400}, ui::PointerDevice::mouse},
                        Case{"left margin, touchpad", {page.x - 20, 300}, ui::PointerDevice::touchpad}}) {
    t.scroll(c.at, {0, 1}, c.device);
    t.pump();
    t.pumpAndSettle();
    EXPECT_LT(top("screen-browse"), last) << c.what;
    last = top("screen-browse");
  }

  // Where no probe meets a scrolling area nothing happens.
  shell(t).go(DockTab::collection);
  t.pumpAndSettle();
  const double still = top("screen-collections");
  t.scroll({1270, 400}, {0, 1});
  t.pump();
  t.pumpAndSettle();
  EXPECT_EQ(top("screen-collections"), still);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// A row hovered in the collapsed rail lets go of its highlight once the mouse
// leaves the opened rail, and keyboard focus that opened the rail stays in it.
TEST_F(ShellTest, RowsKeepHoverAndFocusWhileTheRailOpens) {
  ui::Tester t({.size = {1280, 720}});
  mount(t);
  const ui::Finder games = ui::find::byKey("sidebar-Games");
  const ui::Rect collapsed = t.rect(games);
  t.hover({30, collapsed.y + collapsed.height / 2});
  t.pump(200);
  t.pumpAndSettle();
  ASSERT_EQ(railWidth(t), 240);
  EXPECT_EQ(t.rect(games).y, collapsed.y);  // the row stayed under the mouse as the rail opened
  // On to the Search row: Games is no longer under the mouse and looks like Circles.
  const ui::Rect search = t.rect(ui::find::byKey("sidebar-Search"));
  t.hover({200, search.y + search.height / 2});
  t.pumpAndSettle();
  auto fill = [&](const char* key) {
    const ui::Rect r = t.rect(ui::find::byKey(key));
    return t.pixel(static_cast<int>(r.x + r.width - 12), static_cast<int>(r.y + 4));
  };
  EXPECT_EQ(fill("sidebar-Games"), fill("sidebar-Circles"));
  EXPECT_NE(fill("sidebar-Search"), fill("sidebar-Circles"));
  t.hover({900, 400});
  t.pump(200);
  t.pumpAndSettle();
  ASSERT_EQ(railWidth(t), 62);

  // Tab moves focus into the sidebar: the rail opens and stays open.
  for (int i = 0; i < 12; ++i) {
    t.sendKey("Tab");
    t.pump(16);
    if (railWidth(t) > 62) break;
  }
  t.pumpAndSettle();
  EXPECT_EQ(railWidth(t), 240);
}

}  // namespace
}  // namespace bl
