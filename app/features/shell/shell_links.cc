/*
 * Gives the slots of ShellLinks their names and, for all but three, a fallback that runs while the
 * slot is unfilled. Screen slots fall back to a titled page, some of them wrapped in
 * pull-to-refresh. Slots that open something push such a page on a navigator, and the code links
 * write a debug line. Some fallbacks call other slots, so filling one slot can change what another
 * does. The functions run when a slot is called, so translated titles are looked up then and not
 * while the statics are being set up.
 */
#include "features/shell/shell_links.h"

#include <utility>

#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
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
  // The builder delays the colour lookup until the page has a context. Title and key are captured
  // by value, because the caller's strings may be gone by then.
  return ui::Builder([title, key](ui::Context& cx) -> ui::Ref {
    const AppColors& c = AppColors::of(cx);
    ui::Ref heading = ui::Padding({.left = 32, .top = 28, .right = 32},
                                  ui::Align({.alignment = ui::Alignment::topLeft},
                                            ui::Text(title, {.style = AppTypography::head(28, {.color = c.text})})));
    // The key and the background sit outside the cap, so the 1100 limit narrows the heading's
    // column and not the coloured area.
    return ui::Keyed(key, ui::Box({.decoration = {.color = c.background}}, CappedColumn(kPageCap, heading)));
  });
}

// A page that offers pull-to-refresh (and F5 on the desktop).
ui::Ref refreshable(const std::string& title, const std::string& key) {
  // The refresh task finishes at once, since there is nothing to reload. The fixed height of 1200
  // gives the page a definite size inside the scroll view and usually leaves something to scroll.
  return ui::make<AppRefresh>(AppRefreshOptions{
      .onRefresh = []() -> base::Task<> { co_return; },
      .child = ui::ScrollView({}, ui::Sized({.height = 1200}, page(title, key))),
  });
}

// Opens a view without making the caller wait for it to close.
void pushPage(ui::NavigatorState* nav, ui::Ref view) {
  // ShellNavigator::of can return null, so a missing navigator means that nothing opens.
  if (!nav) return;
  // The push is spawned because its task belongs to the route. The builder hands back the same
  // view on every build.
  base::spawn(nav->push(ui::pageRoute({.builder = [view](ui::Context&) { return view; }})));
}

}  // namespace

// Gives other files the page that the fallbacks here use, without the refresh wrapper.
ui::Ref StandInScreen(const std::string& title, const std::string& key) { return page(title, key); }

namespace {

base::Task<> searchPanel(ui::Context& cx) {
  // The panel goes on the root navigator, above the shell's nested one, so it covers the sidebar
  // or dock as well as the page.
  ui::NavigatorState& root = ui::Navigator::rootOf(cx);
  auto shown = root.push(ui::dialogRoute(
      {.settings = {.title = tr("Search")},
       .builder = [](ui::Context& cx) -> ui::Ref {
         // This cx is the dialog's own context and hides the outer one, so the colours are those
         // at the place where the panel is built.
         const AppColors& c = AppColors::of(cx);
         return ui::Center(ui::Keyed(
             "search-panel", ui::Box({.width = 560,
                                      .height = 120,
                                      .padding = ui::Insets::all(24),
                                      .decoration = {.color = c.sheet, .radius = 18}},
                                     ui::Text(tr("Search"), {.style = AppTypography::head(20, {.color = c.text})}))));
       },
       .barrierLabel = tr("Close search")}));
  // Waiting on the pushed route makes the slot's task end when the panel closes, which is what
  // callers of showSearchOverlay count on.
  co_await shown;
}

base::Task<> externalVideoPage(LaunchView view, std::string path, std::optional<std::string> title) {
  // The launching view may have no context any more, and then nothing opens. Without a title the
  // path is the heading.
  if (ui::Context* cx = view.context())
    pushPage(&ui::Navigator::rootOf(*cx), page(title.value_or(path), "external-video"));
  // The task ends right after the push and does not wait for the page to be closed, unlike
  // searchPanel.
  co_return;
}

// Runs the launch straight away, ignoring takeOver and alive because no launch is held here. The
// answer is true once the launch has finished. The launch function is a by-value parameter, so it
// lives in the coroutine's frame for as long as the task it started.
base::Task<bool> runAtOnce(std::function<base::Task<>()> launch, bool, std::function<bool()>) {
  auto running = launch();
  co_await running;
  co_return true;
}

// Makes a fallback for a link code that logs it under the given word. The pointer itself is
// captured, so what must outlive the slot; the callers pass string literals.
std::function<void(const std::string&)> noted(const char* what) {
  return
      [what](const std::string& code) { base::debugLog("shell", std::string(what) + " link not served yet: " + code); };
}

}  // namespace

// Each screen fallback has its own key, so two tabs with the same title, such as the two Home
// screens, can still be told apart.
base::Slot<ui::Ref()> ShellLinks::homeScreen{"ShellLinks.homeScreen",
                                             [] { return refreshable(tr("Home"), "screen-home"); }};
base::Slot<ui::Ref()> ShellLinks::browseScreen{"ShellLinks.browseScreen",
                                               [] { return refreshable(tr("Browse"), "screen-browse"); }};
base::Slot<ui::Ref()> ShellLinks::amHomeScreen{"ShellLinks.amHomeScreen",
                                               [] { return refreshable(tr("Home"), "screen-am-home"); }};
