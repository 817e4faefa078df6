/*
 * Answers requests from the player by turning a LaunchView into a ui::Context and showing the
 * matching screen, sheet or message there. The context may be null, so each function taking a
 * LaunchView checks it first and then does nothing or returns a fallback. The functions returning
 * a Task finish when what they opened has finished.
 */
#include "features/shell/launch_doors.h"

#include <utility>

#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/support_link.h"
#include "features/auth/auth_service.h"
#include "features/player/widgets/cannot_play_sheet.h"
#include "features/player/widgets/free_episode_end_sheet.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/title_bar.h"
#include "ui/navigation/navigator.h"

namespace bl {

void showLaunchSnackBar(LaunchView view, SnackMessage m) {
  if (ui::Context* cx = view.context())
    showAppSnackBar(*cx, m.title, {.detail = m.detail, .kind = m.kind, .onTap = m.onTap});
}

// The answer comes from AuthService and not from the route's result, so it holds however the
// screen was closed. Without a context nothing is shown and the present sign-in state is returned.
base::Task<bool> signInFromLaunch(LaunchView view) {
  if (ui::Context* cx = view.context()) {
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ShellLinks::signInScreen(); }});
    auto shown = ui::Navigator::rootOf(*cx).push(std::move(route));
    co_await shown;
  }
  co_return AuthService::instance().user() != nullptr;
}

// "Tap" needs a context with no DesktopShell around it; a null context gives "Click".
std::string launchTapVerb(LaunchView view) {
  ui::Context* cx = view.context();
  return cx && !DesktopShell::of(*cx) ? tr("Tap") : tr("Click");
}

void openSupportFromLaunch(LaunchView view) {
  if (ui::Context* cx = view.context()) base::spawn(SupportLinks::open(*cx));
}

base::Task<> showCannotPlayFromLaunch(LaunchView view, std::string path, std::string title) {
  ui::Context* cx = view.context();
  if (!cx) co_return;
  // An empty title is passed on as no title, so the sheet can tell the two apart.
  std::optional<std::string> named = title.empty() ? std::nullopt : std::optional(title);
  // The messenger key is made once and captured, so rebuilding the sheet reuses the same key.
  SheetBuilder sheet = [path, named, messenger = ui::GlobalKey()](ui::Context& inner) {
    return ui::make<SheetMessenger>(
        messenger, CannotPlaySheetView({.path = path, .title = named, .dialog = AppSheet::isDialog(inner)}));
  };
  auto shown = showAppSheetAny(std::move(sheet), *cx, {.isScrollControlled = true});
  co_await shown;
}

base::Task<bool> showFreeEpisodeEndFromLaunch(LaunchView view, std::int64_t next, std::optional<std::string> price,
                                              std::optional<std::string> still) {
  ui::Context* cx = view.context();
  if (!cx) co_return false;
  SheetBuilder sheet = [next, price, still](ui::Context& inner) {
    return FreeEpisodeEndSheetView(
        {.episode = next, .price = price, .still = still, .dialog = AppSheet::isDialog(inner)});
  };
  auto shown = showAppSheet<bool>(std::move(sheet), *cx,
                                  {.barrierColor = ui::Color::black.withOpacity(0.6), .isScrollControlled = true});
  const std::optional<bool> unlock = co_await shown;
  // A sheet closed without a choice yields no value, which counts as not unlocking.
  co_return unlock.value_or(false);
}

// Moves the link's fields into the shell's own target type, and hands leave on without calling it
// here.
base::Task<> openTitleLinkFromPlayer(ui::Context& cx, TitleLink l, std::function<base::Task<bool>()> leave) {
  TitleLinkTarget target{
      .imageUrl = l.imageUrl, .name = l.name, .personId = l.personId, .roles = l.roles, .studioId = l.studioId};
  auto opening = openTitleLink(cx, std::move(target), std::move(leave));
  co_await opening;
}

}  // namespace bl