base::Slot<ui::Ref()> ShellLinks::amBrowseScreen{"ShellLinks.amBrowseScreen",
                                                 [] { return refreshable(tr("Browse"), "screen-am-browse"); }};
base::Slot<ui::Ref()> ShellLinks::listsScreen{"ShellLinks.listsScreen",
                                              [] { return page(tr("Collections"), "screen-collections"); }};
base::Slot<ui::Ref()> ShellLinks::meScreen{"ShellLinks.meScreen",
                                           [] { return refreshable(tr("Me"), "screen-me"); }};
base::Slot<ui::Ref()> ShellLinks::circlesScreen{"ShellLinks.circlesScreen",
                                                [] { return refreshable(tr("Circles"), "screen-circles"); }};
base::Slot<ui::Ref()> ShellLinks::downloadsScreen{"ShellLinks.downloadsScreen",
                                                  [] { return refreshable(tr("Downloads"), "screen-downloads"); }};
// This slot has a name but no fallback function.
base::Slot<ui::Ref(std::optional<ui::Color>)> ShellLinks::downloadCountBadge{"ShellLinks.downloadCountBadge"};
base::Slot<ui::Ref()> ShellLinks::gamesScreen{"ShellLinks.gamesScreen",
                                              [] { return page(tr("Games"), "screen-games"); }};
base::Slot<ui::Ref()> ShellLinks::signInScreen{"ShellLinks.signInScreen",
                                               [] { return page(tr("Sign in"), "screen-signin"); }};
// The fallback uses just the id and the name. Id 42 gives the key person-42, and the image, roles
// and hero scope are dropped.
base::Slot<ui::Ref(std::int64_t, const std::string&, const std::optional<std::string>&,
                   const std::vector<std::string>&, const std::optional<std::string>&)>
    ShellLinks::personScreen{
        "ShellLinks.personScreen",
        [](std::int64_t id, const std::string& name, const std::optional<std::string>&, const std::vector<std::string>&,
           const std::optional<std::string>&) { return page(name, "person-" + std::to_string(id)); }};
base::Slot<ui::Ref(std::int64_t, const std::string&, const std::optional<std::string>&)> ShellLinks::studioScreen{
    "ShellLinks.studioScreen",
    [](std::int64_t id, const std::string& name, const std::optional<std::string>&) {
      // The prefix keeps a studio's key apart from a person's with the same id.
      return page(name, "studio-" + std::to_string(id));
    }};
base::Slot<base::Task<>(ui::Context&)> ShellLinks::showSearchOverlay{"ShellLinks.showSearchOverlay", searchPanel};
base::Slot<void(ui::Context&, std::int64_t, std::optional<WatchPlace>)> ShellLinks::openContentDetail{
    "ShellLinks.openContentDetail", [](ui::Context& cx, std::int64_t id, std::optional<WatchPlace>) {
      // Id 7 gives the heading "Title 7", with its first word translated, and the key title-7. The
      // place to play from is ignored.
      pushPage(ShellNavigator::of(cx), page(tr("Title") + " " + std::to_string(id), "title-" + std::to_string(id)));
    }};
// Passes the call on to the openContentDetail slot without a place to play from. Once that slot is
// filled, this one opens the real page too, though the title and backdrop handed over are lost
// until this slot is filled as well.
base::Slot<void(ui::Context&, std::int64_t, const TitleHandOver&)> ShellLinks::openContentDetailWith{
    "ShellLinks.openContentDetailWith",
    [](ui::Context& cx, std::int64_t id, const TitleHandOver&) { openContentDetail(cx, id, std::nullopt); }};
base::Slot<base::Task<>(LaunchView, std::string, std::optional<std::string>)> ShellLinks::openExternalVideo{
    "ShellLinks.openExternalVideo", externalVideoPage};
base::Slot<base::Task<bool>(std::function<base::Task<>()>, bool, std::function<bool()>)> ShellLinks::runLaunch{
    "ShellLinks.runLaunch", runAtOnce};
// Asks the downloadsScreen slot for its view at the time of the call, so a screen filled in there
// is also the one shown on the root.
base::Slot<void(ui::NavigatorState&)> ShellLinks::openDownloadsOnRoot{
    "ShellLinks.openDownloadsOnRoot", [](ui::NavigatorState& root) { pushPage(&root, downloadsScreen()); }};
base::Slot<void(const std::string&)> ShellLinks::openWatchParty{"ShellLinks.openWatchParty", base::SlotKind{},
                                                                noted("party")};
base::Slot<void(const std::string&)> ShellLinks::openConnectTv{"ShellLinks.openConnectTv", base::SlotKind{},
                                                               noted("pairing")};
base::Slot<void(const std::string&)> ShellLinks::openCastLink{"ShellLinks.openCastLink", base::SlotKind{},
                                                              noted("cast")};
base::Slot<void(const std::string&)> ShellLinks::openFamilyInvite{"ShellLinks.openFamilyInvite",
                                                                  noted("family")};
// Nothing floats over the body in the fallback, so it comes back as it is and the gap has no
// effect.
base::Slot<ui::Ref(ui::Ref, double)> ShellLinks::overBody{"ShellLinks.overBody",
                                                           [](ui::Ref body, double) { return body; }};
// Neither this slot nor the next has a fallback function.
base::Slot<void()> ShellLinks::requestMeSettings{"ShellLinks.requestMeSettings"};
base::Slot<void()> ShellLinks::syncAccountPreferences{"ShellLinks.syncAccountPreferences"};

}  // namespace bl
